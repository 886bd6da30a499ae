#include "drenvik/cli.h"
#include "quoted.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace drenvik::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Why a run stopped: its exit status and the line for standard error.
struct Failure {
    int exitCode;
    std::string message;
};

std::string Reason(int error) {
    return std::system_category().message(error);
}

struct FileCloser {
    // Only ever read from, so closing cannot lose anything.
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A named file, or the given stream for "-". Only a file that was opened here gets closed.
class Source {
public:
    Source(std::string_view path, std::FILE* standardInput) {
        if (path == kStandardInput) {
            stream_ = standardInput;
        } else {
            owned_.reset(std::fopen(std::string(path).c_str(), "rb"));
            openError_ = errno;
            stream_ = owned_.get();
        }
    }

    [[nodiscard]] std::FILE* Stream() const { return stream_; }
    [[nodiscard]] int OpenError() const { return openError_; }

private:
    FileHandle owned_;
    std::FILE* stream_ = nullptr;
    int openError_ = 0;
};

std::string Describe(std::string_view what, std::string_view path) {
    if (path == kStandardInput) {
        return "standard input";
    }
    return std::string(what) + Quoted(path);
}

bool Write(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

std::optional<Failure> Flush(std::FILE* out) {
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        return Failure{kExitFailure, "cannot write standard output: " + Reason(errno)};
    }
    return std::nullopt;
}

std::optional<Failure> WriteAll(std::FILE* out, std::string_view text) {
    if (!Write(out, text)) {
        return Failure{kExitFailure, "cannot write standard output: " + Reason(errno)};
    }
    return Flush(out);
}

struct Key {
    std::string text;
    std::optional<Failure> failure;
};

Key ReadKey(std::string_view path, std::FILE* standardInput) {
    const std::string name = Describe("key file ", path);
    Source source(path, standardInput);
    if (source.Stream() == nullptr) {
        return {{},
                Failure{kExitFailure, "cannot open " + name + ": " + Reason(source.OpenError())}};
    }
    LineReader reader(source.Stream());
    const std::optional<std::string_view> line = reader.Next();
    if (reader.Error() != 0) {
        return {{}, Failure{kExitFailure, "cannot read " + name + ": " + Reason(reader.Error())}};
    }
    // An empty Key makes the window's buttons do nothing, so there is nothing sensible to print.
    if (!line || line->empty()) {
        return {{}, Failure{kExitUsage, "the key is empty"}};
    }
    return {TextFromUtf8(*line), std::nullopt};
}

std::optional<Failure> Transform(const Options& options, const Streams& streams) {
    const Key key = ReadKey(options.keyFile, streams.in);
    if (key.failure) {
        return key.failure;
    }

    const std::string name = Describe("", options.input);
    Source source(options.input, streams.in);
    if (source.Stream() == nullptr) {
        return Failure{kExitFailure, "cannot open " + name + ": " + Reason(source.OpenError())};
    }
    LineReader reader(source.Stream());
    while (const std::optional<std::string_view> line = reader.Next()) {
        const std::string result = HandleLine(options.direction, *line, key.text);
        if (!Write(streams.out, result) || !Write(streams.out, "\n")) {
            return Failure{kExitFailure, "cannot write standard output: " + Reason(errno)};
        }
    }
    if (reader.Error() != 0) {
        // The lines before the failure were handled: they still go out, whole.
        static_cast<void>(std::fflush(streams.out));
        return Failure{kExitFailure, "cannot read " + name + ": " + Reason(reader.Error())};
    }
    return Flush(streams.out);
}

void Report(std::FILE* err, std::string_view message) {
    const std::string line = "drenvik-cli: " + std::string(message) + "\n";
    Write(err, line);
}

constexpr std::string_view kUsage = "Usage: drenvik-cli encrypt --key-file KEYFILE [INPUT]\n"
                                    "  or:  drenvik-cli decrypt --key-file KEYFILE [INPUT]\n"
                                    "  or:  drenvik-cli --help | --version\n";

} // namespace

int Run(std::span<const std::string_view> args, const Streams& streams) {
    const Request request = ParseArguments(args);

    if (const auto* usage = std::get_if<UsageError>(&request)) {
        Report(streams.err, usage->message);
        Write(streams.err, kUsage);
        return kExitUsage;
    }

    std::optional<Failure> failure;
    if (std::holds_alternative<ShowHelp>(request)) {
        failure = WriteAll(streams.out, HelpText());
    } else if (std::holds_alternative<ShowVersion>(request)) {
        failure = WriteAll(streams.out, VersionText());
    } else {
        failure = Transform(std::get<Options>(request), streams);
    }

    if (failure) {
        Report(streams.err, failure->message);
        return failure->exitCode;
    }
    return kExitSuccess;
}

int Main(int argc, char** argv) {
    const std::span<char*> all(argv, static_cast<std::size_t>(argc));
    const std::vector<std::string_view> args(all.begin() + (argc > 0 ? 1 : 0), all.end());
    return Run(args, {stdin, stdout, stderr});
}

} // namespace drenvik::cli
