// The choice of instruction set, asked about processors other than this one: a pass is chosen
// only when the processor has every feature it was compiled with and the system saves the
// registers it uses.
#include "drenvik/internal/fast_path.h"
#include "rows.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace drenvik::internal {
namespace {

constexpr CpuFeatures kSsse3 = cpu::kSse2 | cpu::kSsse3;
constexpr CpuFeatures kSse4 = kSsse3 | cpu::kSse41 | cpu::kSse42 | cpu::kPclmul | cpu::kAes;
constexpr CpuFeatures kAvx2 =
    kSse4 | cpu::kAvx | cpu::kAvx2 | cpu::kBmi | cpu::kBmi2 | cpu::kFma | cpu::kSavesYmm;
constexpr CpuFeatures kAvx3 =
    kAvx2 | cpu::kAvx512f | cpu::kAvx512vl | cpu::kAvx512dq | cpu::kAvx512bw | cpu::kSavesZmm;

struct Row {
    const char* name;
    CpuFeatures features;
    std::vector<std::string_view> chosen; // best first, before the pass every processor runs
};

const Row kRows[] = {
    {"EveryFeature", kAvx3, {"AVX3", "AVX2", "SSE4", "SSSE3"}},
    {"Avx512FWithoutBw", kAvx3 & ~cpu::kAvx512bw, {"AVX2", "SSE4", "SSSE3"}},
    {"Avx512WithoutVl", kAvx3 & ~cpu::kAvx512vl, {"AVX2", "SSE4", "SSSE3"}},
    {"SystemSavesNoZmm", kAvx3 & ~cpu::kSavesZmm, {"AVX2", "SSE4", "SSSE3"}},
    {"SystemSavesNoYmm", kAvx3 & ~cpu::kSavesYmm, {"SSE4", "SSSE3"}},
    {"SystemSavesNoWideRegister", kAvx3 & ~(cpu::kSavesYmm | cpu::kSavesZmm), {"SSE4", "SSSE3"}},
    {"Avx2WithoutFma", kAvx2 & ~cpu::kFma, {"SSE4", "SSSE3"}},
    {"Avx2WithoutBmi2", kAvx2 & ~cpu::kBmi2, {"SSE4", "SSSE3"}},
    {"Sse4WithoutAes", kSse4 & ~cpu::kAes, {"SSSE3"}},
    {"Sse2Only", cpu::kSse2, {}},
    {"Nothing", 0, {}},
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class TargetChoice : public testing::TestWithParam<Row> {};

TEST_P(TargetChoice, RunsOnlyWhatTheProcessorAndSystemAllow) {
    const std::vector<std::string_view> all = FastPathTargetsFor(~CpuFeatures{0});
    if (all.empty() || all.front() != "AVX3") {
        GTEST_SKIP() << "the x86 passes are not compiled in this build";
    }
    std::vector<std::string_view> expected = GetParam().chosen;
    expected.push_back(all.back());
    EXPECT_EQ(FastPathTargetsFor(GetParam().features), expected);
}

INSTANTIATE_TEST_SUITE_P(Features, TargetChoice, testing::ValuesIn(kRows), tests::RowName);

} // namespace
} // namespace drenvik::internal
