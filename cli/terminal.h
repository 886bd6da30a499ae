#pragma once

#include <string_view>

namespace drenvik::cli {

// While it lives, the terminal on fd does not echo what is typed, and the prompt stands on
// promptFd; afterwards the terminal is as it was and the prompt ends with "\n" (the Enter that
// was not shown). SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal too before they end
// the program as they would have. One at a time.
class HiddenTyping {
public:
    HiddenTyping(int fd, int promptFd, std::string_view prompt);
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    HiddenTyping(HiddenTyping&&) = delete;
    HiddenTyping& operator=(HiddenTyping&&) = delete;
};

} // namespace drenvik::cli
