// The terminal: whether a stream is one, how wide it is, and typing on it unseen.
#pragma once

#include <cstddef>
#include <string_view>

namespace drenvik::cli {

// While it lives, the terminal on fd does not echo what is typed, and the prompt stands on
// promptFd; afterwards the terminal is as it was and the prompt ends with "\n" (the Enter that
// was not shown). SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows: Ctrl+C, Ctrl+Break and the
// console closed) restore the terminal too before they end the program as they would have. One at a
// time. Anything typed ahead of the prompt was shown already and is thrown away, not taken as the
// key.
class HiddenTyping {
public:
    HiddenTyping(int fd, int promptFd, std::string_view prompt);
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;
    HiddenTyping(HiddenTyping&&) = delete;
    HiddenTyping& operator=(HiddenTyping&&) = delete;
};

bool IsTerminal(int fd);

// The width worksheets fit: the terminal's when fd is one, else 80.
std::size_t OutputWidth(int fd);

} // namespace drenvik::cli
