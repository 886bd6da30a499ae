/*
 * Opens the files a run reads, names them in messages and refuses a file that plays two roles. An
 * input is constructed, opened, and then compared by the identity of its descriptor, so the role
 * check comes after Open. A failure is returned as an exit status with its message, not thrown.
 */
#include "inputs.h"

#include "arguments.h"
#include "drenvik/cli.h"
#include "drenvik/quoted.h"

#include <cerrno>
#include <vector>

namespace drenvik::cli {
namespace {

Failure TwoRoles(std::string_view one, std::string_view other) {
    return {kExitUsage, std::string(one) + " and " + std::string(other) + " are the same file"};
}

} // namespace

std::string Reason(int error) {
    return platform::ErrorText(error);
}

void ReserveStandardStreams() {
    platform::StartUp();
}

NamedInput::NamedInput(std::string_view path, std::string_view role, int standardInput)
    : path_(path), standardInput_(standardInput) {
    name_ = path == kStandardInput ? "standard input" : std::string(role) + Quoted(path);
    // Only the input has an empty role, so it gets the word "input" here: its name is "'m.txt'"
    // and its role name "input 'm.txt'".
    roleName_ = path == kStandardInput || !role.empty() ? name_ : "input " + name_;
}

NamedInput::~NamedInput() {
    if (owned_ >= 0) {
        platform::Close(owned_); // only ever read from, so closing cannot lose anything
    }
}

std::optional<Failure> NamedInput::Open() {
    if (path_ == kStandardInput) {
        // owned_ stays -1, so the destructor leaves standard input open for its owner.
        fd_ = standardInput_;
        return std::nullopt;
    }
    owned_ = platform::OpenForReading(path_);
    if (owned_ < 0) {
        return Failure{kExitFailure, "cannot open " + name_ + ": " + Reason(errno)};
    }
    fd_ = owned_;
    return std::nullopt;
}

Failure NamedInput::ReadFailure(const LineReader& reader, std::size_t maxLine) const {
    const std::string line = "line " + std::to_string(reader.LineNumber()) + " of " + name_;
    switch (reader.Status()) {
    case LineReader::State::TooLong:
        return {kExitFailure, line + " is longer than " + DescribeSize(maxLine)};
    case LineReader::State::OutOfMemory:
        return {kExitFailure, "out of memory while reading " + line};
    // Must be reached only after a read error, as it takes the reason from the reader.
    default:
        return {kExitFailure, "cannot read " + name_ + ": " + Reason(reader.Error())};
    }
}

std::optional<FileId> IdOf(int fd) {
    return platform::IdOf(fd);
}

bool SameFile(const FileId& one, const FileId& other) {
    return one.device == other.device && one.inode == other.inode;
}

std::optional<Failure> CheckRoles(std::span<const NamedInput* const> inputs, int standardOutput) {
    const auto inTwoRoles = [](const std::optional<FileId>& one,
                               const std::optional<FileId>& other) {
        // A descriptor that could not be identified matches nothing. Testing the kind of one side
        // is enough, since the identities must be equal too.
        return one && other && one->kind != FileId::Kind::Device && SameFile(*one, *other);
    };
    std::vector<std::optional<FileId>> ids;
    for (const NamedInput* input : inputs) {
        ids.push_back(IdOf(input->Fd()));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (std::size_t j = i + 1; j < inputs.size(); ++j) {
            if (inTwoRoles(ids[i], ids[j])) {
                return TwoRoles(inputs[i]->RoleName(), inputs[j]->RoleName());
            }
        }
    }
    const std::optional<FileId> out = IdOf(standardOutput);
    // Input and output are often the same terminal, which is no conflict.
    if (out && out->kind != FileId::Kind::Terminal) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inTwoRoles(ids[i], out)) {
                return TwoRoles("standard output", inputs[i]->RoleName());
            }
        }
    }
    return std::nullopt;
}

} // namespace drenvik::cli
