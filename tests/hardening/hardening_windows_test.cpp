// The protection is taken by a child, a second copy of this program, so the test process itself
// stays open to a debugger. The child protects itself, reports what it reads back of its own
// state, and waits while this process tries to reach it from outside as another program of the
// same user would.
#include <aclapi.h>
#include <cstring>
#include <drenvik/hardening.h>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

constexpr char kChildFlag[] = "--protected-child";
constexpr char kProbeDll[] = "drenvik_hardening_probe.dll";

// What the child found in itself, one bit per failed check.
constexpr DWORD kRefused = 1;
constexpr DWORD kErrorModeLeft = 2;
constexpr DWORD kNoDacl = 4;
constexpr DWORD kDaclGrantsMore = 8;
constexpr DWORD kOwnerNotLimited = 16;
constexpr DWORD kLoadsFromOwnFolder = 32;

// What no entry of the list may grant: reading or writing memory, starting threads, copying
// handles, suspending, rewriting the list or the owner. A debugger needs several of them.
constexpr DWORD kForbidden = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                             PROCESS_CREATE_THREAD | PROCESS_DUP_HANDLE | PROCESS_SUSPEND_RESUME |
                             PROCESS_SET_INFORMATION | WRITE_DAC | WRITE_OWNER | GENERIC_ALL |
                             GENERIC_WRITE;

DWORD DaclFindings() {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return kNoDacl;
    }
    DWORD findings = kOwnerNotLimited;
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    PSID ownerRights = nullptr;
    AllocateAndInitializeSid(&creator, 1, SECURITY_CREATOR_OWNER_RIGHTS_RID, 0, 0, 0, 0, 0, 0, 0,
                             &ownerRights);
    if (dacl == nullptr || dacl->AceCount == 0) {
        findings |= kNoDacl;
    } else {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            if (GetAce(dacl, i, &ace) == FALSE) {
                findings |= kNoDacl;
                continue;
            }
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
                continue;
            }
            if ((allowed->Mask & kForbidden) != 0) {
                findings |= kDaclGrantsMore;
            }
            auto* sid = reinterpret_cast<PSID>(const_cast<DWORD*>(&allowed->SidStart));
            if (ownerRights != nullptr && EqualSid(sid, ownerRights) != FALSE) {
                findings &= ~kOwnerNotLimited;
            }
        }
    }
    FreeSid(ownerRights);
    LocalFree(descriptor);
    return findings;
}

int RunProtectedChild() {
    DWORD findings = drenvik::ProtectProcessMemory() ? 0 : kRefused;
    const UINT wanted = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
    if ((GetErrorMode() & wanted) != wanted) {
        findings |= kErrorModeLeft;
    }
    findings |= DaclFindings();
    // The probe lies beside this program, where Windows looks first unless told otherwise.
    if (HMODULE probe = LoadLibraryA(kProbeDll); probe != nullptr) {
        findings |= kLoadsFromOwnFolder;
        FreeLibrary(probe);
    }
    // Ready: the parent may now try to reach this process, until it closes the other end.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD count = 0;
    WriteFile(out, "r", 1, &count, nullptr);
    char byte = 0;
    ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr);
    return static_cast<int>(findings);
}

struct Child {
    PROCESS_INFORMATION process{};
    HANDLE toChild = nullptr;
    HANDLE fromChild = nullptr;
};

// Starts the protected child and returns once it has protected itself.
bool StartProtectedChild(Child& child) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (CreatePipe(&childIn, &child.toChild, &inherit, 0) == FALSE ||
        CreatePipe(&child.fromChild, &childOut, &inherit, 0) == FALSE) {
        return false;
    }
    SetHandleInformation(child.toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(child.fromChild, HANDLE_FLAG_INHERIT, 0);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" " + kChildFlag;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child.process);
    CloseHandle(childIn);
    CloseHandle(childOut);
    char ready = 0;
    DWORD count = 0;
    return started != FALSE && ReadFile(child.fromChild, &ready, 1, &count, nullptr) != FALSE &&
           ready == 'r';
}

// Lets the child end and returns its findings.
DWORD FinishChild(Child& child) {
    CloseHandle(child.toChild);
    DWORD code = ~0UL;
    if (WaitForSingleObject(child.process.hProcess, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(child.process.hProcess, &code);
    }
    CloseHandle(child.fromChild);
    CloseHandle(child.process.hThread);
    CloseHandle(child.process.hProcess);
    return code;
}

TEST(ProtectProcessMemory, SetsErrorModeDllSearchAndALimitingDacl) {
    // Without the protection the probe is found beside the program, so the check below means
    // something.
    HMODULE probe = LoadLibraryA(kProbeDll);
    ASSERT_NE(probe, nullptr);
    FreeLibrary(probe);

    Child child;
    ASSERT_TRUE(StartProtectedChild(child));
    EXPECT_EQ(FinishChild(child), 0UL);
}

// Windows takes the owner's implicit right to rewrite the list away through the OWNER RIGHTS
// entry; Wine does not know that entry and still grants WRITE_DAC to the owner, so that right is
// checked in the list read back above only.
TEST(ProtectProcessMemory, AnotherProcessOfTheUserCannotOpenItsMemory) {
    Child child;
    ASSERT_TRUE(StartProtectedChild(child));
    const DWORD pid = child.process.dwProcessId;
    struct Want {
        DWORD access;
        bool granted;
    };
    for (const Want want : {Want{PROCESS_VM_READ, false}, Want{PROCESS_VM_WRITE, false},
                            Want{PROCESS_CREATE_THREAD, false}, Want{PROCESS_ALL_ACCESS, false},
                            Want{PROCESS_QUERY_LIMITED_INFORMATION, true}}) {
        SetLastError(0);
        HANDLE opened = OpenProcess(want.access, FALSE, pid);
        EXPECT_EQ(opened != nullptr, want.granted) << "access 0x" << std::hex << want.access;
        if (opened != nullptr) {
            CloseHandle(opened);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
    }
    EXPECT_EQ(FinishChild(child), 0UL);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kChildFlag) == 0) {
        return RunProtectedChild();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
