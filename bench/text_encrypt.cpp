// EncryptText on the text of one file with the key of another, many times over: the yardstick
// for a face that is timed from outside C++ (the page's Encrypt, bench/web.mjs). Prints the
// median time of one call in microseconds, the result's allocation included, as callers see it.
//   drenvik_text_encrypt MESSAGEFILE KEYFILE [RUNS, default 41]
#include "drenvik/cipher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
    std::vector<double> times;
    std::size_t letters = 0;
    // The first call warms the caches and the allocator; it is not counted.
    for (int i = 0; i <= runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string result = drenvik::EncryptText(*message, *key);
        const auto end = std::chrono::steady_clock::now();
        letters += result.size();
        if (i > 0) {
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    std::printf("%.3f\n", times[static_cast<std::size_t>(runs / 2)]);
    // The results' sizes, so that no call can be left out.
    return letters == 0 ? 1 : 0;
}
