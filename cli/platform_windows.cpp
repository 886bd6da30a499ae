#include "drenvik/cli.h"
#include "drenvik/wtf8.h"
#include "platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <windows.h>

namespace drenvik::cli {
namespace {

// Exit statuses as a POSIX shell shows a program that a signal ended: Ctrl+C is SIGINT, the
// console closed SIGHUP, Ctrl+Break (what tools send to stop a console program) and the end of
// the session SIGTERM, a reader gone SIGPIPE.
constexpr int kInterrupt = 2;
constexpr int kHangUp = 1;
constexpr int kTerminate = 15;
constexpr UINT kBrokenPipe = 128 + 13;

// Ids no file on a volume has: the console's input (all handles to it are one file, as
// /dev/stdin and a terminal are), and devices such as NUL, which may play any number of roles.
constexpr std::uint64_t kConsoleDevice = ~std::uint64_t{0};
constexpr std::uint64_t kOtherDevice = ~std::uint64_t{0} - 1;

// Windows names are UTF-16 that may hold a lone surrogate; as WTF-8 every name comes back to the
// same file.
std::string Utf8(std::wstring_view wide) {
    return Wtf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// The other way, for names and for what the console shows: neither holds what the codec replaces,
// as names come from UTF-16 and the program writes UTF-8 only.
std::wstring Wide(std::string_view bytes) {
    const std::u16string utf16 = Utf16FromWtf8(bytes);
    return {utf16.begin(), utf16.end()};
}

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

// Sets errno from the thread's last error; returns -1 for the caller to pass on.
int Failed() {
    errno = ErrnoOf(GetLastError());
    return -1;
}

// Standard streams that were closed when the program started: their numbers hold NUL, and
// using them fails as it does on a closed stream.
std::array<bool, 3> gRefused{};

bool Refused(int fd) {
    return fd >= 0 && fd < static_cast<int>(gRefused.size()) &&
           gRefused.at(static_cast<std::size_t>(fd));
}

HANDLE HandleOf(int fd) {
    if (fd < 0 || Refused(fd)) {
        return INVALID_HANDLE_VALUE;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C library keeps handles as integers
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           GetConsoleMode(handle, &mode) != 0;
}

bool IsDirectory(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Held by a line being written; a stop takes it and never gives it back, unless stops are caught.
SRWLOCK gStops = SRWLOCK_INIT;
// While stops are caught, the stop that came, for the main thread to end the program by, and the
// main thread, whose wait for input a stop cuts short. Changed under gStops.
bool gCatching = false;
std::atomic<int> gCaught{0};
HANDLE gMainThread = nullptr;

// The console whose echo is off, with its mode before, and where the prompt stands.
std::atomic<HANDLE> gTyping{nullptr};
DWORD gSavedMode = 0;
std::atomic<int> gPrompt{-1};

// A prompt write that ends the run comes back here, once: the console is taken first, so that
// second time finds nothing to restore.
// NOLINTNEXTLINE(misc-no-recursion): once at most, as said above
void RestoreTyping() {
    HANDLE typing = gTyping.exchange(nullptr);
    if (typing != nullptr) {
        SetConsoleMode(typing, gSavedMode);
        static_cast<void>(platform::Write(gPrompt.load(), {"\n", {}}));
    }
}

// Ends at once: the buffered lines go as they would under a signal, the console is as it was.
// NOLINTNEXTLINE(misc-no-recursion): through RestoreTyping once at most, as said there
[[noreturn]] void EndNow(UINT status) {
    RestoreTyping();
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status); // not reached
}

int StopOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return kInterrupt;
    case CTRL_CLOSE_EVENT:
        return kHangUp;
    default:
        return kTerminate;
    }
}

// Called on a thread of its own.
BOOL WINAPI OnStop(DWORD event) {
    const int stop = StopOf(event);
    AcquireSRWLockExclusive(&gStops); // the line being written goes out whole first
    if (!gCatching) {
        EndNow(static_cast<UINT>(128 + stop));
    }
    int none = 0;
    gCaught.compare_exchange_strong(none, stop);
    ReleaseSRWLockExclusive(&gStops);
    // The main thread ends the program once it sees the stop; until then a read it waits in is cut
    // short. Its writes hold gStops, so that none of them is.
    for (;;) {
        AcquireSRWLockExclusive(&gStops);
        CancelSynchronousIo(gMainThread);
        ReleaseSRWLockExclusive(&gStops);
        Sleep(10);
    }
}

// What the console gave, as UTF-8, kept until the reader takes it.
struct ConsoleInput {
    std::string pending;
    std::size_t taken = 0;
    wchar_t highSurrogate = 0;
    bool lineStart = true;
};
ConsoleInput gConsole;

ssize_t ReadConsole(HANDLE handle, char* buffer, std::size_t size) {
    while (gConsole.taken == gConsole.pending.size()) {
        std::array<wchar_t, 4096> wide{};
        std::size_t first = 0;
        if (gConsole.highSurrogate != 0) {
            wide[0] = gConsole.highSurrogate;
            gConsole.highSurrogate = 0;
            first = 1;
        }
        DWORD got = 0;
        const bool read = ReadConsoleW(handle, wide.data() + first,
                                       static_cast<DWORD>(wide.size() - first), &got, nullptr) != 0;
        if (platform::CaughtStop() != 0) {
            errno = EINTR;
            return -1;
        }
        if (!read) {
            return Failed();
        }
        if (got == 0) {
            // Ctrl+C cuts the read short; the stop ends the program meanwhile, or it was ignored.
            if (GetLastError() == ERROR_OPERATION_ABORTED) {
                continue;
            }
            return 0;
        }
        std::size_t count = first + got;
        if (wide[count - 1] >= 0xD800 && wide[count - 1] <= 0xDBFF) {
            gConsole.highSurrogate = wide[--count];
        }
        // Ctrl+Z and Enter at the start of a line end the input, as Ctrl+D does on a terminal.
        if (gConsole.lineStart && count > 0 && wide[0] == 0x1A) {
            return 0;
        }
        gConsole.pending = Utf8({wide.data(), count});
        gConsole.taken = 0;
        gConsole.lineStart = !gConsole.pending.empty() && gConsole.pending.back() == '\n';
    }
    const std::size_t n = std::min(size, gConsole.pending.size() - gConsole.taken);
    gConsole.pending.copy(buffer, n, gConsole.taken);
    gConsole.taken += n;
    return static_cast<ssize_t>(n);
}

// The console shows UTF-16 whatever its code page; a part is always whole characters, as
// everything written is whole lines.
ssize_t WriteConsole(HANDLE handle, std::string_view part) {
    const std::wstring wide = Wide(part);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
        if (WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) == 0) {
            return Failed();
        }
        done += written;
    }
    return static_cast<ssize_t>(part.size());
}

