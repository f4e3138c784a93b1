#pragma once
// Closing the window waits for the page: the first close request asks the page to store what
// it holds (an open editor, queued writes), and the window closes when the page answers or
// when the wait runs out, whichever comes first. Later requests while waiting start nothing.
// Plain C++: the shell delivers the question, runs the timer and closes the window.

#include <chrono>
#include <string_view>

namespace velic::shell {

// The longest the window waits for the page's answer.
inline constexpr std::chrono::milliseconds close_answer_timeout{5000};
// The reserved command by which the page answers the close request.
inline constexpr std::string_view close_ready_command = "shell|close_ready";

class CloseHandshake {
public:
    enum class Step {
        ask_page,  // deliver the close request and start the timer
        none,      // already waiting or closing: nothing to do
    };

    // The window or the automation asked to close.
    Step request();
    // The page answered; true when the window should close now.
    bool answer();
    // The wait ran out; true when the window should close now.
    bool timeout();

    bool waiting() const { return m_state == State::waiting; }
    bool closing() const { return m_state == State::closing; }

private:
    enum class State { open, waiting, closing };
    State m_state = State::open;
};

}  // namespace velic::shell
