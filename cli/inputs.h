// The files a run reads, opened by name or taken from standard input, and the rule that one file
// plays one role.
#pragma once

#include "arguments.h"
#include "lines.h"
#include "platform.h"
#include "text.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace drenvik::cli {

// Why a run stopped: its exit status and the line for standard error.
struct Failure {
    int exitCode;
    std::string message;
    // The stop that cut the run short, or 0: after the message it ends the program as it does.
    int stop = 0;
};

// The text for errno.
std::string Reason(int error);

// Standard output could not be written.
Failure WriteFailure(int error);

// Before anything is opened: a standard stream that was closed gets a stand-in that refuses to
// be used, so that no file opened later takes its number, and using it is an error as it would
// have been.
void ReserveStandardStreams();

// A file the program reads lines from, named on the command line: a file opened here, or
// standard input for "-". What it reads goes through a LineReader, with the same line ends, byte
// order mark and limit for every such file.
class NamedInput {
public:
    // role comes before the quoted name in messages ("key file "), or is empty.
    NamedInput(std::string_view path, std::string_view role, int standardInput);
    ~NamedInput();
    NamedInput(const NamedInput&) = delete;
    NamedInput& operator=(const NamedInput&) = delete;
    NamedInput(NamedInput&&) = delete;
    NamedInput& operator=(NamedInput&&) = delete;

    std::optional<Failure> Open();
    [[nodiscard]] int Fd() const { return fd_; }
    // What it is: before Open, the named file as the system finds it without opening it.
    [[nodiscard]] std::optional<FileId> Id() const;
    [[nodiscard]] bool IsStandardInput() const { return owned_ < 0 && fd_ >= 0; }
    // As messages name it: "key file 'k'", "'notes.txt'" or "standard input".
    [[nodiscard]] const std::string& Name() const { return name_; }
    // As a refusal to give one file two roles names it, the input's role too: "input 'm.txt'".
    [[nodiscard]] const std::string& RoleName() const { return roleName_; }

    // Why the reader stopped short of the end, with this file's name: a read error, a line over
    // the limit, or memory running out. Kept to one wording, so each file reads the same.
    [[nodiscard]] Failure ReadFailure(const LineReader& reader, std::size_t maxLine) const;

private:
    std::string path_;
    std::string name_;
    std::string roleName_;
    int standardInput_;
    int fd_ = -1;
    int owned_ = -1;
};

std::optional<FileId> IdOf(int fd);

// The same file: the same inode on the same file system (inode numbers repeat across them).
bool SameFile(const FileId& one, const FileId& other);

// One file in two roles goes wrong quietly: the key read as a message and sent along, messages
// swallowed as keystream, output read back as input for ever (a regular file, a FIFO, a socket).
// So the inputs, once open, must be distinct files, and standard output none of them. A device
// such as /dev/null gives back nothing of what it is given, so it may play any number of roles,
// and what is written to a terminal never comes back as its input.
std::optional<Failure> CheckRoles(std::span<const NamedInput* const> inputs, int standardOutput);

// Opens every file of a run, in order, and holds them to the one-role rule, also before opening
// any: a FIFO in two roles would wait for a writer that may never come, or have gone.
std::optional<Failure> OpenInputs(std::span<NamedInput* const> files, int standardOutput);

// The key, the first line of its file: asked for with "Key: " and not shown when typed at a
// terminal (promptFd is where the prompt goes), read a piece at a time so that a long key is held
// once, its bytes kept for the modes that show them. With lookFurther, whether the file holds
// more than that line, for the warning.
struct KeyRead {
    Key key;
    bool moreLines = false;
};
std::variant<KeyRead, Failure> ReadKey(const NamedInput& file, const Options& options, int promptFd,
                                       bool lookFurther);

} // namespace drenvik::cli
