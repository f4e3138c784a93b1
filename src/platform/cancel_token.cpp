#include "platform/cancel_token.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace velic::platform {

struct CancelToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable changed;
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    {
        std::lock_guard guard(m_state->mutex);
        m_state->cancelled.store(true);
    }
    m_state->changed.notify_all();
}

bool CancelToken::is_cancelled() const { return m_state->cancelled.load(); }

bool CancelToken::wait_for(std::chrono::nanoseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [this] { return m_state->cancelled.load(); });
}

}  // namespace velic::platform
