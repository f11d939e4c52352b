// Fixed constants of the numeric library (internal): the exact double powers
// of ten behind decimal scaling, the writer's scaling table, and the
// constants and polynomial tables of the mathematical functions. Each image
// is the nearest value to the decimal in its comment.
#pragma once

#include <cstdint>

namespace zz::num::tables {

// 10^0 .. 10^38 as doubles; exact up to 10^24, nearest from 10^25 on (a
// 56-bit mantissa cannot hold them).
inline constexpr uint64_t kPowerOfTen[39] = {
    0x8100000000000000ULL,  // 1E0
    0x8420000000000000ULL,  // 1E1
    0x8748000000000000ULL,  // 1E2
    0x8A7A000000000000ULL,  // 1E3
    0x8E1C400000000000ULL,  // 1E4
    0x9143500000000000ULL,  // 1E5
    0x9474240000000000ULL,  // 1E6
    0x9818968000000000ULL,  // 1E7
    0x9B3EBC2000000000ULL,  // 1E8
    0x9E6E6B2800000000ULL,  // 1E9
    0xA21502F900000000ULL,  // 1E10
    0xA53A43B740000000ULL,  // 1E11
    0xA868D4A510000000ULL,  // 1E12
    0xAC1184E72A000000ULL,  // 1E13
    0xAF35E620F4800000ULL,  // 1E14
    0xB2635FA931A00000ULL,  // 1E15
    0xB60E1BC9BF040000ULL,  // 1E16
    0xB931A2BC2EC50000ULL,  // 1E17
    0xBC5E0B6B3A764000ULL,  // 1E18
    0xC00AC7230489E800ULL,  // 1E19
    0xC32D78EBC5AC6200ULL,  // 1E20
    0xC658D726B7177A80ULL,  // 1E21
    0xCA078678326EAC90ULL,  // 1E22
    0xCD2968163F0A57B4ULL,  // 1E23
    0xD053C21BCECCEDA1ULL,  // 1E24
    0xD404595161401485ULL,  // 1E25
    0xD7256FA5B99019A6ULL,  // 1E26
    0xDA4ECB8F27F4200FULL,  // 1E27
    0xDE013F3978F8940AULL,  // 1E28
    0xE1218F07D736B90CULL,  // 1E29
    0xE449F2C9CD04674FULL,  // 1E30
    0xE77C6F7C40458123ULL,  // 1E31
    0xEB1DC5ADA82B70B6ULL,  // 1E32
    0xEE45371912364CE3ULL,  // 1E33
    0xF17684DF56C3E01CULL,  // 1E34
    0xF51A130B963A6C11ULL,  // 1E35
    0xF84097CE7BC90716ULL,  // 1E36
    0xFB70BDC21ABB48DBULL,  // 1E37
    0xFF16769950B50D89ULL,  // 1E38
};

// Power of ten the free-format writer multiplies by in one scaling round,
// indexed by the exponent byte; 0 for values in [2^19, 2^23).
inline constexpr int8_t kOutputScale[256] = {
    38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38, 38,  // 0-15
    38, 38, 38, 38, 38, 38, 38, 38, 38, 37, 37, 37, 36, 36, 36, 35,  // 16-31
    35, 35, 34, 34, 34, 34, 33, 33, 33, 32, 32, 32, 31, 31, 31, 31,  // 32-47
    30, 30, 30, 29, 29, 29, 29, 28, 28, 28, 27, 27, 27, 26, 26, 26,  // 48-63
    25, 25, 25, 25, 24, 24, 24, 23, 23, 23, 23, 22, 22, 22, 22, 21,  // 64-79
    21, 21, 20, 20, 20, 19, 19, 19, 19, 18, 18, 18, 17, 17, 17, 16,  // 80-95
    16, 16, 16, 15, 15, 15, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12,  // 96-111
    11, 11, 11, 10, 10, 10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 7,  // 112-127
    6, 6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 3, 2, 2,  // 128-143
    2, 1, 1, 1, 0, 0, 0, 0, -1, -1, -1, -2, -2, -2, -3, -3,  // 144-159
    -3, -3, -4, -4, -4, -5, -5, -5, -6, -6, -6, -6, -7, -7, -7, -8,  // 160-175
    -8, -8, -9, -9, -9, -9, -10, -10, -10, -11, -11, -11, -12, -12, -12, -12,  // 176-191
    -13, -13, -13, -14, -14, -14, -15, -15, -15, -15, -16, -16, -16, -17, -17, -17,  // 192-207
    -18, -18, -18, -18, -19, -19, -19, -20, -20, -20, -21, -21, -21, -21, -22, -22,  // 208-223
    -22, -23, -23, -23, -24, -24, -24, -25, -25, -25, -25, -26, -26, -26, -27, -27,  // 224-239
    -27, -28, -28, -28, -28, -29, -29, -29, -30, -30, -30, -31, -31, -31, -31, -32,  // 240-255
};

// Single family constants.
inline constexpr uint32_t kSingleOne = 0x81000000u;          // 1
inline constexpr uint32_t kSingleInvLn2 = 0x8138AA3Bu;       // 1.44269502
inline constexpr uint32_t kSingleTwoPi = 0x83490FDBu;        // 6.28318548
inline constexpr uint32_t kSingleHalfPi = 0x81490FDBu;       // 1.57079637
inline constexpr uint32_t kSingleSixthPi = 0x80060A92u;      // 0.523598790
inline constexpr uint32_t kSingleSqrt3 = 0x815DB3D7u;        // 1.73205078
inline constexpr uint32_t kSingleTwoMinusSqrt3 = 0x7F0930A2u;  // 0.267949164
inline constexpr uint32_t kSingleLn2 = 0x80317218u;          // 0.693147182
inline constexpr uint32_t kSingleMinusOne = 0x81800000u;     // -1
// 1/(2 pi) as a double, the turn count of the single SIN and COS.
inline constexpr uint64_t kDoubleInvTwoPi = 0x7E22F9836E4E440BULL;  // 0.15915494309189530051

// Single polynomial tables, highest power first.
inline constexpr uint32_t kSingleSinPoly[] = {
    0x861ED7FBu,  // 39.7109184
    0x87992665u,  // -76.5749893
    0x87233458u,  // 81.6022339
    0x86A55DE1u,  // -41.3416786
    0x83490FDBu,  // 6.28318548
};
inline constexpr uint32_t kSingleAtnPoly[] = {
    0x7E833562u,  // -0.128133327
    0x7E4C2450u,  // 0.199357271
    0x7FAAA979u,  // -0.333324224
    0x81000000u,  // 1
};
inline constexpr uint32_t kSingleExpPoly[] = {
    0x7459887Cu,  // 0.000207455771
    0x772697E0u,  // 0.00127100572
    0x7A1E1DC4u,  // 0.00965065137
    0x7C63505Eu,  // 0.0554965660
    0x7E75FE1Au,  // 0.240227133
    0x80317218u,  // 0.693147182
    0x81000000u,  // 1
};
inline constexpr uint32_t kSingleLogNumerator[] = {
    0x8319F79Au,  // 4.81147480
    0x83436324u,  // 6.10585213
    0x848DCD75u,  // -8.86266041
    0x82837FA9u,  // -2.05466676
};
inline constexpr uint32_t kSingleLogDenominator[] = {
    0x81000000u,  // 1
    0x834DB0E2u,  // 6.42784214
    0x8311720Au,  // 4.54517078
    0x7F3504F4u,  // 0.353553414
};

// Double family constants.
inline constexpr uint64_t kDoubleOne = 0x8100000000000000ULL;
inline constexpr uint64_t kDoubleHalf = 0x8000000000000000ULL;
inline constexpr uint64_t kDoubleQuarter = 0x7F00000000000000ULL;
inline constexpr uint64_t kDoubleMinusOne = 0x8180000000000000ULL;
inline constexpr uint64_t kDoubleHalfPi = 0x81490FDAA22168C2ULL;         // 1.5707963267948966135
inline constexpr uint64_t kDoubleSixthPi = 0x80060A91C16B9B2CULL;        // 0.52359877559829887117
inline constexpr uint64_t kDoubleSqrt3 = 0x815DB3D742C26554ULL;          // 1.7320508075688773042
inline constexpr uint64_t kDoubleTwoMinusSqrt3 = 0x7F0930A2F4F66AB2ULL;  // 0.26794919243112270968
inline constexpr uint64_t kDoubleSqrtHalf = 0x803504F333F9DE65ULL;       // 0.70710678118654753110
inline constexpr uint64_t kDoubleInvLn2 = 0x8138AA3B295C17F1ULL;         // 1.4426950408889634148
inline constexpr uint64_t kDoubleInvPi = 0x7F22F9836E4E4415ULL;          // 0.31830988618379067040
inline constexpr uint64_t kDoubleLn2Hi = 0x8031800000000000ULL;          // C1 0.693359375
inline constexpr uint64_t kDoubleLn2Lo = 0x74DE8082E3086543ULL;          // C2 -0.00021219444005469058147
inline constexpr uint64_t kDoublePiHi = 0x8249100000000000ULL;           // D1 3.1416015625
inline constexpr uint64_t kDoublePiLo = 0x7095777A5CF72CEDULL;           // D2 -0.0000089089102067615373777

// Double polynomial tables (Cody and Waite), highest power first.
inline constexpr uint64_t kDoubleSinPoly[] = {
    0x504407FB4C9EFCA6ULL,  // 2.7204790957888846179E-15
    0x58D72106E0424CDFULL,  // -7.6429178068910467311E-13
    0x603091E34356A180ULL,  // 1.6058936490371589225E-10
    0x67D7322A5AEE055BULL,  // -2.5052106798274584434E-8
    0x6E38EF1D29278318ULL,  // 2.7557319210152756045E-6
    0x74D00D00D009F0D1ULL,  // -0.00019841269841201840431
    0x7A08888888888580ULL,  // 0.0083333333333331649495
    0x7EAAAAAAAAAAAAA6ULL,  // -0.16666666666666665048
};
inline constexpr uint64_t kDoubleAtnPoly[] = {
    0x7C35D1C7E4C0E618ULL,  // 0.044389515718699999736
    0x7D84C69B0808010BULL,  // -0.064831935103029999720
    0x7D1D46022E6CC526ULL,  // 0.076793686906599999825
    0x7DBA2BB99D0A6B98ULL,  // -0.090903711419107399716
    0x7D638E2727952B01ULL,  // 0.11111097898051047923
    0x7E92492472DD9C6AULL,  // -0.14285714102825545352
    0x7E4CCCCCCC94EBA8ULL,  // 0.19999999998729448003
    0x7FAAAAAAAAAA9783ULL,  // -0.33333333333329930731
    0x807FFFFFFFFFFFFFULL,  // 0.99999999999999998612
};
inline constexpr uint64_t kDoubleExpP[] = {
    0x710A95237AC6E0E2ULL,  // 0.000016520330026827913197
    0x796387237D9FB6FCULL,  // 0.0069436000151179284694
    0x7F00000000000000ULL,  // 0.25
};
inline constexpr uint64_t kDoubleExpQ[] = {
    0x7601FCCB7EF1C04BULL,  // 0.00049586288490544129851
    0x7C638C738A128D95ULL,  // 0.055553866696900118700
    0x8000000000000000ULL,  // 0.5
};
inline constexpr uint64_t kDoubleLogA[] = {
    0x80CA20AD9AB5E947ULL,  // -0.78956112887491257391
    0x8503125100B57F65ULL,  // 16.383943563021534207
    0x87803FF8959DACD2ULL,  // -64.124943423745580873
};
inline constexpr uint64_t kDoubleLogB[] = {
    0x8100000000000000ULL,  // 1
    0x868EAC025B3E7077ULL,  // -35.667977739034646412
    0x891C041FD0A933EFULL,  // 312.03222091924532577
    0x8AC05FF4E06C83BCULL,  // -769.49932108494880367
};

}  // namespace zz::num::tables
