#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

extern char** environ;

namespace velic::platform {
namespace {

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
    if (program.find('\0') != std::string::npos) return fail("The program path contains a NUL character.");
    for (const auto& argument : options.arguments) {
        if (argument.find('\0') != std::string::npos) return fail("A program argument contains a NUL character.");
    }

    Pipe out_pipe;
    Pipe err_pipe;
    if (options.stdout_mode == OutputMode::pipe && ::pipe2(&out_pipe.read, O_CLOEXEC) != 0)
        return fail(os_error_text(errno));
    if (options.stderr_mode == OutputMode::pipe && ::pipe2(&err_pipe.read, O_CLOEXEC) != 0)
        return fail(os_error_text(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    auto route = [&](int target, OutputMode mode, const Pipe& pipe, const std::filesystem::path& file) {
        switch (mode) {
            case OutputMode::pipe:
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
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (options.working_directory) posix_spawn_file_actions_addchdir_np(&actions, options.working_directory->c_str());

    std::vector<std::string> argv_storage;
    argv_storage.push_back(program);
    argv_storage.insert(argv_storage.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int spawn_error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawn_error != 0) return fail(os_error_text(spawn_error));

    ChildProcess child;
    child.m_pid = pid;
    if (options.stdout_mode == OutputMode::pipe) {
        child.m_stdout_fd = out_pipe.read;
        out_pipe.read = -1;
    }
    if (options.stderr_mode == OutputMode::pipe) {
        child.m_stderr_fd = err_pipe.read;
        err_pipe.read = -1;
    }
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_stdout_fd(other.m_stdout_fd), m_stderr_fd(other.m_stderr_fd), m_status(other.m_status) {
    other.m_pid = -1;
    other.m_stdout_fd = -1;
    other.m_stderr_fd = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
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
    if (m_status || m_pid <= 0) return m_status;
    int raw = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(m_pid, &raw, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == m_pid) m_status = status_from_wait(raw);
    // The exit state can't be queried (e.g. the child was reaped elsewhere): report it as ended
    // unsuccessfully rather than "still running" forever, like wait() does.
    if (result < 0) m_status = ExitStatus{};
    return m_status;
}

ExitStatus ChildProcess::wait() {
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

}  // namespace velic::platform
