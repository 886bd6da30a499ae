// The yardsticks of a face timed from outside C++ (the page's Encrypt, bench/web.mjs), on the
// text of one file with the key of another (ASCII, one UTF-16 unit a byte), many times over:
// what a desktop window's Encrypt does with its two fields, drenvik::window::ButtonResult on their
// UTF-16 texts (the conversions in and out included), and the core's EncryptText alone. Prints
// the median time of one call of each in microseconds, on one line each, the results'
// allocations included, as callers see them.
//   drenvik_text_encrypt MESSAGEFILE KEYFILE [RUNS, default 41]
#include "drenvik/cipher.h"
#include "drenvik/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The median of `runs` timed calls, after one that warms the caches and the allocator.
double MedianMicros(int runs, const std::function<std::size_t()>& call, std::size_t& sink) {
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sink += call();
        const auto end = std::chrono::steady_clock::now();
        if (i > 0) {
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: drenvik_text_encrypt MESSAGEFILE KEYFILE [RUNS]\n", stderr);
        return 2;
    }
    const std::optional<std::string> message = ReadFile(argv[1]);
    const std::optional<std::string> key = ReadFile(argv[2]);
    if (!message || !key) {
        std::perror(message ? argv[2] : argv[1]);
        return 1;
    }
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 41;
    const std::u16string messageField(message->begin(), message->end());
    const std::u16string keyField(key->begin(), key->end());
    // The results' sizes, so that no call can be left out.
    std::size_t letters = 0;
    const double window = MedianMicros(
        runs,
        [&] {
            return drenvik::window::ButtonResult(drenvik::window::Operation::Encrypt, messageField,
                                                 keyField)
                .value_or(u"")
                .size();
        },
        letters);
    const double core = MedianMicros(
        runs, [&] { return drenvik::EncryptText(*message, *key).size(); }, letters);
    std::printf("%.3f\n%.3f\n", window, core);
    return letters == 0 ? 1 : 0;
}
