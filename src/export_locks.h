#pragma once
// Process-wide locks shared by the FFmpeg setup and the two exports.
//
// A lock whose holder ends abnormally (an exception leaves the guard's scope)
// becomes broken for the life of the process, and refuses from then on.
// All functions are thread-safe.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cancel_token.h"
#include "result.h"

namespace velic {

inline constexpr const char* export_busy_sentence = "Another export is running. Wait for it to finish.";
inline constexpr const char* export_state_unavailable_sentence = "Export state unavailable.";
inline constexpr const char* ffmpeg_check_unavailable_sentence =
    "FFmpeg verification is unavailable. Restart Velic Zizi and try again.";
inline constexpr const char* ffmpeg_check_busy_sentence = "FFmpeg is already being checked. Please try again shortly.";

class BreakableLock {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard();

    private:
        friend class BreakableLock;
        explicit Guard(BreakableLock* owner);
        BreakableLock* m_owner;
        int m_exceptions_at_start;
    };

    enum class TryState { acquired, busy, broken };

    // Never waits: busy when another holder has it, broken when a holder ended abnormally.
    std::pair<TryState, std::optional<Guard>> try_lock();
    // Waits for the lock; nullopt when it is (or becomes) broken.
    std::optional<Guard> lock();
    bool is_broken() const { return m_broken.load(); }
    // Marks the lock broken, as an abnormal end of its holder does.
    void mark_broken() { m_broken.store(true); }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_broken{false};
};

// One export of any kind at a time; only ever tried, never waited for.
BreakableLock& export_lock();
// Surrounds every resolution and verification of FFmpeg.
BreakableLock& ffmpeg_check_lock();

// A job slot: at most one registered job id with its cancel token.
class JobRegistry {
public:
    // Registers the job with a fresh token, replacing any previous entry. Fails with
    // "Export state unavailable." when broken.
    Result<platform::CancelToken> register_job(const std::string& job_id);
    // Cancels the token only when job_id matches the registered job.
    Status cancel(const std::string& job_id);
    // True when job_id is registered and its token is cancelled.
    Result<bool> is_cancelled(const std::string& job_id);
    // The registered job's token when job_id matches it.
    std::optional<platform::CancelToken> token(const std::string& job_id);
    // Clears the slot when it still holds job_id.
    void clear(const std::string& job_id);
    void mark_broken() { m_broken.store(true); }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_broken{false};
    std::optional<std::string> m_job_id;
    std::optional<platform::CancelToken> m_token;
};

JobRegistry& highlight_job_registry();
JobRegistry& package_job_registry();

}  // namespace velic
