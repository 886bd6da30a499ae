#include <drenvik/hardening.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child process found after protecting itself, one bit per failed check, so the test
// process itself stays dumpable for the debugger and the sanitizers.
enum Finding : int {
    kRefused = 1,
    kStillDumpable = 2,
    kCoreLimitLeft = 4,
    kCoreLimitCanRise = 8,
};

int ProtectInChild() {
    const pid_t child = fork();
    if (child == 0) {
        int findings = drenvik::ProtectProcessMemory() ? 0 : kRefused;
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) {
            findings |= kStillDumpable;
        }
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0) {
            findings |= kCoreLimitLeft;
        }
        // Only a privileged process may raise a hard limit; as root this is not a finding.
        const rlimit raised{1024, 1024};
        if (geteuid() != 0 && setrlimit(RLIMIT_CORE, &raised) == 0) {
            findings |= kCoreLimitCanRise;
        }
        _exit(findings);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(ProtectProcessMemory, LeavesTheProcessNonDumpableWithoutCoreFiles) {
    EXPECT_EQ(ProtectInChild(), 0);
}

} // namespace
