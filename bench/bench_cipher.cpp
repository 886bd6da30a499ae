// EncryptText and DecryptText in MB/s of message at 1 KB, 1 MB, 16 MB and 64 MB, on letters-only
// text and on typed-looking text, beside references measured in the same run: std::memcpy of the
// same size, a byte-table loop (out[i] = table[in[i]], the practical limit for a scalar per-byte
// transform) and the core's previous table loop (table_cipher.cpp) at 16 MB. The references write
// into a buffer allocated once; EncryptText and DecryptText allocate their result on every call,
// as callers see them. EncryptPiece writes 1 MiB pieces into the caller's buffer: the target is on
// one buffer of a piece's room used again for every piece, as drenvik-cli's streaming does (it
// writes each piece out before the next); the same pieces written one after another into a
// buffer for the whole text are shown beside it. That buffer (19 MB) is what no streaming caller
// holds: with the text and keystream it makes 51 MB, beyond a last-level cache that keeps much of
// memcpy's 32 MB, so it measures the cache's size more than the encryption.
//
// After the runs it prints the ratios the core is held to, from each benchmark's median rate over
// its repetitions:
//   encryption of letters at 16 MB / memcpy at 16 MB            >= 0.3
//   the same in pieces into the caller's piece buffer / memcpy  >= 0.5
//   encryption of letters at 16 MB / byte table at 16 MB        >= 0.5
//   encryption of typed text at 16 MB / byte table              >= 0.2
//   each of our functions at 16 MB / the previous table loop    >= 1.0
//   each of our functions at 64 MB / the same at 16 MB          >= 0.8 (both beyond the cache)
//
// glibc's malloc hands out a block above 32 MB as fresh pages from the kernel on every call, and
// one below that from memory it kept after the first free; so a 64 MB text would pay for the
// kernel clearing 77 MB of pages on each call and a 16 MB text never would. The benchmark tells
// malloc to keep what is freed, so that both sizes measure the same thing.
#include "defaults.h"
#include "drenvik/cipher.h"
#include "table_cipher.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

enum class Kind { Letters, Typed, Grouped };

std::string Letters(std::mt19937& rng, std::size_t size) {
    std::uniform_int_distribution<int> letter(0, 25);
    std::string text(size, 'A');
    for (char& ch : text) {
        ch = static_cast<char>('A' + letter(rng));
    }
    return text;
}

// Words of two to nine lower-case letters, some capitalised, between single spaces, with a
// comma, full stop or other punctuation after about one word in six, the odd number, and about
// one word in twelve with a character from outside ASCII, as TextFromCodePoints gives it.
std::string Typed(std::mt19937& rng, std::size_t size) {
    static constexpr std::string_view kPunctuation = ",,,...!?;:'-";
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::uniform_int_distribution<int> dice(0, 11);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        const int length = wordLength(rng);
        const bool number = dice(rng) == 0;
        const int foreign = dice(rng) == 0 ? letter(rng) % length : -1;
        for (int i = 0; i < length; ++i) {
            if (number) {
                text += static_cast<char>('0' + letter(rng) % 10);
            } else if (i == foreign) {
                text += drenvik::kForeignCharacter;
            } else {
                const bool capital = i == 0 && dice(rng) < 3;
                text += static_cast<char>((capital ? 'A' : 'a') + letter(rng));
            }
        }
        if (dice(rng) < 2) {
            text += kPunctuation[static_cast<std::size_t>(dice(rng)) % kPunctuation.size()];
        }
        text += ' ';
    }
    text.resize(size);
    return text;
}

struct Input {
    std::string text;
    std::string key; // letters only, as long as the text
};

