/*
 * Moves one way, from open through waiting to closing, so whichever of answer() and timeout()
 * comes first returns true and the other false.
 */
#include "shell/close_handshake.h"

namespace velic::shell {

CloseHandshake::Step CloseHandshake::request() {
    if (m_state != State::open) return Step::none;
    m_state = State::waiting;
    return Step::ask_page;
}

bool CloseHandshake::answer() {
    if (m_state != State::waiting) return false;
    m_state = State::closing;
    return true;
}

bool CloseHandshake::timeout() {
    if (m_state != State::waiting) return false;
    m_state = State::closing;
    return true;
}

}  // namespace velic::shell
