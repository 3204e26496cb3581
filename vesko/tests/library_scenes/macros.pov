// Macros whose bodies compute: random placement, the sun's position, strings.
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "colors.inc"
#include "rand.inc"
#include "sunpos.inc"
#include "strings.inc"
#include "arrays.inc"
#include "ior.inc"
#include "stars.inc"
camera { location <0, 2, -7> look_at <0, 1, 0> }
light_source { SunPos(2024, 6, 21, 14, 30, 0, 51.5, 0) color White }
plane { y, 0 pigment { color rgb <0.4, 0.5, 0.3> } }
#declare S = seed(7);
#declare I = 0;
#while (I < 12)
  sphere { VRand_In_Box(<-3, 0.2, -1>, <3, 2, 2>, S), 0.2 + RRand(0, 0.2, S)
           pigment { color CHSV2RGB(<I * 30, 0.8, 1>) } }
  #declare I = I + 1;
#end
sphere { <0, 1, -3>, 0.5 pigment { rgbf <1, 1, 1, 0.9> } interior { ior iorCrownGlass } }
