/*
 * Gives command-line tests a temporary directory of their own and runs the program on files in it.
 * MakeDirectory must succeed first, since Write, Resolve and Run build their paths on the shared
 * dir_. Run turns each '@' in the arguments into that directory before it calls RunProgram, and
 * TearDownTestSuite deletes the directory.
 */
#include "child.h"

#include <algorithm>
#include <fstream>
#include <random>

namespace drenvik::clitest {

bool HasCountBetween(std::string_view text, std::string_view before, std::string_view after) {
    // The size test rejects an empty count and also an overlap: "aaa" both starts and ends with
    // "aa", but 3 <= 4, so the length given to substr below cannot wrap.
    if (!text.starts_with(before) || !text.ends_with(after) ||
        text.size() <= before.size() + after.size()) {
        return false;
    }
    const std::string_view count =
        text.substr(before.size(), text.size() - before.size() - after.size());
    return std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ProgramFixture::MakeDirectory(const std::string& prefix) {
    // Forward slashes on Windows too, which it takes as well, so that a name in a message is
    // quoted without doubled backslashes.
    const std::filesystem::path temp = std::filesystem::temp_directory_path().generic_string();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = temp / (prefix + std::to_string(random()));
        // False means the name is already taken, so dir_ only ever names a directory made here,
        // which TearDownTestSuite can delete whole.
        if (std::filesystem::create_directory(dir)) {
            dir_ = dir;
            return;
        }
    }
    FAIL() << "no fresh directory under " << temp;
}

void ProgramFixture::TearDownTestSuite() {
    if (!dir_.empty()) {
        std::filesystem::remove_all(dir_);
    }
}

void ProgramFixture::Write(const std::string& name, const std::string& content) {
    // As UTF-8 on Windows too, whose narrow names are in the ANSI code page.
    std::ofstream(dir_ / std::u8string(name.begin(), name.end()), std::ios::binary) << content;
}

std::string ProgramFixture::Resolve(const std::string& text) {
    std::string resolved;
    for (const char c : text) {
        if (c == '@') {
            // Joining an empty name adds the trailing slash, so "@in" becomes the directory, "/"
            // and "in".
            resolved += (dir_ / "").generic_string();
        } else {
            resolved += c;
        }
    }
    return resolved;
}

std::vector<std::string> ProgramFixture::Resolved(std::vector<std::string> args) {
    for (std::string& arg : args) {
        arg = Resolve(arg);
    }
    return args;
}

Outcome ProgramFixture::Run(const std::vector<std::string>& args, const std::string& input,
                            Launch launch) {
    // Declared outside the if because launch points into it until RunProgram returns.
    std::string stdoutPath;
    if (launch.stdoutPath != nullptr) {
        stdoutPath = Resolve(launch.stdoutPath);
        launch.stdoutPath = stdoutPath.c_str();
    }
    return RunProgram(Resolved(args), input, launch);
}

} // namespace drenvik::clitest
