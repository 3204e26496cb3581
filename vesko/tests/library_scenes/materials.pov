// Textures, metals, woods, stones and glass from the library.
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "colors.inc"
#include "textures.inc"
#include "metals.inc"
#include "golds.inc"
#include "woods.inc"
#include "stones.inc"
#include "glass.inc"
#include "finish.inc"
camera { location <0, 2.5, -6> look_at <0, 0.6, 0> }
light_source { <-4, 6, -5> color White }
plane { y, 0 texture { T_Stone8 } }
sphere { <-2, 0.8, 0>, 0.8 texture { T_Chrome_4C } }
sphere { <0, 0.8, 0>, 0.8 texture { T_Wood10 } }
sphere { <2, 0.8, 0>, 0.8 texture { T_Gold_3A } }
box { <-0.6, 0, -2>, <0.6, 1.2, -1.2> material { M_Glass3 } }
