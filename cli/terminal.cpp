/*
 * Hides typing for an object's lifetime through the platform layer, and supplies a width where the
 * terminal reports none.
 */
#include "terminal.h"

#include "output.h"
#include "platform.h"

namespace drenvik::cli {
namespace {

constexpr std::size_t kDefaultWidth = 80;

} // namespace

HiddenTyping::HiddenTyping(int fd, int promptFd, std::string_view prompt) {
    // Echo goes off before the prompt appears, so an answer typed on seeing it is not shown.
    static_cast<void>(platform::HideTyping(fd, promptFd));
    static_cast<void>(WriteWhole(promptFd, prompt));
}

HiddenTyping::~HiddenTyping() {
    // A negative result means no newline is written.
    const int prompt = platform::ShowTyping();
    if (prompt >= 0) {
        static_cast<void>(WriteWhole(prompt, "\n"));
    }
}

bool IsTerminal(int fd) {
    return platform::IsTerminal(fd);
}

std::size_t OutputWidth(int fd) {
    const std::size_t width = platform::TerminalWidth(fd);
    return width > 0 ? width : kDefaultWidth;
}

} // namespace drenvik::cli
