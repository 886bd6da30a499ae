// Not part of the cipher: the switch by which the tests and the fuzzer hold EncryptText and
// DecryptText to the stepwise definition on every instruction set the fast path was built for,
// not only on the best one this processor has, and the choice of instruction set asked about
// processors other than this one.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace drenvik::internal {

// What a processor offers, and what its system saves on a task switch, as far as the choice of
// instruction set asks.
using CpuFeatures = std::uint32_t;
namespace cpu {
inline constexpr CpuFeatures kSse2 = 1U << 0;
inline constexpr CpuFeatures kSsse3 = 1U << 1;
inline constexpr CpuFeatures kSse41 = 1U << 2;
inline constexpr CpuFeatures kSse42 = 1U << 3;
inline constexpr CpuFeatures kPclmul = 1U << 4;
inline constexpr CpuFeatures kAes = 1U << 5;
inline constexpr CpuFeatures kAvx = 1U << 6;
inline constexpr CpuFeatures kAvx2 = 1U << 7;
inline constexpr CpuFeatures kBmi = 1U << 8;
inline constexpr CpuFeatures kBmi2 = 1U << 9;
inline constexpr CpuFeatures kFma = 1U << 10;
inline constexpr CpuFeatures kAvx512f = 1U << 11;
inline constexpr CpuFeatures kAvx512vl = 1U << 12;
inline constexpr CpuFeatures kAvx512dq = 1U << 13;
inline constexpr CpuFeatures kAvx512bw = 1U << 14;
inline constexpr CpuFeatures kSavesYmm = 1U << 15; // XCR0: the system saves XMM and YMM state
inline constexpr CpuFeatures kSavesZmm = 1U << 16; // XCR0: and opmask and ZMM state
} // namespace cpu

// This processor's, from CPUID and XCR0; none off x86.
CpuFeatures ProcessorFeatures();

// The instruction sets compiled that a processor with `features` can run, the best first. The
// last always runs.
std::vector<std::string_view> FastPathTargetsFor(CpuFeatures features);

// The same for this processor.
std::vector<std::string_view> FastPathTargets();

// EncryptText and DecryptText use the named one of those from now on; false, and no change, for
// any other name.
bool ForceFastPathTarget(std::string_view name);

// Back to the best one this processor has.
void ResetFastPathTarget();

} // namespace drenvik::internal
