#pragma once
// Child processes: started without a shell from an argument vector, standard
// input closed (/dev/null), no other descriptor inherited, output piped,
// discarded or sent to a file. Not thread-safe per object; distinct objects
// may be used from distinct threads.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Reads everything from fd until end of file, keeping at most `limit` bytes (the rest is read
// and dropped). Sets *truncated when bytes were dropped. Blocks; call from a reader thread.
std::string read_all_capped(int fd, std::size_t limit, bool* truncated = nullptr);

}  // namespace velic::platform
