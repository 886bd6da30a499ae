// The kernels of kernels-inl.h once per instruction set, and the one place that chooses among
// them. Highway's own choice lives in its shared library, whose set-up when loaded would add
// milliseconds to every start of either program, so the choice is made here, as Highway 1.0
// makes it: each target needs the features its pass is compiled with (Highway's own list, read
// from its HWY_TARGET_STR_* strings), and a system that does not save the wide registers on a
// task switch gets no pass that uses them.
//
// The compiler reads this file once per instruction set: what lies between HWY_BEFORE_NAMESPACE
// and HWY_AFTER_NAMESPACE is compiled each time, what lies under HWY_ONCE only once.
#include "drenvik/internal/fast_path.h"
#include "kernels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

// Nothing here may call into Highway's shared library (the core does not link it). No kernel
// uses half floats, so the AVX2 pass is compiled, and chosen, without F16C. Highway's checks of
// its arguments, on in unoptimised and sanitised builds, report through that library, so they
// stay off; the tests hold the kernels to the stepwise functions instead.
#define HWY_DISABLE_F16C
#define HWY_IS_DEBUG_BUILD 0
#if !defined(__x86_64__) && !defined(__i386__)
#define HWY_COMPILE_ONLY_STATIC // no choice to make at run time
#endif
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "targets.cpp"
#include <hwy/foreach_target.h> // must come before highway.h
#include <hwy/highway.h>
// Once per instruction set, as the pass that includes it.
#include "kernels-inl.h"

#if HWY_MAJOR != 1 || HWY_MINOR != 0
#error "The choice below copies Highway 1.0's (hwy/targets.cc): compare it with this version's"
#endif

