// drenvik-cli as a whole program on one long line, beside a reference program built in the same
// run (cli_reference.cpp: read the two lines, call EncryptText, write the result), so that what
// the companion adds around the core is what gets measured:
//   peak resident memory on one 50 MB letters-only line with a key as long, over the line's size
//                                                                                  <= 3.5
//   wall time on one 64 MB letters-only line, drenvik-cli / reference (medians)   <= 1.15
//   wall time of --show-work and of --check on 10,000 empty lines with a 2.5 MB key, each over
//   the plain mode's on the same input                                           <= 2
//   wall time on that 64 MB line with its 64 MB key, drenvik-cli / tr a-z A-Z on the line
//                                                                                  <= 2.5
//   peak resident memory there, over 1.2 times the key's size plus 16 MiB         <= 1.00
//   wall time on 200 MB of short lines, drenvik-cli / DRENVIK_CLI_BASELINE (another build, an
//   older one say; the figure is left out without it)                             <= 1.00
// The two programs run in turn, the order swapped each round, on inputs in the page cache and
// with the output going to /dev/null. CPU time (user + system) is printed too: on a loaded
// machine it is the steadier figure.
//
// DRENVIK_CLI_PROGRAM names another drenvik-cli to measure (an older build, say).
// A line is written as it is enciphered, a piece at a time, so the key is what stays in memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ; // NOLINT(readability-redundant-declaration): posix_spawn needs it

