#include "drenvik/hardening.h"

#include <aclapi.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include <windows.h>

namespace drenvik {
namespace {

// Windows Error Reporting is started by the system's own last-chance filter; ending the process
// before it runs keeps a crash from writing a dump of the keystream or offering to send one.
// The other way, WerAddExcludedApplication, is a registry value, and the program keeps nothing.
LONG WINAPI EndWithoutReport(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

bool NoErrorDialogsNorReports() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // The C runtime's abort() would otherwise show its own box in a window program.
    _set_error_mode(_OUT_TO_STDERR);
    SetUnhandledExceptionFilter(EndWithoutReport);
    return true;
}

bool SystemFolderDllsOnly() {
    // Present from Windows 8 on, and on 7 with an update; where it is missing, at least the
    // current folder leaves the search.
    using SetDefault = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel == nullptr
                                ? nullptr
                                : reinterpret_cast<SetDefault>(reinterpret_cast<void*>(
                                      GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault != nullptr) {
        return setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
    }
    return SetDllDirectoryW(L"") != FALSE;
}

struct SidFree {
    void operator()(void* sid) const { FreeSid(sid); }
};

// What the user's other processes may still do to this one: wait for it, ask its name and
// times, and end it. No memory reads or writes, no threads, no handles, no debugger, no change
// of this list.
constexpr DWORD kOthersMay = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;

bool OthersCannotReadMemory() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) {
        return false;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool gotUser =
        size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != FALSE;
    CloseHandle(token);
    if (!gotUser) {
        return false;
    }
    PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    // The owner, which is the user, may read and rewrite the list unless an OWNER RIGHTS entry
    // says what the owner may do.
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    PSID ownerRights = nullptr;
    if (AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RIGHTS_RID, 0, 0, 0, 0, 0, 0,
                                 0, &ownerRights) == FALSE) {
        return false;
    }
    const std::unique_ptr<void, SidFree> ownerRightsHeld(ownerRights);

    const auto aclSize =
        static_cast<DWORD>(sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD))) +
        GetLengthSid(userSid) + GetLengthSid(ownerRights);
    std::vector<unsigned char> aclBuffer(aclSize);
    auto* acl = reinterpret_cast<ACL*>(aclBuffer.data());
    if (InitializeAcl(acl, aclSize, ACL_REVISION) == FALSE ||
        AddAccessAllowedAce(acl, ACL_REVISION, kOthersMay, userSid) == FALSE ||
        AddAccessAllowedAce(acl, ACL_REVISION, kOthersMay, ownerRights) == FALSE) {
        return false;
    }
    // Protected, so that nothing is inherited into the list from above.
    return SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, acl, nullptr) == ERROR_SUCCESS;
}

} // namespace

bool ProtectProcessMemory() {
    // Every step is taken even when one is refused.
    const bool quiet = NoErrorDialogsNorReports();
    const bool dlls = SystemFolderDllsOnly();
    const bool memory = OthersCannotReadMemory();
    return quiet && dlls && memory;
}

void ProtectProcessAtStartup() {
#if DRENVIK_PROTECT_AT_STARTUP
    // A refusal leaves nothing to fall back on; the program is no less correct without it.
    static_cast<void>(ProtectProcessMemory());
#endif
}

} // namespace drenvik
