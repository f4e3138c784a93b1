#pragma once
// Child processes: started without a shell from an argument vector, standard
// input closed (/dev/null), no other descriptor inherited, output piped,
// discarded or sent to a file.
//
// `run` is the one way the program runs a child to its end: plain option and result
// structs, a cancel token passed in, a closed set of outcomes. It blocks its caller
// until the child has ended and been reaped; distinct calls may run on distinct
// threads at once. `ChildProcess` is the primitive below it: not thread-safe per
// object; distinct objects may be used from distinct threads.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/cancel_token.h"
#include "result.h"

namespace velic::platform {

enum class OutputMode { pipe, discard, file };

struct ProcessOptions {
    std::filesystem::path program;       // absolute path of the executable
    std::vector<std::string> arguments;  // arguments after the program name
    OutputMode stdout_mode = OutputMode::pipe;
    OutputMode stderr_mode = OutputMode::pipe;
    std::filesystem::path stdout_file;  // when stdout_mode == file (created or truncated)
    std::filesystem::path stderr_file;  // when stderr_mode == file
    std::optional<std::filesystem::path> working_directory;
};

struct ExitStatus {
    bool exited_normally = false;  // false when ended by a signal
    int code = -1;                 // exit code when exited_normally
    int signal = 0;                // the signal otherwise
    bool success() const { return exited_normally && code == 0; }
};

class ChildProcess {
public:
    // Starts the process. The failure sentence carries the system's text and " (os error N)".
    static Result<ChildProcess> start(const ProcessOptions& options);
    // The same, with the system's error number (0 on success) in place of a sentence.
    static std::optional<ChildProcess> start(const ProcessOptions& options, int* error_number);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills and reaps a child that is still running.
    ~ChildProcess();

    pid_t pid() const { return m_pid; }
    // Read ends of the pipes (-1 when not piped). The caller may read them from any thread;
    // they are closed by close_stdout/close_stderr or the destructor.
    int stdout_fd() const { return m_stdout_fd; }
    int stderr_fd() const { return m_stderr_fd; }
    void close_stdout();
    void close_stderr();

    // Non-blocking exit check.
    std::optional<ExitStatus> try_wait();
    // Blocks until the process ends.
    ExitStatus wait();
    // Sends SIGKILL (no-op once reaped).
    void kill();

private:
    ChildProcess() = default;
    void release();
    pid_t m_pid = -1;
    int m_stdout_fd = -1;
    int m_stderr_fd = -1;
    std::optional<ExitStatus> m_status;
};

// ---- starting a program that outlives us ---------------------------------------------------

// Starts `program` (an absolute path; no shell, no PATH lookup) with `arguments` after its
// name, in a session of its own, standard input, output and error on /dev/null and no other
// descriptor inherited. It is never killed by us and keeps running when we exit; a reaper
// thread collects its exit status so no zombie is left while we run. Returns its process id;
// the failure sentence carries the system's text and " (os error N)". Thread-safe.
Result<pid_t> start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// ---- running a child to its end ------------------------------------------------------------

enum class OutputStream { standard_output, standard_error };

inline constexpr std::size_t default_output_cap = 1u << 20;

struct RunLimits {
    // Cancelling it stops the child (killed, then waited for). Checked before the start too.
    CancelToken cancel;
    // Measured from the start; nullopt runs without a limit.
    std::optional<std::chrono::nanoseconds> time_limit;
    // Captured bytes kept per piped stream; the rest is read and dropped (never left in the pipe).
    std::size_t stdout_cap = default_output_cap;
    std::size_t stderr_cap = default_output_cap;
    // Every chunk read from a piped stream, whether kept or dropped. Called on that stream's
    // reader thread, so it must be thread-safe against the caller and the other stream.
    std::function<void(OutputStream, std::string_view)> on_output;
    // Asked once a round after the cancel token; true stops the child as cancelled. Called on
    // the thread that called run.
    std::function<bool()> stop_requested;
};

struct Finished {
    int exit_code = 0;
};
struct KilledBySignal {
    int signal = 0;
};
struct Cancelled {};
struct TimedOut {};
struct FailedToStart {
    int error_number = 0;
};
using RunOutcome = std::variant<Finished, KilledBySignal, Cancelled, TimedOut, FailedToStart>;

struct CapturedOutput {
    std::string bytes;       // at most the stream's cap
    bool truncated = false;  // true when the stream wrote more than the cap
};

struct RunResult {
    RunOutcome outcome;
    CapturedOutput standard_output;  // empty unless the stream was piped
    CapturedOutput standard_error;
    // Finished with exit code 0.
    bool succeeded() const;
};

// Starts the child and waits for its end. Piped streams (OutputMode::pipe) are drained on two
// reader threads from the start, so a child that writes much never stalls on a full pipe.
// Each round, about every 10 ms or at once on a cancel, checks in this order: the cancel
// token, stop_requested, the time limit, the exit. A cancelled or timed-out child is killed
// and waited for. Returns only once the child is reaped and both readers have ended.
// Blocking; thread-safe.
RunResult run(const ProcessOptions& options, const RunLimits& limits);

// Reads everything from fd until end of file, keeping at most `limit` bytes (the rest is read
// and dropped). Sets *truncated when bytes were dropped. Blocks; call from a reader thread.
std::string read_all_capped(int fd, std::size_t limit, bool* truncated = nullptr);

}  // namespace velic::platform
