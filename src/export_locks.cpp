/*
 * Implements a lock that refuses further use once a holder leaves by exception, and a one-job slot
 * for cancelling by id. The lock hands out a guard whose destructor unlocks, first marking the
 * lock broken if an exception is unwinding. The registry changes its id and token together under
 * its mutex, so a request for a job that has been replaced does not touch the newer one.
 */
#include "export_locks.h"

#include <exception>

namespace velic {

BreakableLock::Guard::Guard(BreakableLock* owner) : m_owner(owner), m_exceptions_at_start(std::uncaught_exceptions()) {}

BreakableLock::Guard::Guard(Guard&& other) noexcept
    : m_owner(other.m_owner), m_exceptions_at_start(other.m_exceptions_at_start) {
    // An empty owner stops the moved-from guard from unlocking the mutex a second time.
    other.m_owner = nullptr;
}

BreakableLock::Guard::~Guard() {
    if (!m_owner) return;
    // Comparing counts, not testing for zero, lets a guard made during unwinding end normally: 1
    // at start and 1 at end is fine, 0 then 1 breaks the lock. The flag is set before unlocking so
    // that the next holder sees it.
    if (std::uncaught_exceptions() > m_exceptions_at_start) m_owner->m_broken.store(true);
    m_owner->m_mutex.unlock();
}

std::pair<BreakableLock::TryState, std::optional<BreakableLock::Guard>> BreakableLock::try_lock() {
    if (m_broken.load()) return {TryState::broken, std::nullopt};
    if (!m_mutex.try_lock()) return {m_broken.load() ? TryState::broken : TryState::busy, std::nullopt};
    if (m_broken.load()) {
        m_mutex.unlock();
        return {TryState::broken, std::nullopt};
    }
    return {TryState::acquired, Guard(this)};
}

std::optional<BreakableLock::Guard> BreakableLock::lock() {
    if (m_broken.load()) return std::nullopt;
    m_mutex.lock();
    // The previous holder may have broken the lock while this thread waited, so the flag is
    // checked again.
    if (m_broken.load()) {
        m_mutex.unlock();
        return std::nullopt;
    }
    return Guard(this);
}

BreakableLock& export_lock() {
    static BreakableLock lock;
    return lock;
}

BreakableLock& ffmpeg_check_lock() {
    static BreakableLock lock;
    return lock;
}

Result<platform::CancelToken> JobRegistry::register_job(const std::string& job_id) {
    std::lock_guard guard(m_mutex);
    if (m_broken.load()) return fail(export_state_unavailable_sentence);
    m_job_id = job_id;
    // Replacing a job does not cancel its old token; that job just can no longer be reached by id.
    m_token = platform::CancelToken();
    return *m_token;
}

Status JobRegistry::cancel(const std::string& job_id) {
    std::lock_guard guard(m_mutex);
    if (m_broken.load()) return fail(export_state_unavailable_sentence);
    // An unknown or replaced id is not an error: nothing is cancelled and success is returned.
    if (m_job_id && *m_job_id == job_id && m_token) m_token->cancel();
    return success();
}

Result<bool> JobRegistry::is_cancelled(const std::string& job_id) {
    std::lock_guard guard(m_mutex);
    if (m_broken.load()) return fail(export_state_unavailable_sentence);
    return m_job_id && *m_job_id == job_id && m_token && m_token->is_cancelled();
}

std::optional<platform::CancelToken> JobRegistry::token(const std::string& job_id) {
    std::lock_guard guard(m_mutex);
    if (m_job_id && *m_job_id == job_id) return m_token;
    return std::nullopt;
}

void JobRegistry::clear(const std::string& job_id) {
    std::lock_guard guard(m_mutex);
    // The match keeps a job that finishes late from clearing its successor's entry.
    if (m_job_id && *m_job_id == job_id) {
        m_job_id.reset();
        m_token.reset();
    }
}

JobRegistry& highlight_job_registry() {
    static JobRegistry registry;
    return registry;
}

JobRegistry& package_job_registry() {
    static JobRegistry registry;
    return registry;
}

}  // namespace velic
