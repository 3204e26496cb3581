// POV-Ray computes every expression of values.inc itself and stops when
// a value that vesko wrote differs from its own by one bit (a comparison
// alone allows for 1e-10; the difference of two doubles is exact).
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "values.inc"
#if ((V0 - (1/3)) * 1e30 != 0) #error concat("V0 = ", str(V0, 0, 17), " where POV-Ray computes ", str(1/3, 0, 17)) #end
#if ((V1 - (0.1 + 0.2)) * 1e30 != 0) #error concat("V1 = ", str(V1, 0, 17), " where POV-Ray computes ", str(0.1 + 0.2, 0, 17)) #end
#if ((V2 - (W/2)) * 1e30 != 0) #error concat("V2 = ", str(V2, 0, 17), " where POV-Ray computes ", str(W/2, 0, 17)) #end
#if ((V3 - (-W*3 + 1)) * 1e30 != 0) #error concat("V3 = ", str(V3, 0, 17), " where POV-Ray computes ", str(-W*3 + 1, 0, 17)) #end
#if ((V4 - (2.5e-3 * 4e2)) * 1e30 != 0) #error concat("V4 = ", str(V4, 0, 17), " where POV-Ray computes ", str(2.5e-3 * 4e2, 0, 17)) #end
#if ((V5 - (100000*100000)) * 1e30 != 0) #error concat("V5 = ", str(V5, 0, 17), " where POV-Ray computes ", str(100000*100000, 0, 17)) #end
#if ((V6 - (abs(-2.75))) * 1e30 != 0) #error concat("V6 = ", str(V6, 0, 17), " where POV-Ray computes ", str(abs(-2.75), 0, 17)) #end
#if ((V7 - (acos(0.3))) * 1e30 != 0) #error concat("V7 = ", str(V7, 0, 17), " where POV-Ray computes ", str(acos(0.3), 0, 17)) #end
#if ((V8 - (acosh(2.5))) * 1e30 != 0) #error concat("V8 = ", str(V8, 0, 17), " where POV-Ray computes ", str(acosh(2.5), 0, 17)) #end
#if ((V9 - (asin(-0.7))) * 1e30 != 0) #error concat("V9 = ", str(V9, 0, 17), " where POV-Ray computes ", str(asin(-0.7), 0, 17)) #end
#if ((V10 - (asinh(3))) * 1e30 != 0) #error concat("V10 = ", str(V10, 0, 17), " where POV-Ray computes ", str(asinh(3), 0, 17)) #end
#if ((V11 - (atan(0.6))) * 1e30 != 0) #error concat("V11 = ", str(V11, 0, 17), " where POV-Ray computes ", str(atan(0.6), 0, 17)) #end
#if ((V12 - (atan2(-1, 3))) * 1e30 != 0) #error concat("V12 = ", str(V12, 0, 17), " where POV-Ray computes ", str(atan2(-1, 3), 0, 17)) #end
#if ((V13 - (atanh(0.25))) * 1e30 != 0) #error concat("V13 = ", str(V13, 0, 17), " where POV-Ray computes ", str(atanh(0.25), 0, 17)) #end
#if ((V14 - (ceil(-2.5))) * 1e30 != 0) #error concat("V14 = ", str(V14, 0, 17), " where POV-Ray computes ", str(ceil(-2.5), 0, 17)) #end
#if ((V15 - (cos(W))) * 1e30 != 0) #error concat("V15 = ", str(V15, 0, 17), " where POV-Ray computes ", str(cos(W), 0, 17)) #end
#if ((V16 - (cosh(1.5))) * 1e30 != 0) #error concat("V16 = ", str(V16, 0, 17), " where POV-Ray computes ", str(cosh(1.5), 0, 17)) #end
#if ((V17 - (degrees(1))) * 1e30 != 0) #error concat("V17 = ", str(V17, 0, 17), " where POV-Ray computes ", str(degrees(1), 0, 17)) #end
#if ((V18 - (degrees(W/3))) * 1e30 != 0) #error concat("V18 = ", str(V18, 0, 17), " where POV-Ray computes ", str(degrees(W/3), 0, 17)) #end
#if ((V19 - (div(7.5, 2))) * 1e30 != 0) #error concat("V19 = ", str(V19, 0, 17), " where POV-Ray computes ", str(div(7.5, 2), 0, 17)) #end
#if ((V20 - (div(-7.5, 2))) * 1e30 != 0) #error concat("V20 = ", str(V20, 0, 17), " where POV-Ray computes ", str(div(-7.5, 2), 0, 17)) #end
#if ((V21 - (exp(1.25))) * 1e30 != 0) #error concat("V21 = ", str(V21, 0, 17), " where POV-Ray computes ", str(exp(1.25), 0, 17)) #end
#if ((V22 - (floor(-2.5))) * 1e30 != 0) #error concat("V22 = ", str(V22, 0, 17), " where POV-Ray computes ", str(floor(-2.5), 0, 17)) #end
#if ((V23 - (int(-2.7))) * 1e30 != 0) #error concat("V23 = ", str(V23, 0, 17), " where POV-Ray computes ", str(int(-2.7), 0, 17)) #end
#if ((V24 - (int(W*1.3))) * 1e30 != 0) #error concat("V24 = ", str(V24, 0, 17), " where POV-Ray computes ", str(int(W*1.3), 0, 17)) #end
#if ((V25 - (ln(10))) * 1e30 != 0) #error concat("V25 = ", str(V25, 0, 17), " where POV-Ray computes ", str(ln(10), 0, 17)) #end
#if ((V26 - (log(2))) * 1e30 != 0) #error concat("V26 = ", str(V26, 0, 17), " where POV-Ray computes ", str(log(2), 0, 17)) #end
#if ((V27 - (max(1, W, 3))) * 1e30 != 0) #error concat("V27 = ", str(V27, 0, 17), " where POV-Ray computes ", str(max(1, W, 3), 0, 17)) #end
#if ((V28 - (min(W, 0.5, 9))) * 1e30 != 0) #error concat("V28 = ", str(V28, 0, 17), " where POV-Ray computes ", str(min(W, 0.5, 9), 0, 17)) #end
#if ((V29 - (mod(7.5, 2))) * 1e30 != 0) #error concat("V29 = ", str(V29, 0, 17), " where POV-Ray computes ", str(mod(7.5, 2), 0, 17)) #end
#if ((V30 - (mod(-7.5, 2))) * 1e30 != 0) #error concat("V30 = ", str(V30, 0, 17), " where POV-Ray computes ", str(mod(-7.5, 2), 0, 17)) #end
#if ((V31 - (mod(W*10, 0.7))) * 1e30 != 0) #error concat("V31 = ", str(V31, 0, 17), " where POV-Ray computes ", str(mod(W*10, 0.7), 0, 17)) #end
#if ((V32 - (pow(2, 0.5))) * 1e30 != 0) #error concat("V32 = ", str(V32, 0, 17), " where POV-Ray computes ", str(pow(2, 0.5), 0, 17)) #end
#if ((V33 - (pow(-2, 3))) * 1e30 != 0) #error concat("V33 = ", str(V33, 0, 17), " where POV-Ray computes ", str(pow(-2, 3), 0, 17)) #end
#if ((V34 - (pow(W, 1.5))) * 1e30 != 0) #error concat("V34 = ", str(V34, 0, 17), " where POV-Ray computes ", str(pow(W, 1.5), 0, 17)) #end
#if ((V35 - (radians(180))) * 1e30 != 0) #error concat("V35 = ", str(V35, 0, 17), " where POV-Ray computes ", str(radians(180), 0, 17)) #end
#if ((V36 - (radians(W))) * 1e30 != 0) #error concat("V36 = ", str(V36, 0, 17), " where POV-Ray computes ", str(radians(W), 0, 17)) #end
#if ((V37 - (sin(pi/5))) * 1e30 != 0) #error concat("V37 = ", str(V37, 0, 17), " where POV-Ray computes ", str(sin(pi/5), 0, 17)) #end
#if ((V38 - (sinh(0.5))) * 1e30 != 0) #error concat("V38 = ", str(V38, 0, 17), " where POV-Ray computes ", str(sinh(0.5), 0, 17)) #end
#if ((V39 - (sqrt(W))) * 1e30 != 0) #error concat("V39 = ", str(V39, 0, 17), " where POV-Ray computes ", str(sqrt(W), 0, 17)) #end
#if ((V40 - (tan(1))) * 1e30 != 0) #error concat("V40 = ", str(V40, 0, 17), " where POV-Ray computes ", str(tan(1), 0, 17)) #end
#if ((V41 - (tanh(0.75))) * 1e30 != 0) #error concat("V41 = ", str(V41, 0, 17), " where POV-Ray computes ", str(tanh(0.75), 0, 17)) #end
#if ((V42 - (pi*W*W)) * 1e30 != 0) #error concat("V42 = ", str(V42, 0, 17), " where POV-Ray computes ", str(pi*W*W, 0, 17)) #end
#if ((V43 - (true + yes + on - no)) * 1e30 != 0) #error concat("V43 = ", str(V43, 0, 17), " where POV-Ray computes ", str(true + yes + on - no, 0, 17)) #end
#if ((V44 - ((W + 1) / (W - 1) * sqrt(2))) * 1e30 != 0) #error concat("V44 = ", str(V44, 0, 17), " where POV-Ray computes ", str((W + 1) / (W - 1) * sqrt(2), 0, 17)) #end
#if ((V45 - (D*3 + W)) * 1e30 != 0) #error concat("V45 = ", str(V45, 0, 17), " where POV-Ray computes ", str(D*3 + W, 0, 17)) #end
#if ((V46 - (C0)) * 1e30 != 0) #error concat("V46 = ", str(V46, 0, 17), " where POV-Ray computes ", str(C0, 0, 17)) #end
// C1 is #local to values.inc: its expression stands here.
#if ((V47 - ((max(W, D) - min(1/3, W) * pow(W, 3)) * 2)) * 1e30 != 0) #error concat("V47 = ", str(V47, 0, 17)) #end
#if ((V48 - (C2 - C0)) * 1e30 != 0) #error concat("V48 = ", str(V48, 0, 17), " where POV-Ray computes ", str(C2 - C0, 0, 17)) #end
camera { location -z look_at 0 }
sphere { 0, 0.5 pigment { rgb 1 } }
light_source { <1, 1, -1> color rgb 1 }
