#pragma once
// A cancel request shared between whoever may ask for it (a cancel command, a test) and the
// work that obeys it (an export body, a child process run). Copies share one state, so the
// registry that hands a token out and the work that holds it see the same request.
//
// Thread-safe: every member may be called from any thread. Only wait_for blocks.

#include <chrono>
#include <memory>

namespace velic::platform {

class CancelToken {
public:
    // A fresh token, not cancelled.
    CancelToken();

    // Asks for cancellation; wakes every wait_for. Never blocks for long; idempotent.
    void cancel() const;
    bool is_cancelled() const;
    // Blocks until cancelled or until `timeout` has passed; true when cancelled.
    bool wait_for(std::chrono::nanoseconds timeout) const;
    // A new token that is cancelled as soon as this one is (at once when it already is) and
    // that can also be cancelled alone, without touching this one: work started on behalf of
    // a job that the job may drop early.
    CancelToken linked() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace velic::platform
