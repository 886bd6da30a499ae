// Checking a long line worked by hand: the worksheet and the check's whole report, as every face
// makes it, for a 10 MB line, once agreeing and once with 20 slips of every kind scattered over
// it (wrong, left out, extra, swapped, runs with the key one, two and three letters late and
// early and added the other way, a character that is no letter, a number for a letter, a group
// left out, letters written twice, a stretch one off, the padding left out at the end); and a
// 2,000-letter line one off all along against the same line with one slip. The first of each
// pair is the reference, measured in the same run:
//   20 slips / none                  <= 3.0
//   one off all along / one slip     <= 2.0
#include "defaults.h"
#include "drenvik/check.h"
#include "drenvik/cipher.h"
#include "drenvik/slips.h"
#include "drenvik/worksheet.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Not a multiple of five, so that the line ends in padding.
constexpr std::size_t kLetters = 10'000'003;
constexpr std::size_t kSlips = 20;

std::string Letters(std::mt19937& rng, std::size_t size) {
    std::uniform_int_distribution<int> letter(0, 25);
    std::string text(size, 'A');
    for (char& ch : text) {
        ch = static_cast<char>('A' + letter(rng));
    }
    return text;
}

struct Line {
    std::string message;
    std::string key;
    std::string right; // the result without group spaces
    std::string slipped;
};

int Value(char ch) {
    return *drenvik::LetterValue(ch);
}

char Enciphered(char text, char key) {
    return *drenvik::ValueLetter(drenvik::CombineEncrypt(Value(text), Value(key)));
}

// A run of six letters worked with the key `step` positions away, or subtracted with step 0.
void Run(const Line& line, std::string& hand, std::size_t at, int step) {
    for (std::size_t k = at; k < at + 6; ++k) {
        const char key = line.key[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) + step)];
        hand[k] =
            step == 0
                ? *drenvik::ValueLetter(drenvik::CombineDecrypt(Value(line.message[k]), Value(key)))
                : Enciphered(line.message[k], key);
    }
}

const Line& TheLine() {
    static const Line line = [] {
        std::mt19937 rng(17);
        Line made;
        made.message = Letters(rng, kLetters);
        made.key = Letters(rng, kLetters + 8);
        made.right = drenvik::Worksheet::Encrypt(made.message, made.key).Letters();
        std::string hand = made.right;
        // From the end, so that each slip's place is still where it was chosen.
        const std::size_t spacing = kLetters / kSlips;
        const std::size_t padding = made.right.size() - kLetters;
        hand.erase(hand.size() - padding);
        for (std::size_t s = kSlips - 1; s > 0; --s) {
            const std::size_t at = s * spacing + spacing / 2;
            switch (s % 15) {
            case 0:
                hand[at] = hand[at] == 'A' ? 'B' : 'A';
                break;
            case 1:
                hand.erase(at, 1);
                break;
            case 2:
                hand.insert(hand.begin() + static_cast<std::ptrdiff_t>(at), 'Q');
                break;
            case 3:
                std::swap(hand[at], hand[at + 1]);
                break;
            case 4:
                Run(made, hand, at, 1);
                break;
            case 5:
                Run(made, hand, at, -1);
                break;
            case 6:
                Run(made, hand, at, 2);
                break;
            case 7:
                Run(made, hand, at, -2);
                break;
            case 8:
                Run(made, hand, at, 0);
                break;
            case 9:
                hand[at] = '@';
                break;
            case 10:
                hand.replace(at, 1, std::to_string(Value(hand[at]) + 26));
                break;
            case 11:
                hand.erase(at - at % 5, 5);
                break;
            case 12:
                hand.insert(at, hand.substr(at - 5, 5));
                break;
            case 13:
                for (std::size_t k = at; k < at + 6; ++k) {
                    hand[k] = static_cast<char>('A' + (hand[k] - 'A' + 1) % 26);
                }
                break;
            default:
                Run(made, hand, at, 3);
                break;
            }
        }
        made.slipped = std::move(hand);
        return made;
    }();
    return line;
}

// What the check does for one line, short of writing it out: the report every face prints.
void Report(benchmark::State& state, std::string_view message, std::string_view key,
            std::string_view hand) {
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        const drenvik::Worksheet sheet = drenvik::Worksheet::Encrypt(message, key);
        const drenvik::CheckReport report = drenvik::ReportCheck(sheet, hand, "line 1: ");
        benchmark::DoNotOptimize(report.text.data());
    }
    const drenvik::HandCheck found =
        drenvik::CheckHand(drenvik::Worksheet::Encrypt(message, key), hand);
    state.counters["slips"] = static_cast<double>(found.slips ? found.slips->size() : 0);
}

void Check(benchmark::State& state, bool slipped) {
    const Line& line = TheLine();
    Report(state, line.message, line.key, slipped ? line.slipped : line.right);
}

// A line of 2,000 letters, and the same with one wrong letter or with every letter one off.
struct ShortLine {
    std::string message;
    std::string key;
    std::string oneSlip;
    std::string oneOff;
};

const ShortLine& TheShortLine() {
    static const ShortLine line = [] {
        std::mt19937 rng(29);
        ShortLine made;
        made.message = Letters(rng, 2000);
        made.key = Letters(rng, 2000);
        const std::string right = drenvik::Worksheet::Encrypt(made.message, made.key).Letters();
        made.oneSlip = right;
        made.oneSlip[1000] = made.oneSlip[1000] == 'A' ? 'B' : 'A';
        made.oneOff = right;
        for (char& ch : made.oneOff) {
            ch = static_cast<char>('A' + (ch - 'A' + 25) % 26);
        }
        return made;
    }();
    return line;
}

void CheckShort(benchmark::State& state, bool oneOff) {
    const ShortLine& line = TheShortLine();
    Report(state, line.message, line.key, oneOff ? line.oneOff : line.oneSlip);
}

void BM_ShortOneSlip(benchmark::State& state) {
    CheckShort(state, false);
}
void BM_ShortOneOff(benchmark::State& state) {
    CheckShort(state, true);
}

BENCHMARK(BM_ShortOneSlip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShortOneOff)->Unit(benchmark::kMicrosecond);

void BM_CheckAgrees(benchmark::State& state) {
    Check(state, false);
}
void BM_CheckSlips(benchmark::State& state) {
    Check(state, true);
}

BENCHMARK(BM_CheckAgrees)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSlips)->Unit(benchmark::kMillisecond);

// Keeps every repetition's time and compares medians, as the cipher's benchmark does.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times_[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    void PrintRatio() const {
        std::printf("\nRatio of median times                                    value  target\n");
        PrintRatio("check 10M, 20 slips / agreeing", "BM_CheckSlips", "BM_CheckAgrees", 3.0);
        PrintRatio("check 2,000, one off all along / one slip", "BM_ShortOneOff", "BM_ShortOneSlip",
                   2.0);
    }

private:
    void PrintRatio(const char* name, const std::string& measured, const std::string& reference,
                    double target) const {
        const auto slow = times_.find(measured);
        const auto fast = times_.find(reference);
        if (slow == times_.end() || fast == times_.end()) {
            return;
        }
        const double ratio = Median(slow->second) / Median(fast->second);
        std::printf("%-55s %6.2f  <= %.1f %s\n", name, ratio, target,
                    ratio <= target ? "ok" : "MISSED");
    }

    static double Median(std::vector<double> times) {
        const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        return *middle;
    }

    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = drenvik::bench::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size() - 1);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    TheLine();
    TheShortLine();
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