// Inputs are made once per kind and size: a 16 MB text takes longer to make than to encrypt.
const Input& InputFor(Kind kind, std::size_t size) {
    static std::map<std::pair<Kind, std::size_t>, Input> inputs;
    auto [it, made] = inputs.try_emplace({kind, size});
    if (made) {
        std::mt19937 rng(static_cast<std::uint32_t>(size) * 3 + static_cast<std::uint32_t>(kind));
        Input& input = it->second;
        input.key = Letters(rng, size);
        if (kind == Kind::Typed) {
            input.text = Typed(rng, size);
        } else if (kind == Kind::Letters) {
            input.text = Letters(rng, size);
        } else {
            // Real ciphertext: letters in groups of five, cut to the size.
            input.text = drenvik::EncryptText(Letters(rng, size), input.key);
            input.text.resize(size);
        }
    }
    return it->second;
}

using Operation = std::string (*)(std::string_view, std::string_view);

void Run(benchmark::State& state, Operation operation, Kind kind) {
    const Input& input = InputFor(kind, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        std::string result = operation(input.text, input.key);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_EncryptText(benchmark::State& state, Kind kind) {
    Run(state, drenvik::EncryptText, kind);
}
void BM_DecryptText(benchmark::State& state, Kind kind) {
    Run(state, drenvik::DecryptText, kind);
}
void BM_TableEncryptText(benchmark::State& state, Kind kind) {
    Run(state, drenvik::bench::TableEncryptText, kind);
}
void BM_TableDecryptText(benchmark::State& state, Kind kind) {
    Run(state, drenvik::bench::TableDecryptText, kind);
}

// 1 MiB pieces of letters, each (reused) into the same buffer of one piece's room, as a program
// streaming a line does, or written where the last ended in one buffer for the whole text.
void BM_EncryptPiece(benchmark::State& state, bool reused) {
    const Input& input = InputFor(Kind::Letters, static_cast<std::size_t>(state.range(0)));
    constexpr std::size_t kPiece = 1 << 20;
    const std::string keystream = drenvik::PadKeystream(drenvik::PrepareText(input.key));
    const std::string_view text = input.text;
    std::vector<char> out(reused ? drenvik::EncryptedPieceRoom(kPiece)
                                 : drenvik::EncryptedPieceRoom(text.size()) + text.size() / kPiece +
                                       1);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        drenvik::StreamPosition at;
        std::span<char> rest(out);
        for (std::size_t i = 0; i < text.size(); i += kPiece) {
            const auto written = drenvik::EncryptPiece(text.substr(i, kPiece), keystream, at, rest);
            at = written->next;
            if (!reused) {
                rest = rest.subspan(written->size);
            }
            benchmark::DoNotOptimize(rest.data());
        }
        drenvik::EncryptPiece(drenvik::MessagePadding(at.keystream), keystream, at, rest);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
    const Input& input = InputFor(Kind::Letters, static_cast<std::size_t>(state.range(0)));
    std::vector<char> out(input.text.size());
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        std::memcpy(out.data(), input.text.data(), input.text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ByteTable(benchmark::State& state) {
    const Input& input = InputFor(Kind::Letters, static_cast<std::size_t>(state.range(0)));
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF); // any table will do
    }
    benchmark::DoNotOptimize(table.data()); // not a constant the compiler could fold
    std::vector<unsigned char> out(input.text.size());
    const auto* in = reinterpret_cast<const unsigned char*>(input.text.data());
    const std::size_t size = input.text.size();
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the library's idiom
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = table[in[i]];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t kSmall = 1 << 10;
constexpr std::int64_t kMedium = 1 << 20;
constexpr std::int64_t kLarge = 16 << 20;
constexpr std::int64_t kHuge = 64 << 20;

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(kSmall)->Arg(kMedium)->Arg(kLarge)->Arg(kHuge)->Unit(benchmark::kMicrosecond);
}
void Large(benchmark::internal::Benchmark* b) {
    b->Arg(kLarge)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_ByteTable)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncryptText, letters, Kind::Letters)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncryptText, typed, Kind::Typed)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncryptPiece, whole, false)->Apply(Large);
