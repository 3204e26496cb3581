// Shapes, transforms and the sky from the library.
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "colors.inc"
#include "shapes.inc"
#include "shapes2.inc"
#include "shapes3.inc"
#include "transforms.inc"
#include "math.inc"
#include "skies.inc"
#include "consts.inc"
camera { location <0, 3, -8> look_at <0, 1, 0> }
light_source { <5, 10, -8> color White }
sky_sphere { S_Cloud1 }
plane { y, 0 pigment { checker Tan, Wheat } }
object { Round_Box(<-3, 0, -1>, <-1, 2, 1>, 0.3, 0) pigment { Coral } }
object { Tetrahedron scale 0.8 translate <0, 1, 0> pigment { SkyBlue } }
object { Segment_of_Torus(1, 0.25, 250) rotate -90 * x translate <2.5, 1.3, 0> pigment { Gold } }
object { Pyramid2 scale 0.6 translate <0, 0.6, -2.5> Reorient_Trans(y, <1, 1, 0>) pigment { Orange } }
sphere { <0, 0, 0>, 0.3 + even(3) * 0.1 translate <-2, 2.6, 0> pigment { ForestGreen } }
