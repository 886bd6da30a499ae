// The command line a benchmark program runs with.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace drenvik::bench {

// argv with, unless told otherwise, each benchmark run five times, interleaved at random with the
// others, so that a slow spell of the machine does not fall on one benchmark only; ends in a null.
inline std::vector<char*> WithDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(), [flag](const char* arg) {
            return std::string_view(arg).find(flag) == 0;
        });
    };
    if (!given("--benchmark_repetitions")) {
        args.push_back(repetitions);
    }
    if (!given("--benchmark_enable_random_interleaving")) {
        args.push_back(interleave);
    }
    args.push_back(nullptr);
    return args;
}

} // namespace drenvik::bench