HWY_BEFORE_NAMESPACE();
namespace drenvik::fast {
namespace HWY_NAMESPACE {

const Kernels kKernels{&EncryptPositions, &DecryptPositions, &CopyWithoutSpaces, &GroupInFivesBulk};

} // namespace HWY_NAMESPACE
} // namespace drenvik::fast
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace drenvik::fast {
namespace {

namespace cpu = internal::cpu;
using internal::CpuFeatures;

// A name as Highway's target strings spell it, and what the processor and the system must offer
// for code compiled with it.
struct FeatureName {
    std::string_view name;
    CpuFeatures needs;
};

constexpr FeatureName kFeatureNames[] = {
    {"sse2", cpu::kSse2},
    {"ssse3", cpu::kSsse3},
    {"sse4.1", cpu::kSse41},
    {"sse4.2", cpu::kSse42},
    {"pclmul", cpu::kPclmul},
    {"aes", cpu::kAes},
    {"avx", cpu::kAvx | cpu::kSavesYmm},
    {"avx2", cpu::kAvx2 | cpu::kSavesYmm},
    {"bmi", cpu::kBmi},
    {"bmi2", cpu::kBmi2},
    {"fma", cpu::kFma | cpu::kSavesYmm},
    {"avx512f", cpu::kAvx512f | cpu::kSavesYmm | cpu::kSavesZmm},
    {"avx512vl", cpu::kAvx512vl | cpu::kSavesYmm | cpu::kSavesZmm},
    {"avx512dq", cpu::kAvx512dq | cpu::kSavesYmm | cpu::kSavesZmm},
    {"avx512bw", cpu::kAvx512bw | cpu::kSavesYmm | cpu::kSavesZmm},
};

// What a comma-separated target string needs. A name not in the table above stops the compile
// (a constant expression cannot call abort), so a Highway that compiles a pass with more is
// noticed.
constexpr CpuFeatures Needs(std::string_view features) {
    CpuFeatures needs = 0;
    while (!features.empty()) {
        const std::size_t comma = std::min(features.find(','), features.size());
        const std::string_view name = features.substr(0, comma);
        const auto* known = std::find_if(std::begin(kFeatureNames), std::end(kFeatureNames),
                                         [name](const FeatureName& f) { return f.name == name; });
        if (known == std::end(kFeatureNames)) {
            std::abort(); // a feature the choice of instruction set does not know
        }
        needs |= known->needs;
        features.remove_prefix(std::min(comma + 1, features.size()));
    }
    return needs;
}

struct Target {
    std::int64_t bit; // Highway's
    std::string_view name;
    CpuFeatures needs;
    const Kernels* kernels; // null when this build did not compile it
};

// The pass every processor can run: whichever of its portable ones Highway compiled, or off x86
// the one the compiler targets anyway.
#if defined(HWY_COMPILE_ONLY_STATIC)
constexpr std::int64_t kFallback = HWY_STATIC_TARGET;
constexpr std::string_view kFallbackName = "BASELINE";
#elif HWY_TARGETS & HWY_EMU128
constexpr std::int64_t kFallback = HWY_EMU128;
constexpr std::string_view kFallbackName = "EMU128";
#else
constexpr std::int64_t kFallback = HWY_SCALAR;
constexpr std::string_view kFallbackName = "SCALAR";
#endif

// One row per target, the best first.
constexpr Target kTargets[] = {
    {HWY_AVX3, "AVX3", Needs(HWY_TARGET_STR_AVX3), HWY_CHOOSE_AVX3(kKernels)},
    {HWY_AVX2, "AVX2", Needs(HWY_TARGET_STR_AVX2), HWY_CHOOSE_AVX2(kKernels)},
    {HWY_SSE4, "SSE4", Needs(HWY_TARGET_STR_SSE4), HWY_CHOOSE_SSE4(kKernels)},
    {HWY_SSSE3, "SSSE3", Needs(HWY_TARGET_STR_SSSE3), HWY_CHOOSE_SSSE3(kKernels)},
    {kFallback, kFallbackName, 0, HWY_CHOOSE_FALLBACK(kKernels)},
};

constexpr bool ListsEveryCompiledTarget() {
    std::int64_t listed = 0;
    for (const Target& t : kTargets) {
        listed |= t.bit;
    }
    return (HWY_TARGETS & ~listed) == 0;
}
static_assert(ListsEveryCompiledTarget(), "Highway compiles an instruction set kTargets lacks");

bool Runs(const Target& t, CpuFeatures features) {
    return t.kernels != nullptr && (t.needs & ~features) == 0;
}

// Set only by the tests and the fuzzer.
std::atomic<const Kernels*> forced{nullptr};

} // namespace

const Kernels& ChosenKernels() {
    if (const Kernels* f = forced.load(std::memory_order_relaxed)) {
        return *f;
    }
    static const Kernels* const best = [] {
        const CpuFeatures features = internal::ProcessorFeatures();
        return std::find_if(std::begin(kTargets), std::end(kTargets),
                            [features](const Target& t) { return Runs(t, features); })
            ->kernels;
    }();
    return *best;
}

} // namespace drenvik::fast

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace drenvik::internal {

CpuFeatures ProcessorFeatures() {
#if HWY_ARCH_X86
    const auto bit = [](unsigned reg, int index, CpuFeatures feature) {
        return (reg >> index & 1) != 0 ? feature : 0;
    };
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    CpuFeatures features = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return 0;
    }
    features |= bit(d, 26, cpu::kSse2) | bit(c, 9, cpu::kSsse3) | bit(c, 19, cpu::kSse41) |
                bit(c, 20, cpu::kSse42) | bit(c, 1, cpu::kPclmul) | bit(c, 25, cpu::kAes) |
                bit(c, 28, cpu::kAvx) | bit(c, 12, cpu::kFma);
    // Without OSXSAVE the system has not switched on the saving of any wide register.
    if ((c >> 27 & 1) != 0) {
        unsigned xcr0 = 0;
        unsigned high = 0;
        __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
        features |= (xcr0 & 0x6) == 0x6 ? cpu::kSavesYmm : 0;   // XMM and YMM state
        features |= (xcr0 & 0xE0) == 0xE0 ? cpu::kSavesZmm : 0; // opmask, ZMM low and high
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
        features |= bit(b, 3, cpu::kBmi) | bit(b, 5, cpu::kAvx2) | bit(b, 8, cpu::kBmi2) |
                    bit(b, 16, cpu::kAvx512f) | bit(b, 17, cpu::kAvx512dq) |
                    bit(b, 30, cpu::kAvx512bw) | bit(b, 31, cpu::kAvx512vl);
    }
    return features;
#else
    return 0;
#endif
}

std::vector<std::string_view> FastPathTargetsFor(CpuFeatures features) {
    std::vector<std::string_view> names;
    for (const fast::Target& t : fast::kTargets) {
        if (fast::Runs(t, features)) {
            names.push_back(t.name);
        }
    }
    return names;
}

std::vector<std::string_view> FastPathTargets() {
    return FastPathTargetsFor(ProcessorFeatures());
}

bool ForceFastPathTarget(std::string_view name) {
    const CpuFeatures features = ProcessorFeatures();
    const auto* found = std::find_if(
        std::begin(fast::kTargets), std::end(fast::kTargets),
        [&](const fast::Target& t) { return t.name == name && fast::Runs(t, features); });
    if (found == std::end(fast::kTargets)) {
        return false;
    }
    fast::forced.store(found->kernels, std::memory_order_relaxed);
    return true;
}

void ResetFastPathTarget() {
    fast::forced.store(nullptr, std::memory_order_relaxed);
}

} // namespace drenvik::internal

#endif
