// The Windows twin of child.cpp: the program started with CreateProcessW on three pipes, its
// command line quoted as the C library splits it again.
#include "child.h"

#include <array>
#include <string_view>
#include <utility>
#include <windows.h>

namespace drenvik::clitest {
namespace {

std::wstring Wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Quoted so that the child's CommandLineToArgvW gives back exactly `arg`: backslashes are
// literal except before a quote, where they and the quote are escaped.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// The program beside the test's own tree, found from the test's path.
std::wstring ProgramPath() {
    std::array<wchar_t, 32768> self{};
    const DWORD size = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    std::wstring path(self.data(), size);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + Wide(DRENVIK_CLI_RELATIVE_PATH);
}

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    [[nodiscard]] HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, nullptr); }
    void Close() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }

private:
    HANDLE handle_ = nullptr;
};

// A pipe whose end `inherited` (0 the reading one, 1 the writing one) the child gets.
std::array<Handle, 2> MakePipe(int inherited) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (CreatePipe(&read, &write, &inherit, 0) == 0) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return {};
    }
    SetHandleInformation(inherited == 0 ? write : read, HANDLE_FLAG_INHERIT, 0);
    return {Handle(read), Handle(write)};
}

struct Collected {
    HANDLE from;
    std::string* into;
};

DWORD WINAPI Collect(void* param) {
    auto* collected = static_cast<Collected*>(param);
    std::array<char, 65536> buffer{};
    DWORD got = 0;
    while (ReadFile(collected->from, buffer.data(), buffer.size(), &got, nullptr) != 0 && got > 0) {
        collected->into->append(buffer.data(), got);
    }
    return 0;
}

struct Fed {
    HANDLE to;
    const std::string* input;
};

DWORD WINAPI Feed(void* param) {
    auto* fed = static_cast<Fed*>(param);
    std::size_t written = 0;
    while (written < fed->input->size()) {
        DWORD n = 0;
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(fed->input->size() - written, 1 << 20));
        // A program that has stopped reading makes this fail, which ends the feeding.
        if (WriteFile(fed->to, fed->input->data() + written, chunk, &n, nullptr) == 0) {
            break;
        }
        written += n;
    }
    CloseHandle(fed->to); // the end of the input
    return 0;
}

} // namespace

Outcome RunProgram(const std::vector<std::string>& args, const std::string& input,
                   const Launch& launch) {
    Outcome outcome;
    if (launch.addressSpace != 0 || launch.stdoutReadWrite || launch.socketForInAndOut) {
        ADD_FAILURE() << "a launch that only POSIX offers";
        return outcome;
    }
    std::array<Handle, 2> in = MakePipe(0);
    std::array<Handle, 2> out = MakePipe(1);
    std::array<Handle, 2> err = MakePipe(1);
    Handle file;
    if (launch.stdoutPath != nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        file = Handle(CreateFileW(Wide(launch.stdoutPath).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                  OPEN_ALWAYS, 0, nullptr));
        if (file.Get() == nullptr) {
            ADD_FAILURE() << "CreateFileW " << launch.stdoutPath << ": " << GetLastError();
            return outcome;
        }
        out[1].Close();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    std::array<HANDLE, 3> streams{in[0].Get(), file.Get() != nullptr ? file.Get() : out[1].Get(),
                                  err[1].Get()};
    if (launch.errorToOutput) {
        streams[2] = streams[1];
    }
    // A closed stream is an invalid handle: for a null one Wine puts in the streams it was
    // started with.
    for (const int fd : launch.closed) {
        streams.at(static_cast<std::size_t>(fd)) = INVALID_HANDLE_VALUE;
    }
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];

    const std::wstring program = ProgramPath();
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    PROCESS_INFORMATION process{};
    // No console, as a run on pipes has no terminal on POSIX; a process group of its own, as a
    // shell's job has.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process) == 0) {
        ADD_FAILURE() << "CreateProcessW: " << GetLastError();
        return outcome;
    }
    Handle child(process.hProcess);
    CloseHandle(process.hThread);
    in[0].Close();
    out[1].Close();
    err[1].Close();
    file.Close();
    if (launch.closeOutput) {
        out[0].Close();
    }

    Fed fed{in[1].Release(), &input};
    Handle feeder(CreateThread(nullptr, 0, Feed, &fed, 0, nullptr));
    Collected errors{err[0].Get(), &outcome.err};
    Handle collector(CreateThread(nullptr, 0, Collect, &errors, 0, nullptr));

    std::array<char, 65536> buffer{};
    DWORD got = 0;
    while (out[0].Get() != nullptr &&
           ReadFile(out[0].Get(), buffer.data(), buffer.size(), &got, nullptr) != 0 && got > 0) {
        outcome.out.append(buffer.data(), got);
        if (launch.onOutput) {
            launch.onOutput(static_cast<pid_t>(process.dwProcessId), outcome.out);
        }
    }
    // Once the child has gone, a feeder still writing finds the pipe broken and stops.
    WaitForSingleObject(child.Get(), INFINITE);
    WaitForSingleObject(feeder.Get(), INFINITE);
    WaitForSingleObject(collector.Get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.Get(), &code);
    outcome.exitCode = static_cast<int>(code);
    return outcome;
}

} // namespace drenvik::clitest
