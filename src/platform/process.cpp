/*
 * Starts child programs with posix_spawn and follows them to their end. ChildProcess owns a
 * process id and the read ends of its pipes; it caches the exit status once the child is reaped,
 * and the kill and wait methods look at that cache first. run builds on it: two threads drain the
 * pipes while the calling thread polls for exit, cancellation and the time limit. Its result is
 * returned after both threads have been joined, because they write into it. start_detached shares
 * none of this state and leaves reaping to a background thread.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/files.h"

extern char** environ;

namespace velic::platform {
namespace {

// A normal exit and a death by signal fill different fields; outcome_of tells them apart later.
ExitStatus status_from_wait(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) {
        status.exited_normally = true;
        status.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status.signal = WTERMSIG(raw);
    }
    return status;
}

// Closes whatever ends are left on every return path. The two members must stay adjacent and in
// this order, because pipe2 fills them as an array of two.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

}  // namespace

Result<ChildProcess> ChildProcess::start(const ProcessOptions& options) {
    const std::string program = options.program.string();
    // Checked here as well as in the overload below, so that the caller gets a sentence naming the
    // culprit rather than the text of EINVAL.
    if (program.find('\0') != std::string::npos) return fail("The program path contains a NUL character.");
    for (const auto& argument : options.arguments) {
        if (argument.find('\0') != std::string::npos) return fail("A program argument contains a NUL character.");
    }
    int error_number = 0;
    std::optional<ChildProcess> child = start(options, &error_number);
    if (!child) return fail(os_error_text(error_number));
    return std::move(*child);
}

std::optional<ChildProcess> ChildProcess::start(const ProcessOptions& options, int* error_number) {
    *error_number = 0;
    const std::string program = options.program.string();
    // The system reads these as C strings and would silently stop at a NUL, running another path
    // or passing a shortened argument.
    bool has_nul = program.find('\0') != std::string::npos;
    for (const auto& argument : options.arguments) has_nul = has_nul || argument.find('\0') != std::string::npos;
    if (has_nul) {
        *error_number = EINVAL;
        return std::nullopt;
    }

    Pipe out_pipe;
    Pipe err_pipe;
    // O_CLOEXEC keeps both ends out of programs that other threads start at the same moment.
    if ((options.stdout_mode == OutputMode::pipe && ::pipe2(&out_pipe.read, O_CLOEXEC) != 0) ||
        (options.stderr_mode == OutputMode::pipe && ::pipe2(&err_pipe.read, O_CLOEXEC) != 0)) {
        *error_number = errno;
        return std::nullopt;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they are added, so the order of the following
    // calls matters.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    auto route = [&](int target, OutputMode mode, const Pipe& pipe, const std::filesystem::path& file) {
        switch (mode) {
            case OutputMode::pipe:
                // The duplicate does not inherit close-on-exec, so the child keeps it as its
                // output.
                posix_spawn_file_actions_adddup2(&actions, pipe.write, target);
                break;
            case OutputMode::discard:
                posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
                break;
            case OutputMode::file:
                posix_spawn_file_actions_addopen(&actions, target, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                break;
        }
    };
    route(1, options.stdout_mode, out_pipe, options.stdout_file);
    route(2, options.stderr_mode, err_pipe, options.stderr_file);
    // Must come after the routing: closing from 3 upwards earlier would take away the pipe ends
    // still to be duplicated.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Added after the output files are opened, so relative output paths refer to this process's
    // folder and not to the child's working directory.
    if (options.working_directory) posix_spawn_file_actions_addchdir_np(&actions, options.working_directory->c_str());

    std::vector<std::string> argv_storage;
    argv_storage.push_back(program);
    argv_storage.insert(argv_storage.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argv_storage, which must be complete before this loop and stay
    // unchanged until the spawn, since growing it could move the strings.
    for (auto& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    // An ignored signal stays ignored across exec. With the default restored, a child writing to a
    // closed pipe is ended by SIGPIPE.
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    // The blocked-signal mask is inherited too; an empty one keeps the child from starting with
    // signals that the calling thread had blocked.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH.
    const int spawn_error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) {
        *error_number = spawn_error;
        return std::nullopt;
    }

    ChildProcess child;
    child.m_pid = pid;
    // The read end passes to the child object, and -1 stops the Pipe destructor from closing it.
    // The write end is left to that destructor: while this process held it, reading would never
    // reach the end.
    if (options.stdout_mode == OutputMode::pipe) {
        child.m_stdout_fd = out_pipe.read;
        out_pipe.read = -1;
    }
    if (options.stderr_mode == OutputMode::pipe) {
        child.m_stderr_fd = err_pipe.read;
        err_pipe.read = -1;
    }
    return std::optional<ChildProcess>(std::move(child));
}

// An absolute path is required, so the current folder has no say in what is started. All three
// standard streams go to /dev/null, and the caller gets only the process id.
Result<pid_t> start_detached(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    if (!program.is_absolute()) return fail("The program path is not absolute.");
    if (contains_nul(program.native())) return fail("The program path contains a NUL character.");
    for (const auto& argument : arguments) {
        if (contains_nul(argument)) return fail("A program argument contains a NUL character.");
    }
    std::vector<std::string> argv_storage{program.string()};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    // Every signal goes back to its default except SIGKILL and SIGSTOP, whose handling the system
    // does not allow to be changed.
    sigfillset(&default_signals);
    sigdelset(&default_signals, SIGKILL);
    sigdelset(&default_signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    // A session of its own: no terminal hang-up or process-group signal of ours reaches it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    const int spawn_error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) return fail(os_error_text(spawn_error));
    // Without a wait the ended child would stay a zombie for as long as this process runs. The
    // thread holds its own copy of pid, and the exit status is dropped.
    std::thread([pid] {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_stdout_fd(other.m_stdout_fd), m_stderr_fd(other.m_stderr_fd), m_status(other.m_status) {
    // With -1 in place the moved-from object neither kills the child nor closes its pipes when
    // destroyed.
    other.m_pid = -1;
    other.m_stdout_fd = -1;
    other.m_stderr_fd = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is killed and reaped before its fields are overwritten; otherwise
        // its descriptors would leak.
        release();
        m_pid = other.m_pid;
        m_stdout_fd = other.m_stdout_fd;
        m_stderr_fd = other.m_stderr_fd;
        m_status = other.m_status;
        other.m_pid = -1;
        other.m_stdout_fd = -1;
        other.m_stderr_fd = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { release(); }

void ChildProcess::release() {
    // Once a status is cached the child has been reaped and the system may reuse its number, so a
    // signal could hit a stranger. The wait after the kill removes the zombie.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    close_stdout();
    close_stderr();
    m_pid = -1;
}

void ChildProcess::close_stdout() {
    if (m_stdout_fd >= 0) ::close(m_stdout_fd);
    m_stdout_fd = -1;
}

void ChildProcess::close_stderr() {
    if (m_stderr_fd >= 0) ::close(m_stderr_fd);
    m_stderr_fd = -1;
}

std::optional<ExitStatus> ChildProcess::try_wait() {
    // A second waitpid on a reaped child would fail, so the cached status is the answer. Without a
    // child this is empty, meaning no status.
    if (m_status || m_pid <= 0) return m_status;
    int raw = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(m_pid, &raw, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // With WNOHANG the result is 0 while the child still runs, which leaves m_status empty.
    if (result == m_pid) m_status = status_from_wait(raw);
    // The exit state can't be queried (e.g. the child was reaped elsewhere): report it as ended
    // unsuccessfully rather than "still running" forever, like wait() does.
    if (result < 0) m_status = ExitStatus{};
    return m_status;
}

ExitStatus ChildProcess::wait() {
    // Unlike try_wait, this must return a value, so an object without a child gives a default
    // status.
    if (m_status || m_pid <= 0) return m_status.value_or(ExitStatus{});
    int raw = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(m_pid, &raw, 0);
    } while (result < 0 && errno == EINTR);
    m_status = result == m_pid ? status_from_wait(raw) : ExitStatus{};
    return *m_status;
}

void ChildProcess::kill() {
    if (m_pid > 0 && !m_status) ::kill(m_pid, SIGKILL);
}

// Reading goes on past the limit and drops the rest, because a child facing a full pipe would
// block. With a limit of 20000 and two full reads of 16384 bytes, the first is kept whole, the
// second adds 3616 and dropped becomes true. A read error ends the loop like the end of the data.
std::string read_all_capped(int fd, std::size_t limit, bool* truncated) {
    std::string kept;
    bool dropped = false;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        const std::size_t room = limit > kept.size() ? limit - kept.size() : 0;
        const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(count));
        kept.append(buffer, take);
        if (take < static_cast<std::size_t>(count)) dropped = true;
    }
    if (truncated) *truncated = dropped;
    return kept;
}

// ---- run --------------------------------------------------------------------------------------

bool RunResult::succeeded() const {
    const auto* finished = std::get_if<Finished>(&outcome);
    return finished && finished->exit_code == 0;
}

namespace {

// The longest pause between two checks in run, and so roughly how late an exit or a stop_requested
// answer is noticed.
constexpr std::chrono::milliseconds run_round{10};

// Drains one pipe to its end: every chunk goes to on_output, at most `cap` bytes are kept.
void drain(int fd, OutputStream stream, std::size_t cap, const RunLimits& limits, CapturedOutput& captured) {
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        const std::string_view chunk(buffer, static_cast<std::size_t>(count));
        // Called on the reader's thread, so output and error chunks can arrive at the same time.
        // It also sees the bytes that the cap drops.
        if (limits.on_output) limits.on_output(stream, chunk);
        const std::size_t room = cap > captured.bytes.size() ? cap - captured.bytes.size() : 0;
        captured.bytes.append(chunk.substr(0, room));
        if (chunk.size() > room) captured.truncated = true;
    }
}

// The two reader threads of one run. Joined on every way out; the child must have ended
// (or been killed) by then, or the join waits for it.
class Readers {
public:
    Readers() = default;
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;
    ~Readers() { join(); }

    // Throws std::system_error when a thread cannot be made.
    void start(ChildProcess& child, const RunLimits& limits, RunResult& result) {
        // A stream that is not piped has descriptor -1 and gets no thread. The lambdas hold
        // references, so child, limits and result must outlive the join.
        if (child.stdout_fd() >= 0) {
            m_output = std::thread([&child, &limits, &result] {
                drain(child.stdout_fd(), OutputStream::standard_output, limits.stdout_cap, limits,
                      result.standard_output);
            });
        }
        if (child.stderr_fd() >= 0) {
            m_errors = std::thread([&child, &limits, &result] {
                drain(child.stderr_fd(), OutputStream::standard_error, limits.stderr_cap, limits,
                      result.standard_error);
            });
        }
    }
    void join() {
        // The joinable test lets run join explicitly and the destructor call this again without
        // harm.
        if (m_output.joinable()) m_output.join();
        if (m_errors.joinable()) m_errors.join();
    }

private:
    std::thread m_output;
    std::thread m_errors;
};

RunOutcome outcome_of(const ExitStatus& status) {
    if (status.exited_normally) return Finished{status.code};
    if (status.signal != 0) return KilledBySignal{status.signal};
    return Finished{-1};  // the exit state could not be queried
}

}  // namespace

RunResult run(const ProcessOptions& options, const RunLimits& limits) {
    // Cancelled is the starting outcome, so a token cancelled beforehand returns it without
    // starting a child.
    RunResult result{Cancelled{}, {}, {}};
    if (limits.cancel.is_cancelled()) return result;

    int error_number = 0;
    std::optional<ChildProcess> started = ChildProcess::start(options, &error_number);
    if (!started) {
        result.outcome = FailedToStart{error_number};
        return result;
    }
    ChildProcess& child = *started;
    // The steady clock keeps the time limit unaffected by changes to the system time.
    const auto started_at = std::chrono::steady_clock::now();

    // Declared after the child: destroyed (joined) before the child's pipes are closed.
    Readers readers;
    try {
        readers.start(child, limits, result);
    } catch (const std::system_error& error) {
        // The first reader may already be running when the second cannot be made. Killing the
        // child comes before the join, so that its pipe can reach the end.
        child.kill();
        child.wait();
        readers.join();
        result.outcome = FailedToStart{error.code().value()};
        return result;
    }

    std::optional<RunOutcome> stopped;
    std::optional<ExitStatus> exit;
    for (;;) {
        // Stop requests and the time limit are checked before the exit, so they win when both
        // happen within one round.
        if (limits.cancel.is_cancelled() || (limits.stop_requested && limits.stop_requested())) {
            stopped = Cancelled{};
            break;
        }
        std::chrono::nanoseconds round = run_round;
        if (limits.time_limit) {
            const auto elapsed = std::chrono::steady_clock::now() - started_at;
            if (elapsed >= *limits.time_limit) {
                stopped = TimedOut{};
                break;
            }
            // Shortens the last pause to what is left: with a limit of 25 ms and 18 ms gone, it
            // waits 7 ms instead of 10.
            round = std::min<std::chrono::nanoseconds>(round, *limits.time_limit - elapsed);
        }
        exit = child.try_wait();
        if (exit) break;
        // Waiting on the token rather than sleeping lets a cancel end the pause at once.
        limits.cancel.wait_for(round);
    }

    if (stopped) {
        // The order matters: the readers finish when the write ends are closed, so joining before
        // the kill could wait on a child that never stops.
        child.kill();
        child.wait();
        readers.join();
        result.outcome = *stopped;
        return result;
    }
    // The child has ended, but its last output may still be in the pipes; the captured text is
    // complete only after this join.
    readers.join();
    result.outcome = outcome_of(*exit);
    return result;
}

}  // namespace velic::platform