// NOLINTNEXTLINE(misc-no-recursion): through RestoreTyping once at most, as said there
ssize_t WritePart(HANDLE handle, std::string_view part) {
    if (IsConsole(handle)) {
        return WriteConsole(handle, part);
    }
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(part.size(), INT_MAX));
    if (WriteFile(handle, part.data(), size, &written, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
            EndNow(kBrokenPipe);
        }
        errno = ErrnoOf(error);
        return -1;
    }
    return static_cast<ssize_t>(written);
}

} // namespace

namespace platform {

void StartUp() {
    for (const int fd : {0, 1, 2}) {
        HANDLE handle = HandleOf(fd);
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
            GetFileType(handle) == FILE_TYPE_UNKNOWN) {
            HANDLE null =
                CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            // NOLINTNEXTLINE(performance-no-int-to-ptr): as the C library wants it
            const int stand = _open_osfhandle(reinterpret_cast<intptr_t>(null), _O_BINARY);
            if (stand >= 0 && stand != fd) {
                _dup2(stand, fd);
                _close(stand);
            }
            gRefused.at(static_cast<std::size_t>(fd)) = true;
        }
        _setmode(fd, _O_BINARY);
    }
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gMainThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(OnStop, TRUE);
}

int OpenForReading(const std::string& path) {
    // Backup semantics opens a folder too, so that reading it fails as on Linux.
    HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failed();
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): as the C library wants it
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

void Close(int fd) {
    _close(fd);
}

std::optional<FileId> IdOf(int fd) {
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return std::nullopt;
    }
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: {
        DWORD events = 0;
        if (IsConsole(handle)) {
            // Input and output of one console are two files, as the worksheet and its key are.
            const bool input = GetNumberOfConsoleInputEvents(handle, &events) != 0;
            return FileId{kConsoleDevice, input ? 0U : 1U, FileId::Kind::Terminal};
        }
        return FileId{kOtherDevice, 0, FileId::Kind::Device};
    }
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0) {
            Failed();
            return std::nullopt;
        }
        const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return FileId{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      directory ? FileId::Kind::Other : FileId::Kind::Regular,
                      directory ? 0U
                                : (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
    }
    case FILE_TYPE_PIPE: {
        // A named pipe has an index on its file system; an anonymous one may say nothing.
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0 ||
            (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0)) {
            return std::nullopt;
        }
        return FileId{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      FileId::Kind::Fifo};
    }
    default:
        return FileId{kOtherDevice, 0, FileId::Kind::Other};
    }
}

// Opening a file to ask tells no more than opening it for reading, and a named pipe's opening
// takes one of its instances; the check after opening is the one that holds.
std::optional<FileId> IdOfPath(const std::string& /*path*/) {
    return std::nullopt;
}

