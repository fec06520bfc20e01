/*
 * Holds the reference results that the golden test must reproduce bit for bit. Each table entry
 * pairs the settings of one render with its hashes and a few of its samples. The test passes the
 * settings to render, which builds its input from a fixed seed, and compares what comes back with
 * the rest of the entry. One hash covers the whole render, while the others stop at chosen samples
 * and so narrow down where a difference begins. The table is const at namespace scope and so has
 * internal linkage: several source files can include it without clashing definitions.
 */
#pragma once

// The engine's recorded output for EngineGoldenTest.cpp, which says how to record it again.

#include <cstdint>

namespace QMA::testing
{

/** One sample of the excerpt: its index, the fingerprint of every channel's output up to and
    including it (interleaved), and its value on each channel. */
struct GoldenSample
{
    // Counted per channel from 0. The test's render gets it by truncating the excerpt time
    // multiplied by the rate, and the product can land just under a whole number: 2.3 s at 44100
    // Hz is 101430 on paper, yet the table holds 101429. The test compares indices too, so
    // rounding instead of truncating would fail such entries even with identical audio. The
    // failure text builds its range from neighbouring indices: if the second prefix at 44100 Hz is
    // the first to disagree, it names samples 14113 to 24255.
    int index;
    // The hash runs on from one excerpt sample to the next without a restart, so a difference in
    // the output carries into the later prefixes and the first mismatch brackets where it began.
    // Within each frame channel 0 goes in first, as the raw bytes of the float or double, so
    // channel order, sample type and the machine's byte order all affect the number. Meter
    // readings and smoothed values stay out of it, which lets the test tell a moved sample from a
    // moved meter.
    std::uint64_t prefix;
    // Eight slots bound the channel count of a case, because render writes one value per channel
    // here with no check. Entries with fewer channels leave the rest zero, and the test compares
    // just the used ones. Values are written as hexadecimal floating literals, which hold the
    // binary value exactly, since the comparison is by bytes and would even tell 0.0 from -0.0.
    // Float renders are widened to double without loss, hence their shorter digits: -0x1.da8a9ep-7
    // beside -0x1.da8a9d969490cp-7 for the double render at 44100 Hz.
    double values[8];
};

// An aggregate filled by position, so the order of the fields is part of the table's format. The
// test's asSource prints a case in this same order: rate, channels, sample type, fingerprint,
// excerpt. Moving or adding a field means changing that function and the table together, or values
// may end up in the wrong member, in some cases without a compile error, as numbers convert to one
// another quietly when the constants fit.
struct GoldenCase
{
    // Sizes the excerpt here, the matching array in the test's Render and its list of excerpt
    // times, and bounds the loops over them. Lowering it makes the longer initialisers fail to
    // compile. Raising it alone compiles, but the missing entries become zero: a tenth time of 0.0
    // would give index 0 after the hash has already passed the ninth sample, so its prefix would
    // simply repeat the ninth. Times, table rows and this number therefore have to change
    // together.
    static constexpr int excerptLength = 9;