BENCHMARK_CAPTURE(BM_EncryptPiece, reused, true)->Apply(Large);
BENCHMARK_CAPTURE(BM_DecryptText, letters, Kind::Letters)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DecryptText, typed, Kind::Typed)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DecryptText, grouped, Kind::Grouped)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_TableEncryptText, letters, Kind::Letters)->Apply(Large);
BENCHMARK_CAPTURE(BM_TableEncryptText, typed, Kind::Typed)->Apply(Large);
BENCHMARK_CAPTURE(BM_TableDecryptText, letters, Kind::Letters)->Apply(Large);
BENCHMARK_CAPTURE(BM_TableDecryptText, typed, Kind::Typed)->Apply(Large);
BENCHMARK_CAPTURE(BM_TableDecryptText, grouped, Kind::Grouped)->Apply(Large);

// Keeps every repetition's rate and compares medians: a slow spell of the shared machine moves a
// median less than a mean, and ratios within one interleaved run cancel the rest.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end()) {
                rates_[run.run_name.str()].push_back(rate->second.value);
            }
        }
    }

    void PrintRatios() const {
        std::printf("\nRatio of median rates                                    value  target\n");
        Ratio("EncryptText letters 16M / memcpy 16M", Name("EncryptText/letters", kLarge),
              Name("Memcpy", kLarge), 0.3);
        Ratio("EncryptPiece letters 16M, one piece's buffer reused / memcpy 16M",
              Name("EncryptPiece/reused", kLarge), Name("Memcpy", kLarge), 0.5);
        Ratio("EncryptPiece letters 16M into one buffer / memcpy 16M",
              Name("EncryptPiece/whole", kLarge), Name("Memcpy", kLarge), std::nullopt);
        Ratio("EncryptText letters 16M / byte table 16M", Name("EncryptText/letters", kLarge),
              Name("ByteTable", kLarge), 0.5);
        Ratio("EncryptText typed 16M / byte table 16M", Name("EncryptText/typed", kLarge),
              Name("ByteTable", kLarge), 0.2);
        Ratio("DecryptText letters 16M / memcpy 16M", Name("DecryptText/letters", kLarge),
              Name("Memcpy", kLarge), std::nullopt);
        Ratio("table loop EncryptText letters 16M / memcpy 16M",
              Name("TableEncryptText/letters", kLarge), Name("Memcpy", kLarge), std::nullopt);
        for (const char* name : kFunctions) {
            Ratio(std::string(name) + " 16M / table loop 16M", Name(name, kLarge),
                  Name(std::string("Table") + name, kLarge), 1.0);
        }
        for (const char* name : kFunctions) {
            Ratio(std::string(name) + " 64M / 16M", Name(name, kHuge), Name(name, kLarge), 0.8);
        }
    }

private:
    static constexpr const char* kFunctions[] = {"EncryptText/letters", "EncryptText/typed",
                                                 "DecryptText/letters", "DecryptText/typed",
                                                 "DecryptText/grouped"};

    static std::string Name(std::string_view function, std::int64_t size) {
        return "BM_" + std::string(function) + "/" + std::to_string(size);
    }

    static double Median(std::vector<double> rates) {
        const auto middle = rates.begin() + static_cast<std::ptrdiff_t>(rates.size() / 2);
        std::nth_element(rates.begin(), middle, rates.end());
        if (rates.size() % 2 != 0) {
            return *middle;
        }
        return (*middle + *std::max_element(rates.begin(), middle)) / 2;
    }

    // A figure without a target is shown for comparison only.
    void Ratio(const std::string& label, const std::string& top, const std::string& bottom,
               std::optional<double> target) const {
        const auto a = rates_.find(top);
        const auto b = rates_.find(bottom);
        if (a == rates_.end() || b == rates_.end()) {
            return; // filtered out of this run
        }
        const double ratio = Median(a->second) / Median(b->second);
        if (target) {
            std::printf("%-55s %6.2f  >= %.1f %s\n", label.c_str(), ratio, *target,
                        ratio >= *target ? "ok" : "MISSED");
        } else {
            std::printf("%-55s %6.2f  (for comparison)\n", label.c_str(), ratio);
        }
    }

    std::map<std::string, std::vector<double>> rates_;
};

} // namespace

int main(int argc, char** argv) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    std::vector<char*> args = drenvik::bench::WithDefaults(argc, argv);
    argc = static_cast<int>(args.size() - 1);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
