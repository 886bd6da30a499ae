#include "inputs.h"

#include "arguments.h"
#include "drenvik/cli.h"
#include "drenvik/quoted.h"
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <new>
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

Failure WriteFailure(int error) {
    return {kExitFailure, "cannot write standard output: " + Reason(error)};
}

void ReserveStandardStreams() {
    platform::StartUp();
}

NamedInput::NamedInput(std::string_view path, std::string_view role, int standardInput)
    : path_(path), standardInput_(standardInput) {
    name_ = path == kStandardInput ? "standard input" : std::string(role) + Quoted(path);
    roleName_ = path == kStandardInput || !role.empty() ? name_ : "input " + name_;
}

NamedInput::~NamedInput() {
    if (owned_ >= 0) {
        platform::Close(owned_); // only ever read from, so closing cannot lose anything
    }
}

std::optional<Failure> NamedInput::Open() {
    if (path_ == kStandardInput) {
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

std::optional<FileId> NamedInput::Id() const {
    if (fd_ >= 0) {
        return IdOf(fd_);
    }
    return path_ == kStandardInput ? IdOf(standardInput_) : platform::IdOfPath(path_);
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

std::optional<FileId> IdOf(int fd) {
    return platform::IdOf(fd);
}

bool SameFile(const FileId& one, const FileId& other) {
    return one.device == other.device && one.inode == other.inode;
}

std::optional<Failure> CheckRoles(std::span<const NamedInput* const> inputs, int standardOutput) {
    const auto inTwoRoles = [](const std::optional<FileId>& one,
                               const std::optional<FileId>& other) {
        return one && other && one->kind != FileId::Kind::Device && SameFile(*one, *other);
    };
    std::vector<std::optional<FileId>> ids;
    for (const NamedInput* input : inputs) {
        ids.push_back(input->Id());
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (std::size_t j = i + 1; j < inputs.size(); ++j) {
            if (inTwoRoles(ids[i], ids[j])) {
                return TwoRoles(inputs[i]->RoleName(), inputs[j]->RoleName());
            }
        }
    }
    const std::optional<FileId> out = IdOf(standardOutput);
    if (out && out->kind != FileId::Kind::Terminal) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inTwoRoles(ids[i], out)) {
                return TwoRoles("standard output", inputs[i]->RoleName());
            }
        }
    }
    return std::nullopt;
}

std::optional<Failure> OpenInputs(std::span<NamedInput* const> files, int standardOutput) {
    const std::vector<const NamedInput*> inputs(files.begin(), files.end());
    if (auto failure = CheckRoles(inputs, standardOutput)) {
        return failure;
    }
    for (NamedInput* file : files) {
        if (auto failure = file->Open()) {
            return failure;
        }
    }
    return CheckRoles(inputs, standardOutput);
}

std::variant<KeyRead, Failure> ReadKey(const NamedInput& file, const Options& options, int promptFd,
                                       bool lookFurther) {
    const bool typed = file.IsStandardInput() && IsTerminal(file.Fd());
    std::optional<HiddenTyping> hidden;
    if (typed) {
        hidden.emplace(file.Fd(), promptFd, "Key: ");
    }
    LineReader reader(file.Fd(), options.maxLine);
    KeyPieces pieces(!std::holds_alternative<ResultLines>(options.mode));
    if (const std::optional<FileId> id = platform::IdOf(file.Fd());
        id && id->kind == FileId::Kind::Regular) {
        pieces.Reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(id->size, options.maxLine)));
    }
    bool whole = false;
    bool empty = true;
    try {
        while (const std::optional<LineReader::Piece> piece = reader.NextPiece(options.pieceSize)) {
            pieces.Add(piece->bytes, piece->last);
            empty = empty && pieces.Empty();
            if (piece->last) {
                whole = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // The keystream grows as the key is read, so the reader is not the one to run out.
        return Failure{kExitFailure, "out of memory while reading line 1 of " + file.Name()};
    }
    hidden.reset();
    if (!whole && reader.Status() != LineReader::State::End) {
        return file.ReadFailure(reader, options.maxLine);
    }
    // An empty Key makes the window's buttons do nothing, so there is nothing sensible to print.
    if (!whole || empty) {
        return Failure{kExitUsage, "the key is empty"};
    }
    // A key typed at a terminal ends at Enter; there is nothing after it to look at.
    const bool moreLines = !typed && lookFurther && reader.TextFollows();
    if (reader.Status() == LineReader::State::ReadError) {
        return file.ReadFailure(reader, options.maxLine);
    }
    return KeyRead{pieces.Take(), moreLines};
}

} // namespace drenvik::cli
