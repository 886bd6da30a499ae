#include "inputs.h"

#include "quoted.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace drenvik::cli {
namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    bool regular;
};

bool Same(const FileId& one, const FileId& other) {
    return one.device == other.device && one.inode == other.inode;
}

std::optional<FileId> IdOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino, S_ISREG(info.st_mode)};
}

Failure SameFile(std::string_view one, std::string_view other) {
    return {kExitUsage, std::string(one) + " and " + std::string(other) + " are the same file"};
}

} // namespace

std::string Reason(int error) {
    return std::system_category().message(error);
}

NamedInput::NamedInput(std::string_view path, std::string_view role, int standardInput)
    : path_(path), standardInput_(standardInput) {
    name_ = path == kStandardInput ? "standard input" : std::string(role) + Quoted(path);
}

NamedInput::~NamedInput() {
    if (owned_ >= 0) {
        close(owned_); // only ever read from, so closing cannot lose anything
    }
}

std::optional<Failure> NamedInput::Open() {
    if (path_ == kStandardInput) {
        fd_ = standardInput_;
        return std::nullopt;
    }
    owned_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
    default:
        return {kExitFailure, "cannot read " + name_ + ": " + Reason(reader.Error())};
    }
}

std::optional<Failure> CheckRoles(std::span<const NamedInput* const> inputs, int standardOutput) {
    std::vector<std::optional<FileId>> ids;
    for (const NamedInput* input : inputs) {
        ids.push_back(IdOf(input->Fd()));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (std::size_t j = i + 1; j < inputs.size(); ++j) {
            if (ids[i] && ids[j] && Same(*ids[i], *ids[j])) {
                return SameFile(inputs[i]->Name(), inputs[j]->Name());
            }
        }
    }
    const std::optional<FileId> out = IdOf(standardOutput);
    if (out && out->regular) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (ids[i] && Same(*ids[i], *out)) {
                return SameFile("standard output", inputs[i]->Name());
            }
        }
    }
    return std::nullopt;
}

} // namespace drenvik::cli