ssize_t Read(int fd, char* buffer, std::size_t size) {
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (GetFileType(handle) == FILE_TYPE_CHAR && IsConsole(handle)) {
        return ReadConsole(handle, buffer, size);
    }
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, INT_MAX));
    const bool read = CaughtStop() == 0 && ReadFile(handle, buffer, wanted, &got, nullptr) != 0;
    if (CaughtStop() != 0) {
        errno = EINTR;
        return -1;
    }
    if (!read) {
        const DWORD error = GetLastError();
        // A pipe whose writer has gone has ended, as on POSIX.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = IsDirectory(handle) ? EISDIR : ErrnoOf(error);
        return -1;
    }
    return static_cast<ssize_t>(got);
}

// NOLINTNEXTLINE(misc-no-recursion): through RestoreTyping once at most, as said there
ssize_t Write(int fd, const std::array<std::string_view, 2>& parts) {
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return -1;
    }
    ssize_t total = 0;
    for (const std::string_view part : parts) {
        if (part.empty()) {
            continue;
        }
        const ssize_t n = WritePart(handle, part);
        if (n < 0) {
            return total > 0 ? total : -1;
        }
        total += n;
        if (static_cast<std::size_t>(n) < part.size()) {
            break;
        }
    }
    return total;
}

void HoldStops() {
    AcquireSRWLockExclusive(&gStops);
}

void ReleaseStops() {
    const int saved = errno;
    ReleaseSRWLockExclusive(&gStops);
    errno = saved;
}

void CatchStops() {
    AcquireSRWLockExclusive(&gStops);
    gCatching = true;
    gCaught = 0;
    ReleaseSRWLockExclusive(&gStops);
}

void ReleaseCaughtStops() {
    const int saved = errno;
    AcquireSRWLockExclusive(&gStops);
    gCatching = false;
    const int left = gCaught.exchange(0);
    ReleaseSRWLockExclusive(&gStops);
    if (left != 0) {
        EndByStop(left);
    }
    errno = saved;
}

int CaughtStop() {
    return gCaught.load();
}

int TakeStop() {
    return gCaught.exchange(0);
}

void EndByStop(int stop) {
    EndNow(static_cast<UINT>(128 + stop));
}

std::string StopWords(int stop) {
    switch (stop) {
    case kInterrupt:
        return "interrupted";
    case kHangUp:
        return "hung up";
    default:
        return "terminated";
    }
}

bool IsTerminal(int fd) {
    return IsConsole(HandleOf(fd));
}

std::size_t TerminalWidth(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(HandleOf(fd), &info) == 0 ||
        info.srWindow.Right < info.srWindow.Left) {
        return 0;
    }
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left) + 1;
}

bool HideTyping(int fd, int promptFd) {
    HANDLE handle = HandleOf(fd);
    DWORD mode = 0;
    if (!IsConsole(handle) || GetConsoleMode(handle, &mode) == 0) {
        return false;
    }
    gSavedMode = mode;
    gPrompt = promptFd;
    // Anything typed ahead was shown already; it must not count as the key.
    FlushConsoleInputBuffer(handle);
    gTyping = handle;
    SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    return true;
}

int ShowTyping() {
    HANDLE typing = gTyping.exchange(nullptr);
    if (typing == nullptr) {
        return -1;
    }
    SetConsoleMode(typing, gSavedMode);
    return gPrompt.exchange(-1);
}

// The C library's words differ from Linux's for some of these ("Not enough space"); tests and
// scripts compare the two programs' messages.
std::string ErrorText(int error) {
    switch (error) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EBADF:
        return "Bad file descriptor";
    case ENOMEM:
        return "Cannot allocate memory";
    case ENOSPC:
        return "No space left on device";
    case EPIPE:
        return "Broken pipe";
    case EISDIR:
        return "Is a directory";
    case ENOTDIR:
        return "Not a directory";
    case ENAMETOOLONG:
        return "File name too long";
    case EMFILE:
        return "Too many open files";
    case EROFS:
        return "Read-only file system";
    case ELOOP:
        return "Too many levels of symbolic links";
    case EINVAL:
        return "Invalid argument";
    case EIO:
        return "Input/output error";
    default:
        return std::generic_category().message(error);
    }
}

} // namespace platform

int Main(int argc, wchar_t** argv) {
    try {
        std::vector<std::string> strings;
        std::vector<char*> pointers;
        const std::span<wchar_t*> all(argv, static_cast<std::size_t>(argc));
        strings.reserve(all.size());
        for (const wchar_t* arg : all) {
            strings.push_back(Utf8(arg));
        }
        pointers.reserve(strings.size() + 1);
        for (std::string& arg : strings) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        return Main(argc, pointers.data());
    } catch (const std::bad_alloc&) {
        platform::StartUp();
        static_cast<void>(platform::Write(2, {"drenvik-cli: out of memory\n", {}}));
        return kExitFailure;
    }
}

} // namespace drenvik::cli