namespace {

struct Sample {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs argv with standard input from `input` and the output thrown away.
Sample RunOnce(const std::vector<std::string>& args, const std::string& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> strings = args;
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& arg : strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", argv[0], status);
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(),
            Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

// A file of the bench's, opened to be written from its start; the bench cannot go on without it.
std::FILE* CreateOrExit(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return file;
}

// A line of random capitals and "\n", written in pieces so this process stays small: a child's
// peak memory counts its parent's at the moment it was started.
void WriteLetters(const std::filesystem::path& path, std::size_t size, std::uint32_t seed) {
    std::FILE* file = CreateOrExit(path);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string piece(1 << 16, 'A');
    for (std::size_t done = 0; done < size; done += piece.size()) {
        for (char& ch : piece) {
            ch = static_cast<char>('A' + letter(rng));
        }
        std::fwrite(piece.data(), 1, std::min(piece.size(), size - done), file);
    }
    std::fputc('\n', file);
    std::fclose(file);
}

// Lines of a few lowercase words, as typed messages are, to about `size` bytes in all.
void WriteShortLines(const std::filesystem::path& path, std::size_t size, std::uint32_t seed) {
    std::FILE* file = CreateOrExit(path);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::uniform_int_distribution<int> lineWords(3, 12);
    std::string line;
    for (std::size_t done = 0; done < size; done += line.size()) {
        line.clear();
        for (int w = lineWords(rng); w > 0; --w) {
            for (int n = wordLength(rng); n > 0; --n) {
                line += static_cast<char>('a' + letter(rng));
            }
            line += w > 1 ? ' ' : '\n';
        }
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Verdict(const char* label, double value, const char* comparison, double target, bool ok) {
    std::printf("%-55s %6.2f  %s %.2f %s\n", label, value, comparison, target,
                ok ? "ok" : "MISSED");
}

} // namespace

int main() {
    const char* other = std::getenv("DRENVIK_CLI_PROGRAM");
    const std::string program = other != nullptr ? other : DRENVIK_CLI_PATH;
    const std::string reference = DRENVIK_CLI_REFERENCE_PATH;

    std::string pattern =
        (std::filesystem::temp_directory_path() / "drenvik-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    constexpr std::size_t kMemoryLine = 50'000'000;
    constexpr std::size_t kTimeLine = 64'000'000;
    WriteLetters(dir / "key50", kMemoryLine, 1);
    WriteLetters(dir / "line50", kMemoryLine, 2);
    WriteLetters(dir / "key64", kTimeLine, 3);
    WriteLetters(dir / "line64", kTimeLine, 4);

    const auto programArgs = [&](const char* key) {
        return std::vector<std::string>{program, "encrypt", "--key-file", (dir / key).string()};
    };
    const auto referenceArgs = [&](const char* key) {
        return std::vector<std::string>{reference, (dir / key).string()};
    };
    const std::string tr = "/usr/bin/tr";
    const std::vector<std::string> trArgs{tr, "a-z", "A-Z"};

    constexpr int kMemoryRuns = 3;
    std::vector<double> programPeak;
    std::vector<double> referencePeak;
    for (int i = 0; i < kMemoryRuns; ++i) {
        const std::string line = (dir / "line50").string();
        programPeak.push_back(static_cast<double>(RunOnce(programArgs("key50"), line).peakKiB));
        referencePeak.push_back(static_cast<double>(RunOnce(referenceArgs("key50"), line).peakKiB));
    }

    constexpr int kRounds = 15;
    const std::string line = (dir / "line64").string();
    RunOnce(programArgs("key64"), line); // both inputs into the page cache
    std::vector<double> programWall;
    std::vector<double> referenceWall;
    std::vector<double> programCpu;
    std::vector<double> referenceCpu;
    std::vector<double> programPeak64;
    std::vector<double> trWall;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0: {
                const Sample s = RunOnce(programArgs("key64"), line);
                programWall.push_back(s.wallSeconds);
                programCpu.push_back(s.cpuSeconds);
                programPeak64.push_back(static_cast<double>(s.peakKiB));
                break;
            }
            case 1: {
                const Sample s = RunOnce(referenceArgs("key64"), line);
                referenceWall.push_back(s.wallSeconds);
                referenceCpu.push_back(s.cpuSeconds);
                break;
            }
            default:
                trWall.push_back(RunOnce(trArgs, line).wallSeconds);
                break;
            }
        }
    }

    // Many short lines: what streaming must not slow down.
    constexpr std::size_t kShortLines = 200'000'000;
    WriteShortLines(dir / "short", kShortLines, 6);
    WriteLetters(dir / "key1k", 1000, 7);
    const char* baseline = std::getenv("DRENVIK_CLI_BASELINE");
    const std::string shortLines = (dir / "short").string();
    const auto shortArgs = [&](const std::string& which) {
        return std::vector<std::string>{which, "encrypt", "--key-file", (dir / "key1k").string(),
                                        "--quiet"};
    };
    std::vector<double> shortWall;
    std::vector<double> baselineWall;
    constexpr int kShortRounds = 5;
    for (int round = 0; round < kShortRounds; ++round) {
        shortWall.push_back(RunOnce(shortArgs(program), shortLines).wallSeconds);
        if (baseline != nullptr) {
            baselineWall.push_back(RunOnce(shortArgs(baseline), shortLines).wallSeconds);
        }
    }

    // Each mode on many empty lines with a long key: the line's cost, not the key's.
    constexpr std::size_t kEmptyLines = 10'000;
    WriteLetters(dir / "key2m", 2'500'000, 5);
    {
        std::FILE* lines = std::fopen((dir / "empty").c_str(), "we");
        for (std::size_t i = 0; i < kEmptyLines; ++i) {
            std::fputc('\n', lines);
        }
        std::fclose(lines);
    }
    std::filesystem::copy_file(dir / "empty", dir / "hand");
    const std::string key2m = (dir / "key2m").string();
    const std::string empty = (dir / "empty").string();
    const std::vector<std::vector<std::string>> modes{
        {program, "encrypt", "--key-file", key2m},
        {program, "encrypt", "--key-file", key2m, "--show-work"},
        {program, "encrypt", "--key-file", key2m, "--check", (dir / "hand").string()}};
    std::vector<std::vector<double>> modeWall(modes.size());
    constexpr int kModeRounds = 7;
    for (int round = 0; round < kModeRounds; ++round) {
        for (std::size_t m = 0; m < modes.size(); ++m) {
            modeWall[m].push_back(RunOnce(modes[m], empty).wallSeconds);
        }
    }
    std::filesystem::remove_all(dir);

    const double line50 = static_cast<double>(kMemoryLine);
    const double peakRatio = Median(programPeak) * 1024 / line50;
    const double referenceRatio = Median(referencePeak) * 1024 / line50;
    std::printf("drenvik-cli on one line (%d rounds, medians)\n", kRounds);
    std::printf("  peak memory on 50 MB: drenvik-cli %.1f MB, reference %.1f MB\n",
                Median(programPeak) * 1024 / 1e6, Median(referencePeak) * 1024 / 1e6);
    std::printf(
        "  64 MB: drenvik-cli %.1f ms wall %.1f ms CPU, reference %.1f ms wall %.1f ms CPU\n",
        Median(programWall) * 1e3, Median(programCpu) * 1e3, Median(referenceWall) * 1e3,
        Median(referenceCpu) * 1e3);
    std::printf("\nRatio                                                    value  target\n");
    Verdict("peak memory / line size, 50 MB line", peakRatio, "<=", 3.5, peakRatio <= 3.5);
    std::printf("%-55s %6.2f\n", "  the same for the reference", referenceRatio);
    const double wallRatio = Median(programWall) / Median(referenceWall);
    const double cpuRatio = Median(programCpu) / Median(referenceCpu);
    Verdict("wall time drenvik-cli / reference, 64 MB line", wallRatio, "<=", 1.15,
            wallRatio <= 1.15);
    std::printf("%-55s %6.2f\n", "  CPU time drenvik-cli / reference", cpuRatio);
    const double plain = Median(modeWall[0]);
    std::printf("  10,000 empty lines, 2.5 MB key: plain %.1f ms, --show-work %.1f ms, --check "
                "%.1f ms\n",
                plain * 1e3, Median(modeWall[1]) * 1e3, Median(modeWall[2]) * 1e3);
    const double showWork = Median(modeWall[1]) / plain;
    const double check = Median(modeWall[2]) / plain;
    Verdict("wall time --show-work / plain, empty lines, long key", showWork, "<=", 2.0,
            showWork <= 2.0);
    Verdict("wall time --check / plain, empty lines, long key", check, "<=", 2.0, check <= 2.0);

    std::printf("  64 MB line, 64 MB key: drenvik-cli %.1f ms, tr a-z A-Z %.1f ms, peak %.1f MB\n",
                Median(programWall) * 1e3, Median(trWall) * 1e3,
                Median(programPeak64) * 1024 / 1e6);
    const double trRatio = Median(programWall) / Median(trWall);
    Verdict("wall time drenvik-cli / tr a-z A-Z, 64 MB line and key", trRatio, "<=", 2.5,
            trRatio <= 2.5);
    const double key64 = static_cast<double>(kTimeLine);
    const double allowed = 1.2 * key64 + 16.0 * 1024 * 1024;
    const double peak64 = Median(programPeak64) * 1024;
    Verdict("peak memory / (1.2 x key + 16 MiB), 64 MB line and key", peak64 / allowed, "<=", 1.0,
            peak64 <= allowed);
    std::printf("%-55s %6.2f\n", "  peak memory / key size", peak64 / key64);
    if (baseline != nullptr) {
        std::printf("  200 MB of short lines: drenvik-cli %.1f ms, %s %.1f ms\n",
                    Median(shortWall) * 1e3, baseline, Median(baselineWall) * 1e3);
        const double shortRatio = Median(shortWall) / Median(baselineWall);
        Verdict("wall time drenvik-cli / baseline, 200 MB of short lines", shortRatio, "<=", 1.0,
                shortRatio <= 1.0);
    } else {
        std::printf("  200 MB of short lines: drenvik-cli %.1f ms (DRENVIK_CLI_BASELINE names a "
                    "build to compare with)\n",
                    Median(shortWall) * 1e3);
    }
    return 0;
}
