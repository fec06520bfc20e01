#include "dsp/ValveTables.h"

namespace QMA
{

const double stage1Supply[2] = { 172.0, 255.0 };
const double stage3Supply[2] = { 180.0, 280.0 };

const double tubeGainDb[3] = { 0.0, -0.2, -1.0 };
const double outputTransformerGainDb[3] = { 0.0, 0.0, 3.6 };

// Each state's resting value with a silent input (base rate 44100 Hz, four times oversampled),
// one row of 29 per mode, bias and tube in that nesting order. The values are kept to six
// significant digits; the bias entries (2, 13, 14) are the fixed points of the stage curves.
const double OperatingPointTable[2 * 2 * 3 * operatingPointEntries] = {
    // Mic Low A
    2.75532e-140, // 0 inputTransformerState
    7.95319e-138, // 1 inputTransformerFlux
    0.51221,      // 2 stage1Bias
    -7.38887e-14, // 3 network s1
    14.8937,      // 4 network s2
    -1.29915e-11, // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    -1.41694e-24, // 7 bassState s1
    0.0,          // 8 bassState s2
    3.35238e-32,  // 9 midState s1
    3.31952e-32,  // 10 midState s2
    -1.57255e-35, // 11 trebleState s1
    1.24635e-35,  // 12 trebleState s2
    0.0496262,    // 13 stage3Bias
    0.839646,     // 14 stage4Bias
    7.40384e-21,  // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -70.8132,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -83.4372,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    -8.53102e-13, // 21 outputEq700State s1
    -2.72665e-13, // 22 outputEq700State s2
    -1.06464e-14, // 23 outputEq150State s1
    -1.05081e-14, // 24 outputEq150State s2
    -2.38576e-13, // 25 outputEq26kState s1
    1.1446e-14,   // 26 outputEq26kState s2
    -0.000108632, // 27 outputTransformerState
    -0.000361109, // 28 outputTransformerFlux
    // Mic Low B
    1.85612e-145, // 0 inputTransformerState
    5.35765e-143, // 1 inputTransformerFlux
    0.59645,      // 2 stage1Bias
    7.38872e-14,  // 3 network s1
    13.492,       // 4 network s2
    1.28339e-11,  // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    1.41694e-24,  // 7 bassState s1
    0.0,          // 8 bassState s2
    -3.35238e-32, // 9 midState s1
    -3.31952e-32, // 10 midState s2
    -6.85664e-25, // 11 trebleState s1
    6.04146e-25,  // 12 trebleState s2
    0.0533576,    // 13 stage3Bias
    0.951954,     // 14 stage4Bias
    -1.57301e-21, // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -62.6053,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -82.3622,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    8.56057e-13,  // 21 outputEq700State s1
    2.73609e-13,  // 22 outputEq700State s2
    1.06833e-14,  // 23 outputEq150State s1
    1.05445e-14,  // 24 outputEq150State s2
    2.39402e-13,  // 25 outputEq26kState s1
    -1.14857e-14, // 26 outputEq26kState s2
    2.61931e-05,  // 27 outputTransformerState
    8.07671e-05,  // 28 outputTransformerFlux
    // Mic Low C
    5.81053e-153, // 0 inputTransformerState
    1.67711e-150, // 1 inputTransformerFlux
    0.692379,     // 2 stage1Bias
    7.38903e-14,  // 3 network s1
    11.8957,      // 4 network s2
    1.17551e-11,  // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    1.41694e-24,  // 7 bassState s1
    0.0,          // 8 bassState s2
    -3.35238e-32, // 9 midState s1
    -3.31952e-32, // 10 midState s2
    5.52436e-25,  // 11 trebleState s1
    -4.86758e-25, // 12 trebleState s2
    0.0500267,    // 13 stage3Bias
    1.41042,      // 14 stage4Bias
    -1.57819e-24, // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -69.9322,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -77.9739,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    -8.22563e-13, // 21 outputEq700State s1
    -2.62904e-13, // 22 outputEq700State s2
    -1.02653e-14, // 23 outputEq150State s1
    -1.01319e-14, // 24 outputEq150State s2
    -2.30035e-13, // 25 outputEq26kState s1
    1.10363e-14,  // 26 outputEq26kState s2
    4.85882e-05,  // 27 outputTransformerState
    0.000201608,  // 28 outputTransformerFlux
    // Mic High A
    4.62645e-94,  // 0 inputTransformerState
    1.33542e-91,  // 1 inputTransformerFlux
    0.826489,     // 2 stage1Bias
    1.47764e-13,  // 3 network s1
    20.9642,      // 4 network s2
    3.59768e-11,  // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    5.66774e-24,  // 7 bassState s1
    0.0,          // 8 bassState s2
    -1.34095e-31, // 9 midState s1
    -1.32781e-31, // 10 midState s2
    6.2861e-35,   // 11 trebleState s1
    -4.98219e-35, // 12 trebleState s2
    0.0814559,    // 13 stage3Bias
    0.839646,     // 14 stage4Bias
    -9.12824e-26, // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -100.784,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -83.4372,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    8.52116e-13,  // 21 outputEq700State s1
    2.7235e-13,   // 22 outputEq700State s2
    1.06341e-14,  // 23 outputEq150State s1
    1.04959e-14,  // 24 outputEq150State s2
    2.383e-13,    // 25 outputEq26kState s1
    -1.14328e-14, // 26 outputEq26kState s2
    -7.1563e-08,  // 27 outputTransformerState
    -6.52198e-07, // 28 outputTransformerFlux
    // Mic High B
    5.47464e-118, // 0 inputTransformerState
    1.58025e-115, // 1 inputTransformerFlux
    0.894503,     // 2 stage1Bias
    1.47762e-13,  // 3 network s1
    19.8324,      // 4 network s2
    3.69929e-11,  // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    5.66774e-24,  // 7 bassState s1
    0.0,          // 8 bassState s2
    -1.34095e-31, // 9 midState s1
    -1.32781e-31, // 10 midState s2
    -2.74265e-24, // 11 trebleState s1
    2.41659e-24,  // 12 trebleState s2
    0.083539,     // 13 stage3Bias
    0.951954,     // 14 stage4Bias
    -9.12842e-26, // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -96.2018,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -82.3622,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    8.55072e-13,  // 21 outputEq700State s1
    2.73294e-13,  // 22 outputEq700State s2
    1.0671e-14,   // 23 outputEq150State s1
    1.05323e-14,  // 24 outputEq150State s2
    2.39127e-13,  // 25 outputEq26kState s1
    -1.14725e-14, // 26 outputEq26kState s2
    5.68373e-06,  // 27 outputTransformerState
    2.47433e-05,  // 28 outputTransformerFlux
    // Mic High C
    2.17357e-133, // 0 inputTransformerState
    6.27363e-131, // 1 inputTransformerFlux
    1.05536,      // 2 stage1Bias
    1.47778e-13,  // 3 network s1
    17.1557,      // 4 network s2
    3.37177e-11,  // 5 couplingHighPass1State s1
    0.0,          // 6 couplingHighPass1State s2
    5.66774e-24,  // 7 bassState s1
    0.0,          // 8 bassState s2
    -1.34097e-31, // 9 midState s1
    -1.32779e-31, // 10 midState s2
    2.20974e-24,  // 11 trebleState s1
    -1.94703e-24, // 12 trebleState s2
    0.0819416,    // 13 stage3Bias
    1.41042,      // 14 stage4Bias
    -9.25031e-26, // 15 couplingHighPass2State s1
    0.0,          // 16 couplingHighPass2State s2
    -99.7156,     // 17 couplingHighPass3State s1
    0.0,          // 18 couplingHighPass3State s2
    -77.9739,     // 19 couplingHighPass4State s1
    0.0,          // 20 couplingHighPass4State s2
    8.57042e-13,  // 21 outputEq700State s1
    2.73924e-13,  // 22 outputEq700State s2
    1.06956e-14,  // 23 outputEq150State s1
    1.05566e-14,  // 24 outputEq150State s2
    2.39678e-13,  // 25 outputEq26kState s1
    -1.14989e-14, // 26 outputEq26kState s2
    -1.18676e-05, // 27 outputTransformerState
    -4.05844e-05, // 28 outputTransformerFlux
    // Line Low A
    3.11005e-36,   // 0 inputTransformerState
    8.97711e-34,   // 1 inputTransformerFlux
    0.51221,       // 2 stage1Bias
    1.8495e-306,   // 3 network s1
    -3.07756e-304, // 4 network s2
    0.0,           // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    0.0,           // 7 bassState s1
    0.0,           // 8 bassState s2
    0.0,           // 9 midState s1
    0.0,           // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.0496262,     // 13 stage3Bias
    0.839646,      // 14 stage4Bias
    0.0,           // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -70.8132,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -83.4372,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    8.68863e-13,   // 21 outputEq700State s1
    2.77702e-13,   // 22 outputEq700State s2
    1.08431e-14,   // 23 outputEq150State s1
    1.07022e-14,   // 24 outputEq150State s2
    2.42983e-13,   // 25 outputEq26kState s1
    -1.16575e-14,  // 26 outputEq26kState s2
    -4.33819e-05,  // 27 outputTransformerState
    -0.000270494,  // 28 outputTransformerFlux
    // Line Low B
    7.50632e-50,   // 0 inputTransformerState
    2.16669e-47,   // 1 inputTransformerFlux
    0.59645,       // 2 stage1Bias
    1.8495e-306,   // 3 network s1
    -3.07756e-304, // 4 network s2
    0.0,           // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    0.0,           // 7 bassState s1
    0.0,           // 8 bassState s2
    0.0,           // 9 midState s1
    0.0,           // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.0533576,     // 13 stage3Bias
    0.951954,      // 14 stage4Bias
    0.0,           // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -62.6053,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -82.3622,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    8.68863e-13,   // 21 outputEq700State s1
    2.77702e-13,   // 22 outputEq700State s2
    1.08431e-14,   // 23 outputEq150State s1
    1.07022e-14,   // 24 outputEq150State s2
    2.42983e-13,   // 25 outputEq26kState s1
    -1.16575e-14,  // 26 outputEq26kState s2
    2.6204e-05,    // 27 outputTransformerState
    0.000127256,   // 28 outputTransformerFlux
    // Line Low C
    2.73971e-56,   // 0 inputTransformerState
    7.90754e-54,   // 1 inputTransformerFlux
    0.692379,      // 2 stage1Bias
    1.8495e-306,   // 3 network s1
    -3.07756e-304, // 4 network s2
    0.0,           // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    0.0,           // 7 bassState s1
    0.0,           // 8 bassState s2
    0.0,           // 9 midState s1
    0.0,           // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.0500267,     // 13 stage3Bias
    1.41042,       // 14 stage4Bias
    0.0,           // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -69.9322,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -77.9739,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    -8.68863e-13,  // 21 outputEq700State s1
    -2.77702e-13,  // 22 outputEq700State s2
    -1.08431e-14,  // 23 outputEq150State s1
    -1.07022e-14,  // 24 outputEq150State s2
    -2.42983e-13,  // 25 outputEq26kState s1
    1.16575e-14,   // 26 outputEq26kState s2
    0.000158245,   // 27 outputTransformerState
    0.00069568,    // 28 outputTransformerFlux
    // Line High A
    3.12748e-08,   // 0 inputTransformerState
    4.23872e-06,   // 1 inputTransformerFlux
    0.826489,      // 2 stage1Bias
    -9.57584e-29,  // 3 network s1
    1.59296e-26,   // 4 network s2
    -1.00305e-103, // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    -4.68002e-104, // 7 bassState s1
    0.0,           // 8 bassState s2
    1.21536e-110,  // 9 midState s1
    -8.45549e-111, // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.0814559,     // 13 stage3Bias
    0.839646,      // 14 stage4Bias
    6.24302e-29,   // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -100.784,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -83.4372,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    -8.54087e-13,  // 21 outputEq700State s1
    -2.72979e-13,  // 22 outputEq700State s2
    -1.06587e-14,  // 23 outputEq150State s1
    -1.05202e-14,  // 24 outputEq150State s2
    -2.38851e-13,  // 25 outputEq26kState s1
    1.14593e-14,   // 26 outputEq26kState s2
    -3.9672e-05,   // 27 outputTransformerState
    -0.000138244,  // 28 outputTransformerFlux
    // Line High B
    9.95691e-20,   // 0 inputTransformerState
    2.87161e-17,   // 1 inputTransformerFlux
    0.894503,      // 2 stage1Bias
    1.10743e-233,  // 3 network s1
    -1.84275e-231, // 4 network s2
    0.0,           // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    0.0,           // 7 bassState s1
    0.0,           // 8 bassState s2
    0.0,           // 9 midState s1
    0.0,           // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.083539,      // 13 stage3Bias
    0.951954,      // 14 stage4Bias
    -1.36283e-250, // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -96.2018,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -82.3622,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    8.68863e-13,   // 21 outputEq700State s1
    2.77702e-13,   // 22 outputEq700State s2
    1.08431e-14,   // 23 outputEq150State s1
    1.07022e-14,   // 24 outputEq150State s2
    2.42983e-13,   // 25 outputEq26kState s1
    -1.16575e-14,  // 26 outputEq26kState s2
    7.1299e-07,    // 27 outputTransformerState
    5.49465e-06,   // 28 outputTransformerFlux
    // Line High C
    2.9912e-27,    // 0 inputTransformerState
    8.63384e-25,   // 1 inputTransformerFlux
    1.05536,       // 2 stage1Bias
    1.8495e-306,   // 3 network s1
    -3.07756e-304, // 4 network s2
    0.0,           // 5 couplingHighPass1State s1
    0.0,           // 6 couplingHighPass1State s2
    0.0,           // 7 bassState s1
    0.0,           // 8 bassState s2
    0.0,           // 9 midState s1
    0.0,           // 10 midState s2
    0.0,           // 11 trebleState s1
    0.0,           // 12 trebleState s2
    0.0819416,     // 13 stage3Bias
    1.41042,       // 14 stage4Bias
    0.0,           // 15 couplingHighPass2State s1
    0.0,           // 16 couplingHighPass2State s2
    -99.7156,      // 17 couplingHighPass3State s1
    0.0,           // 18 couplingHighPass3State s2
    -77.9739,      // 19 couplingHighPass4State s1
    0.0,           // 20 couplingHighPass4State s2
    -8.68863e-13,  // 21 outputEq700State s1
    -2.77702e-13,  // 22 outputEq700State s2
    -1.08431e-14,  // 23 outputEq150State s1
    -1.07022e-14,  // 24 outputEq150State s2
    -2.42983e-13,  // 25 outputEq26kState s1
    1.16575e-14,   // 26 outputEq26kState s2
    4.80452e-05,   // 27 outputTransformerState
    0.000272088,   // 28 outputTransformerFlux
};

static_assert (sizeof (OperatingPointTable) / sizeof (OperatingPointTable[0]) == 348,
               "2 modes x 2 biases x 3 tubes x 29");

} // namespace QMA
