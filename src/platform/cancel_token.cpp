/*
 * Holds the cancel state that copies of a token share, and passes a request down to linked tokens.
 * A parent keeps its children weakly, so cancelling runs from parent to child and not back.
 */
#include "platform/cancel_token.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velic::platform {

struct CancelToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::weak_ptr<State>> linked;  // guarded by mutex
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    std::vector<std::weak_ptr<State>> linked;
    {
        std::lock_guard guard(m_state->mutex);
        m_state->cancelled.store(true);
        // Taken out under the mutex but cancelled after its release, so a parent's and a child's
        // lock are not held together.
        linked.swap(m_state->linked);
    }
    m_state->changed.notify_all();
    for (const auto& weak : linked) {
        CancelToken token;
        token.m_state = weak.lock();
        if (token.m_state) token.cancel();
    }
}

CancelToken CancelToken::linked() const {
    CancelToken token;
    {
        // cancel() sets the flag under this same mutex, so a child is either listed in time or
        // sees the flag and is cancelled below.
        std::lock_guard guard(m_state->mutex);
        if (!m_state->cancelled.load()) {
            std::erase_if(m_state->linked, [](const std::weak_ptr<State>& weak) { return weak.expired(); });
            m_state->linked.push_back(token.m_state);
            return token;
        }
    }
    token.cancel();
    return token;
}

bool CancelToken::is_cancelled() const { return m_state->cancelled.load(); }

bool CancelToken::wait_for(std::chrono::nanoseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [this] { return m_state->cancelled.load(); });
}

}  // namespace velic::platform
