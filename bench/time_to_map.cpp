// Starts a window program and reports how long it took until its first window was mapped, by
// the wall clock from the fork and by the CPU time the process had used at that moment:
//   drenvik_time_to_map [--signal NAME] program [arguments...]
// prints "wall_ms cpu_ms". It watches the X server from outside, so the program under test needs
// no hooks and two programs are measured alike. On the map it stops the program (SIGSTOP) before
// reading its CPU time, so the figure does not include the painting that follows, then kills it.
// With --signal TERM the program is sent that signal instead and waited for, which is how a
// profiler wrapped round it (valgrind) gets to write its counts at the moment of the map; the
// CPU figure is then meaningless and printed as 0.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "drenvik_time_to_map: %s\n", what);
    std::exit(2);
}

// Every thread's time on the CPU, from the scheduler's nanosecond counters; the process's own
// utime and stime come in ticks of 10 ms, too coarse for a start-up of a few tens.
double CpuMilliseconds(pid_t pid) {
    double total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (schedstat >> onCpu) {
            total += static_cast<double>(onCpu) / 1e6;
        }
    }
    return total;
}

std::optional<int> SignalNamed(std::string_view name) {
    if (name == "TERM") {
        return SIGTERM;
    }
    if (name == "INT") {
        return SIGINT;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::optional<int> signal;
    if (argc > 2 && std::strcmp(argv[1], "--signal") == 0) {
        signal = SignalNamed(argv[2]);
        if (!signal) {
            Fail("--signal takes TERM or INT");
        }
        first = 3;
    }
    if (first >= argc) {
        Fail("usage: drenvik_time_to_map [--signal TERM|INT] program [arguments...]");
    }

    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(x.get()) != 0) {
        Fail("cannot connect to the X server");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
    // Maps of the root's children: a top-level window without a window manager, its frame with
    // one. Selected and confirmed by a round trip before the program exists.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): xcb hands out its replies from malloc
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    const int fd = xcb_get_file_descriptor(x.get());

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        Fail("cannot fork");
    }
    if (pid == 0) {
        close(fd);
        execvp(argv[first], argv + first);
        std::perror(argv[first]);
        _exit(127);
    }

    std::optional<Clock::time_point> mapped;
    while (!mapped) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (map->event == root && map->override_redirect == 0) {
                    mapped = Clock::now();
                }
            }
            std::free(event); // NOLINT(cppcoreguidelines-no-malloc): and its events too
            if (mapped) {
                break;
            }
        }
        if (mapped) {
            break;
        }
        if (xcb_connection_has_error(x.get()) != 0) {
            Fail("lost the X server");
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            Fail("the program ended before it mapped a window");
        }
        if (Clock::now() - start > std::chrono::seconds(60)) {
            kill(pid, SIGKILL);
            Fail("no window mapped within a minute");
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 100);
    }

    double cpu = 0;
    int status = 0;
    if (signal) {
        kill(pid, *signal);
        waitpid(pid, &status, 0);
    } else {
        kill(pid, SIGSTOP);
        waitpid(pid, &status, WUNTRACED);
        cpu = CpuMilliseconds(pid);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::chrono::duration<double, std::milli> wall = *mapped - start;
    std::printf("%.3f %.3f\n", wall.count(), cpu);
    return 0;
}