    // In Hz. It sets the engine's rate and also the length of the render, 2.6 s, so 48000 gives
    // 124800 frames, and it scales the times of the control moves. When a table is printed, the
    // rate goes through a stream at its default six significant digits: 192000 survives that, but
    // 22050.125 would come out as 22050.1 and the new entry would then describe a different
    // render.
    double rate;
    // Used for both the inputs and the outputs of the engine, and must lie between 1 and the eight
    // slots of GoldenSample::values. The test signal is generated channel by channel from one
    // running seed, so adding a channel leaves the input of the earlier ones unchanged. The table
    // reflects this: at 96000 Hz in double, the first excerpt value of channel 0 is
    // -0x1.92eaba9316838p-3 with one, two and eight channels alike.
    int channels;
    // Chooses between render<double> and render<float>, and with it the type of the buffers that
    // the engine processes in place. It also sets how many bytes each sample adds to the hashes,
    // four or eight on the usual platforms, so the two kinds of case have unrelated hashes even
    // where their audio agrees closely. A float entry therefore can't be derived from a double
    // one, and each needs its own recording.
    bool isDouble;
    // Hashes the meter reading after every block first, then all samples of channel 0, then those
    // of the next channels, and last the engine's smoothed values. Order counts, and so does the
    // number of blocks, since each adds a reading: changing the test's block sizes alters this
    // number even if no sample moves. It also covers the tail that no prefix reaches: at 48000 Hz
    // the last excerpt sample is 122399, which leaves frames 122400 to 124799 to this hash.
    std::uint64_t fingerprint;
    // Entries must stay in ascending index order, because the hash behind the prefixes runs
    // forward only and the failure text takes the entry before a mismatch as the last good point.
    // The sample values add no detection, as each is already part of its own prefix, but they let
    // a failure show the old and new numbers. That search can come up empty: a change may alter
    // samples between two excerpt points and leave the listed ones as they were.
    GoldenSample excerpt[excerptLength];
};

// clang-format off
const GoldenCase goldenRecording[] = {
    { 44100, 1, false, 0x0e8edbf2b06a16eaull,
      {
          { 14112, 0xd0dc766e48769bd6ull, { -0x1.da8a9ep-7 } },
          { 24255, 0x595334d34b3f3640ull, { 0x1.adb906p-3 } },
          { 35280, 0x255f57f7bc9b4ff0ull, { -0x1.97666ep-2 } },
          { 44100, 0x6a1a0f83bd47d0a6ull, { 0x1.8a6eap-6 } },
          { 59535, 0x475fd1dda0a6848aull, { 0x1.31f91ep-2 } },
          { 74970, 0x0c3aacabc85b4c39ull, { -0x1.a3012cp-11 } },
          { 85995, 0x62dd9ce9a781d31bull, { -0x1.36e10cp-6 } },
          { 101429, 0xb8decb504915f4aaull, { -0x1.5787e6p-15 } },
          { 112454, 0x33e024221dbcc350ull, { -0x1.030ceap-7 } },
      } },
    { 44100, 1, true, 0x2b8eab1c2ad29769ull,
      {
          { 14112, 0xd336510439bd41beull, { -0x1.da8a9d969490cp-7 } },
          { 24255, 0xcfcacfc36b48d9d8ull, { 0x1.adb904317307ep-3 } },
          { 35280, 0x301b1cc5578ff17aull, { -0x1.97666b3ef1692p-2 } },
          { 44100, 0x6923d7e5b00bda6aull, { 0x1.8a6ea32b881ep-6 } },
          { 59535, 0xd5c3b14c1f327810ull, { 0x1.31f91e4a68b56p-2 } },
          { 74970, 0x2a83814228115114ull, { -0x1.a3012bd9f9p-11 } },
          { 85995, 0x307e833299207348ull, { -0x1.36e1089974014p-6 } },
          { 101429, 0x13feaf257ba0822aull, { -0x1.5787e672efe82p-15 } },
          { 112454, 0xe262561cff7255d5ull, { -0x1.030cdf3b9cfbp-7 } },
      } },
    { 44100, 2, false, 0x5edbaed3cc96b923ull,
      {
          { 14112, 0x0ab043f9dd47053dull, { -0x1.da8a9ep-7, -0x1.a1596p-5 } },
          { 24255, 0xcb59723e01d651c5ull, { 0x1.adb906p-3, 0x1.e0bfap-3 } },
          { 35280, 0xb2f8dae0c9442eb1ull, { -0x1.97666ep-2, 0x1.b1181ap-3 } },
          { 44100, 0x2e59c0a52bb6f2c5ull, { 0x1.8a6eap-6, -0x1.6cf61ap-4 } },
          { 59535, 0x3dcf9788cca17d85ull, { 0x1.31f91ep-2, 0x1.0245p-2 } },
          { 74970, 0x3d4449f6cf9f0aceull, { -0x1.a3012cp-11, -0x1.e75d18p-15 } },
          { 85995, 0x9ac01bbcb697b878ull, { -0x1.36e10cp-6, 0x1.a8f41cp-8 } },
          { 101429, 0x4a1af8935d3a4375ull, { -0x1.5787e6p-15, -0x1.2d0d1ep-16 } },
          { 112454, 0xdf741b225218884aull, { -0x1.030ceap-7, 0x1.afda8ep-8 } },
      } },
    { 44100, 2, true, 0xe25a1f49abf64645ull,
      {
          { 14112, 0x46ba3ce6f0dfadd7ull, { -0x1.da8a9d969490cp-7, -0x1.a15960ce8674p-5 } },
          { 24255, 0x2f646b5123ab8212ull, { 0x1.adb904317307ep-3, 0x1.e0bf9f707868dp-3 } },
          { 35280, 0xe6b3ae74dcb9468eull, { -0x1.97666b3ef1692p-2, 0x1.b11819d306a5cp-3 } },
          { 44100, 0x92fcf11d412b6913ull, { 0x1.8a6ea32b881ep-6, -0x1.6cf6196a79ff8p-4 } },
          { 59535, 0x235c223fbc471ccfull, { 0x1.31f91e4a68b56p-2, 0x1.024500ab5d7b1p-2 } },
          { 74970, 0xfaf2b048d2544372ull, { -0x1.a3012bd9f9p-11, -0x1.e75d16e5476p-15 } },
          { 85995, 0xdf39bd5e21db0252ull, { -0x1.36e1089974014p-6, 0x1.a8f41549f59ap-8 } },
          { 101429, 0x96bb06965dab5603ull, { -0x1.5787e672efe82p-15, -0x1.2d0d1d96ace7ep-16 } },
          { 112454, 0x8cf452d8ab39251aull, { -0x1.030cdf3b9cfbp-7, 0x1.afda92baac9cp-8 } },
      } },
    { 48000, 1, false, 0x4f70e3f7dcc85701ull,
      {
          { 15360, 0xf59950e9e5459f9full, { -0x1.77dfe8p-6 } },
          { 26400, 0x8a1288495c31c437ull, { 0x1.0ccf92p-2 } },
          { 38400, 0x0c2a1a394fb74493ull, { 0x1.816996p-2 } },
          { 48000, 0x9361f7910140f055ull, { -0x1.262f42p-4 } },
          { 64800, 0x5ecb0e88176deeb0ull, { -0x1.da150ep-2 } },
          { 81600, 0x754a3199fd79f314ull, { 0x1.916e44p-13 } },
          { 93600, 0x6493eb4913b052e8ull, { -0x1.be2c02p-7 } },
          { 110399, 0x9881989d1156a4dbull, { -0x1.04044cp-14 } },
          { 122399, 0xa924c29ce60073b2ull, { -0x1.2fe35ep-5 } },
      } },
    { 48000, 1, true, 0x54299d608b4412d5ull,
      {
          { 15360, 0x7add5fe89ef62942ull, { -0x1.77dfe6ab2332p-6 } },
          { 26400, 0x47e3deef1e99864bull, { 0x1.0ccf91f6ef054p-2 } },
          { 38400, 0x950ab8f4d9056ed4ull, { 0x1.816995994758ap-2 } },
          { 48000, 0xe79af2d4a714bfe7ull, { -0x1.262f4256e30cp-4 } },
          { 64800, 0x453378849abec118ull, { -0x1.da150dbb4d614p-2 } },
          { 81600, 0xa5fc9ae356068cfaull, { 0x1.916e42769dp-13 } },
          { 93600, 0xf6e42ab427b9fc11ull, { -0x1.be2c03bdb45a8p-7 } },
          { 110399, 0xb1f62e711ab61e87ull, { -0x1.04044cdb32321p-14 } },
          { 122399, 0xce87652ac27c6fddull, { -0x1.2fe35dd38076p-5 } },
      } },
    { 48000, 2, false, 0x72d02bc844f44ae1ull,
      {
          { 15360, 0x93d9a22737414d42ull, { -0x1.77dfe8p-6, -0x1.a62248p-5 } },
          { 26400, 0x7e2596872e272c1aull, { 0x1.0ccf92p-2, 0x1.05d2a8p-2 } },
          { 38400, 0x6505c7698311dc89ull, { 0x1.816996p-2, 0x1.5c0b6p-2 } },
          { 48000, 0x467db27b1d4d779eull, { -0x1.262f42p-4, -0x1.1f1268p-4 } },
          { 64800, 0xa5898466ba811920ull, { -0x1.da150ep-2, -0x1.c8d096p-2 } },
          { 81600, 0xaff95065f6208426ull, { 0x1.916e44p-13, -0x1.5c6672p-16 } },
          { 93600, 0xbab2aa8cae20d951ull, { -0x1.be2c02p-7, -0x1.1b1752p-2 } },
          { 110399, 0xcf3a2d0ce888b619ull, { -0x1.04044cp-14, -0x1.e4ed92p-14 } },
          { 122399, 0x5d8b100270f4a992ull, { -0x1.2fe35ep-5, -0x1.8dce56p-6 } },
      } },
    { 48000, 2, true, 0x99dfebd561941b38ull,
      {
          { 15360, 0xb3d2de295fdc35e6ull, { -0x1.77dfe6ab2332p-6, -0x1.a62249af030ecp-5 } },
          { 26400, 0x1174af3073407f2full, { 0x1.0ccf91f6ef054p-2, 0x1.05d2a805675c9p-2 } },
          { 38400, 0x5e343936ff948d54ull, { 0x1.816995994758ap-2, 0x1.5c0b606f3dd22p-2 } },
          { 48000, 0x03cd9d954bda3789ull, { -0x1.262f4256e30cp-4, -0x1.1f1269ad8a76bp-4 } },
          { 64800, 0xa64ebea954be7290ull, { -0x1.da150dbb4d614p-2, -0x1.c8d095fce480cp-2 } },
          { 81600, 0x3945db4d0b7b8c0eull, { 0x1.916e42769dp-13, -0x1.5c668b5358p-16 } },
          { 93600, 0xb9a8911d50ec76b3ull, { -0x1.be2c03bdb45a8p-7, -0x1.1b17511ea321ap-2 } },
          { 110399, 0xe364d98f72db0a4dull, { -0x1.04044cdb32321p-14, -0x1.e4ed91b63ee5ep-14 } },
          { 122399, 0xf27211cd2471eeb4ull, { -0x1.2fe35dd38076p-5, -0x1.8dce529ccad72p-6 } },
      } },
    { 96000, 1, false, 0x659ccc6a0441caccull,
      {
          { 30720, 0xb1c01f908ec684d2ull, { -0x1.92eabap-3 } },
          { 52800, 0x2f61f53b1d8c76b9ull, { 0x1.b41fcap-4 } },
          { 76800, 0x898b5692615e86e6ull, { -0x1.5d0b2ap-2 } },
          { 96000, 0xaf5f2fac03e594f2ull, { 0x1.d949aep-5 } },
          { 129600, 0x02dfba83ae044ecaull, { 0x1.9e78f8p-2 } },
          { 163200, 0xba73ffc58539804cull, { 0x1.395978p-11 } },
          { 187200, 0x4c2423961287ce28ull, { -0x1.db762p-5 } },
          { 220799, 0x5c403557f3d894c0ull, { -0x1.0b261p-15 } },
          { 244799, 0x3d09ddde4a805f14ull, { 0x1.14cfcep-3 } },
      } },
    { 96000, 1, true, 0xf65c91aba3f347d7ull,
      {
          { 30720, 0x87a6d387c7f7d52bull, { -0x1.92eaba9316838p-3 } },
          { 52800, 0x91be764b9ba9b259ull, { 0x1.b41fdee4ee375p-4 } },
          { 76800, 0xabd337773497dc2full, { -0x1.5d0b2fa24943dp-2 } },
          { 96000, 0xd7e1efa81a5b2f8bull, { 0x1.d949ad7c1fbcdp-5 } },
          { 129600, 0x6589b49e7dab117aull, { 0x1.9e78f86a194e5p-2 } },
          { 163200, 0x510b4f7536f1f1feull, { 0x1.39597741804p-11 } },
          { 187200, 0xf062a37dcb857562ull, { -0x1.db761f8dbef56p-5 } },
          { 220799, 0x9ff2fb9ff338216dull, { -0x1.0b26102f60bb3p-15 } },
          { 244799, 0xae75459337770a5dull, { 0x1.14cfcdd165318p-3 } },
      } },
    { 96000, 2, false, 0x8a9f562aca54a1c2ull,
      {
          { 30720, 0xc2e54e9af46689d7ull, { -0x1.92eabap-3, -0x1.154238p-3 } },
          { 52800, 0xc74f4d657457f8a6ull, { 0x1.b41fcap-4, -0x1.8951f2p+0 } },
          { 76800, 0xf76f158ea1531d67ull, { -0x1.5d0b2ap-2, 0x1.33e448p-2 } },
          { 96000, 0xd2d4daed7b180e91ull, { 0x1.d949aep-5, 0x1.efbda4p-5 } },
          { 129600, 0xe5347fd4093f5192ull, { 0x1.9e78f8p-2, 0x1.5d5958p-1 } },
          { 163200, 0x5a49d3a4fe3e6088ull, { 0x1.395978p-11, 0x1.37793ap-12 } },
          { 187200, 0xbc90481616ee163cull, { -0x1.db762p-5, -0x1.7e5a2cp-5 } },
          { 220799, 0x72c1e103aa5ada63ull, { -0x1.0b261p-15, -0x1.001ffcp-14 } },
          { 244799, 0xdfdc8a8a377161aaull, { 0x1.14cfcep-3, 0x1.14d27p-3 } },
      } },
    { 96000, 2, true, 0x11e9879a5ff70da1ull,
      {
          { 30720, 0xc1e3ffd47b2f9cc4ull, { -0x1.92eaba9316838p-3, -0x1.15423951a467p-3 } },
          { 52800, 0xb8ea1d85bee1c8c9ull, { 0x1.b41fdee4ee375p-4, -0x1.8951f0de41984p+0 } },
          { 76800, 0x1c1926411b44e294ull, { -0x1.5d0b2fa24943dp-2, 0x1.33e448925dc3cp-2 } },
          { 96000, 0xc83e09f9aba7b6a7ull, { 0x1.d949ad7c1fbcdp-5, 0x1.efbda453970bep-5 } },
          { 129600, 0xc045a529b976e84full, { 0x1.9e78f86a194e5p-2, 0x1.5d59572d383d8p-1 } },
          { 163200, 0xfd6bb604a24b903bull, { 0x1.39597741804p-11, 0x1.37793ae46398p-12 } },
          { 187200, 0xa319debee6767014ull, { -0x1.db761f8dbef56p-5, -0x1.7e5a2bb87db58p-5 } },
          { 220799, 0x53a15277a3ade015ull, { -0x1.0b26102f60bb3p-15, -0x1.001ffb29d2cdcp-14 } },
          { 244799, 0x230ca4eaf6e363edull, { 0x1.14cfcdd165318p-3, 0x1.14d2703a02344p-3 } },
      } },
    { 192000, 1, false, 0x276e2e496906adaaull,
      {
          { 61440, 0xfa901abd2346e370ull, { -0x1.fa9bacp-7 } },
          { 105600, 0xf80a4c43285337a8ull, { -0x1.d7c364p+0 } },
          { 153600, 0x068113f1f949d827ull, { 0x1.43aac2p-1 } },
          { 192000, 0xe7c0825348d0482eull, { -0x1.9f668ap-4 } },
          { 259200, 0x5dc4b928aea6f1e7ull, { 0x1.8a292p-2 } },
          { 326400, 0x7f3400a4cc9ff84eull, { -0x1.f81152p-14 } },
          { 374400, 0x3c581d38b4e35c00ull, { 0x1.5002b2p-3 } },
          { 441599, 0x3157fdd9dd828579ull, { -0x1.370b4ap-14 } },
          { 489599, 0xa1260a5f0a1baa8bull, { -0x1.269e56p-2 } },
      } },
    { 192000, 1, true, 0x7e4dac0bfc36824dull,
      {
          { 61440, 0xfeaf9623e9982a24ull, { -0x1.fa9bae3ca29p-7 } },
          { 105600, 0xd14e51e2e4142a24ull, { -0x1.d7c3644622022p+0 } },
          { 153600, 0xca1bda682796203aull, { 0x1.43aac21c7f6b6p-1 } },
          { 192000, 0x87038209d52deaf0ull, { -0x1.9f6689700767p-4 } },
          { 259200, 0xfc400ee7a3628747ull, { 0x1.8a29209653769p-2 } },
          { 326400, 0x18d5b102da2c6cabull, { -0x1.f8114d068cp-14 } },
          { 374400, 0xcbca07d5e901e2faull, { 0x1.5002b11ab7044p-3 } },
          { 441599, 0x7193c72d0f21efb1ull, { -0x1.370b4a9a6e1a7p-14 } },
          { 489599, 0x4c826a3769c0034full, { -0x1.269e56c590779p-2 } },
      } },
    { 192000, 2, false, 0xda07e30138f685d6ull,
      {
          { 61440, 0x531f38cb8ddb54c8ull, { -0x1.fa9bacp-7, -0x1.fede92p-6 } },
          { 105600, 0xff20a75c02e737daull, { -0x1.d7c364p+0, -0x1.d90018p+0 } },
          { 153600, 0x55c71de3aabd02adull, { 0x1.43aac2p-1, 0x1.0937d8p-1 } },
          { 192000, 0xf479fae4e3fa9949ull, { -0x1.9f668ap-4, -0x1.a06382p-4 } },
          { 259200, 0xc1f43b0eebf49a5aull, { 0x1.8a292p-2, 0x1.383be2p-2 } },
          { 326400, 0xd6b483a9742e14c7ull, { -0x1.f81152p-14, 0x1.e2260ep-12 } },
          { 374400, 0x2cc405810b5955e0ull, { 0x1.5002b2p-3, 0x1.5ceff4p-2 } },
          { 441599, 0xa549c08ce35aa25full, { -0x1.370b4ap-14, -0x1.64360cp-14 } },
          { 489599, 0xd20182fbfb9c6305ull, { -0x1.269e56p-2, -0x1.2d1ba2p-2 } },
      } },
    { 192000, 2, true, 0x6fcca3569cfabc8aull,
      {
          { 61440, 0xcec6ac59a6dcdefeull, { -0x1.fa9bae3ca29p-7, -0x1.fede925ecb2fbp-6 } },
          { 105600, 0xc1bcd2c218ec63d3ull, { -0x1.d7c3644622022p+0, -0x1.d900188e2dbb1p+0 } },
          { 153600, 0xbd063040736776c0ull, { 0x1.43aac21c7f6b6p-1, 0x1.0937d7c012c85p-1 } },
          { 192000, 0xfc7a1ff8a96884f3ull, { -0x1.9f6689700767p-4, -0x1.a06382836d14p-4 } },
          { 259200, 0x65ae2b307d0dfcfbull, { 0x1.8a29209653769p-2, 0x1.383be248bd36fp-2 } },
          { 326400, 0x42b7ab212cd46d93ull, { -0x1.f8114d068cp-14, 0x1.e2260c54ef8p-12 } },
          { 374400, 0xddd04a12c07ccacaull, { 0x1.5002b11ab7044p-3, 0x1.5ceff373321c9p-2 } },
          { 441599, 0x73f810e609fd10baull, { -0x1.370b4a9a6e1a7p-14, -0x1.64360cec33e53p-14 } },
          { 489599, 0xb02cefb04c2ff030ull, { -0x1.269e56c590779p-2, -0x1.2d1ba1ff48759p-2 } },
      } },
    { 48000, 3, true, 0xbf5f3ac856aa47c6ull,
      {
          { 15360, 0x4ff6bbd1a0f94458ull, { -0x1.77dfe6ab2332p-6, -0x1.a62249af030ecp-5, -0x1.e7ca774b78ap-7 } },
          { 26400, 0x7473dee77283696dull, { 0x1.0ccf91f6ef054p-2, 0x1.05d2a805675c9p-2, 0x1.2934361e3b3a3p-2 } },
          { 38400, 0x90ce0ce30a374676ull, { 0x1.816995994758ap-2, 0x1.5c0b606f3dd22p-2, 0x1.a0d244932ce39p-2 } },
          { 48000, 0x2939d49254193673ull, { -0x1.262f4256e30cp-4, -0x1.1f1269ad8a76bp-4, 0x1.cb3ff41d594b9p-5 } },
          { 64800, 0x0775ccaeeed79ea6ull, { -0x1.da150dbb4d614p-2, -0x1.c8d095fce480cp-2, 0x1.1b3cdc0c58a5bp-3 } },
          { 81600, 0xdfec105843d3f56cull, { 0x1.916e42769dp-13, -0x1.5c668b5358p-16, -0x1.e206d72f7p-14 } },
          { 93600, 0xe7383fd5ec437c36ull, { -0x1.be2c03bdb45a8p-7, -0x1.1b17511ea321ap-2, -0x1.0182986713664p-2 } },
          { 110399, 0xc4c0e822f2a27e7cull, { -0x1.04044cdb32321p-14, -0x1.e4ed91b63ee5ep-14, -0x1.e5391627dce6p-14 } },
          { 122399, 0x73cbe317a21844f1ull, { -0x1.2fe35dd38076p-5, -0x1.8dce529ccad72p-6, -0x1.17205f0b33c3p-7 } },
      } },
    { 44100, 5, false, 0x3fe8e7d23be49e89ull,
      {
          { 14112, 0x726b69b6337adf3cull, { -0x1.da8a9ep-7, -0x1.a1596p-5, -0x1.092ab6p-5, 0x1.5f2ca8p-6, 0x1.9bc398p-5 } },
          { 24255, 0xc0ddbfc49c8cc14cull, { 0x1.adb906p-3, 0x1.e0bfap-3, 0x1.fc67bp-3, -0x1.46dbdp-3, -0x1.5fd81p+0 } },
          { 35280, 0x79c6328121015f25ull, { -0x1.97666ep-2, 0x1.b1181ap-3, 0x1.294a3ap-2, 0x1.4cc76cp-2, 0x1.42d1c8p-2 } },
          { 44100, 0x8dc0eabb8abde035ull, { 0x1.8a6eap-6, -0x1.6cf61ap-4, -0x1.cc9194p-4, -0x1.3b4578p-5, 0x1.54394p-4 } },
          { 59535, 0x62a41eb940614d11ull, { 0x1.31f91ep-2, 0x1.0245p-2, -0x1.ea75dcp-3, -0x1.2cfb6ep-1, -0x1.ea0f96p-3 } },
          { 74970, 0xf60f9fc3472bd70full, { -0x1.a3012cp-11, -0x1.e75d18p-15, 0x1.8e13b4p-11, 0x1.ac82bap-11, 0x1.1ae25ap-16 } },
          { 85995, 0x06e9a45f9f6a2588ull, { -0x1.36e10cp-6, 0x1.a8f41cp-8, 0x1.c4dc92p-5, 0x1.49e76ep-5, -0x1.f5873cp-7 } },
          { 101429, 0x0b57efc3a1fbadfeull, { -0x1.5787e6p-15, -0x1.2d0d1ep-16, -0x1.26668cp-16, -0x1.2bca18p-16, -0x1.2423cep-16 } },
          { 112454, 0x4abc8b1b394ae956ull, { -0x1.030ceap-7, 0x1.afda8ep-8, 0x1.a58342p-6, 0x1.51aa1ap-6, -0x1.0100d4p-6 } },
      } },
    { 96000, 8, true, 0xa39515ce6d018edaull,
      {
          { 30720, 0xdabb752860572427ull, { -0x1.92eaba9316838p-3, -0x1.15423951a467p-3, 0x1.7bf31de61c8fap-4, 0x1.e5db959194fp-4, 0x1.da64262df3568p-4, -0x1.0748c2d782628p-4, -0x1.b3d3b2502819p-3, -0x1.6c9452046aef4p-3 } },
          { 52800, 0xb67b3d21d0e3aaf0ull, { 0x1.b41fdee4ee375p-4, -0x1.8951f0de41984p+0, -0x1.3857611398722p-1, -0x1.c3aa95735e759p-3, 0x1.f18a7cb7977d8p-3, 0x1.011a5ef5a3eb6p-2, 0x1.184bd76259197p-2, -0x1.0289b03c2ec2fp+0 } },
          { 76800, 0x6f1d0d25ddef1cf2ull, { -0x1.5d0b2fa24943dp-2, 0x1.33e448925dc3cp-2, 0x1.5203dd7ddf368p-2, 0x1.665f64d10bb07p-2, -0x1.9485ead5ad14fp-4, -0x1.160e040b02a25p-1, -0x1.1aa8bf90f13fap-1, 0x1.bdc78db35b17ap-3 } },
          { 96000, 0x61efa199cc33c9d7ull, { 0x1.d949ad7c1fbcdp-5, 0x1.efbda453970bep-5, 0x1.0c893ef5f774cp-4, 0x1.009c144dc7583p-4, -0x1.01c65591cc322p-4, -0x1.2800598285b57p-4, 0x1.9443dfbca0e88p-5, 0x1.e8a94090feb78p-5 } },
          { 129600, 0x17aabfa72a4a8f01ull, { 0x1.9e78f86a194e5p-2, 0x1.5d59572d383d8p-1, 0x1.15c9bf98d1bc4p-1, -0x1.6af05b216a507p-2, -0x1.659d1561f165p-1, -0x1.2af73db43f51ap-1, 0x1.a5b9585c9250ep-3, 0x1.5a2b3897b4efcp-1 } },
          { 163200, 0xacddc9ca47f85b3bull, { 0x1.39597741804p-11, 0x1.37793ae46398p-12, -0x1.1734c72fc7cp-11, -0x1.db14a0e4ad2p-11, -0x1.05397e12de24p-12, 0x1.40983924cd6p-12, 0x1.ffba63caca6p-12, 0x1.efe9b97c725p-12 } },
          { 187200, 0xa7ac4cd8e0623999ull, { -0x1.db761f8dbef56p-5, -0x1.7e5a2bb87db58p-5, -0x1.61a2717685b8p-8, 0x1.92de4760a2cf9p-4, 0x1.28e932025291p-6, -0x1.4b7b52df11934p-4, -0x1.e6b9664c0009p-5, -0x1.d5da18f385abp-6 } },
          { 220799, 0x49010061cc12df3dull, { -0x1.0b26102f60bb3p-15, -0x1.001ffb29d2cdcp-14, -0x1.02c76e928d3fbp-14, -0x1.032161c88e0ep-14, -0x1.037ba40478701p-14, -0x1.02d4cc3549ae3p-14, -0x1.010a4c8daa1ccp-14, -0x1.02995bc5d8a11p-14 } },
          { 244799, 0x333a3d2a5847c67full, { 0x1.14cfcdd165318p-3, 0x1.14d2703a02344p-3, 0x1.8c6c80d6cc1c5p-3, 0x1.fd951e05e1762p-3, 0x1.02f04fc75aba7p-2, 0x1.9fb33233085a6p-3, 0x1.20671df578f7bp-3, 0x1.17df27b76ba4cp-3 } },
      } },
};
// clang-format on

} // namespace QMA::testing
