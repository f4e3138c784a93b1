/*
 * Copies a finished video beside its destination under a temporary name, checks the copy and moves
 * it into place. publish() runs the steps and hands back an optional Stop, where empty means
 * success; publish_verified_output() turns a Stop into the sentence the caller gets. The order
 * matters: the temporary file gets its guard right after it is created, is flushed and measured
 * before the move, and leaves the guard once the move has succeeded. The cancel token is polled
 * between steps until just before the move, after which cancelling has no effect.
 */
#include "output_publication.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace velic {
namespace {

// Also bounds how much is copied between two looks at the cancel token.
constexpr std::size_t copy_piece_bytes = 1024 * 1024;

#ifdef VELIC_TEST_HOOKS
std::function<void(std::string_view)>& test_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}
void run_test_hook(std::string_view stage) {
    if (test_hook()) test_hook()(stage);
}
#else
void run_test_hook(std::string_view) {}
#endif

// Why publication stopped: cancelled, or a reason for the failure sentence.
struct Stop {
    bool cancelled = false;
    std::string reason;
};

Stop cancelled() { return Stop{true, {}}; }
Stop because(std::string reason) { return Stop{false, std::move(reason)}; }
Stop system_error(int error_number) { return because(platform::os_error_text(error_number)); }

// Owns the temporary file from the moment this publication created it.
class TemporaryOutputGuard {
public:
    // Build the guard only after the exclusive open has succeeded; otherwise a failed open would
    // end in deleting a file that someone else created under that name.
    explicit TemporaryOutputGuard(std::filesystem::path path) : m_path(std::move(path)) {}
    TemporaryOutputGuard(const TemporaryOutputGuard&) = delete;
    TemporaryOutputGuard& operator=(const TemporaryOutputGuard&) = delete;
    ~TemporaryOutputGuard() { remove_temporary_output(); }
    void release() { m_path.reset(); }

private:
    void remove_temporary_output() {
        if (m_path) ::unlink(m_path->c_str());
        m_path.reset();
    }
    std::optional<std::filesystem::path> m_path;
};

// Absent only when the system says the name is not there; a link that can't be followed exists.
std::optional<Stop> destination_exists_check(const std::filesystem::path& destination) {
    struct stat info {};
    if (::stat(destination.c_str(), &info) == 0) return because("Output already exists");
    // Saved at once, because the lstat() below may overwrite errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        // stat() follows links, so a dangling link also gives ENOENT; lstat() looks at the link
        // itself and shows that the name is taken.
        if (::lstat(destination.c_str(), &info) == 0) return because("Output already exists");
        return std::nullopt;
    }
    if (error == ELOOP) return because("Output already exists");
    return system_error(error);
}

// Measures the open descriptor, so renaming the path meanwhile can't switch the file being
// measured.
Result<long long> file_size(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(platform::os_error_text(errno));
    return static_cast<long long>(info.st_size);
}

std::optional<Stop> write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        // write() may take only a part: if it accepts 600 of 1000 bytes, the loop offers the
        // remaining 400. A result of zero makes no progress and could repeat forever, so it stops
        // the copy.
        if (written == 0) return because("failed to write whole buffer");
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

std::optional<Stop> copy_verified_output(int source, int temporary, const platform::CancelToken& cancel,
                                         long long expected_size) {
    long long total = 0;
    {
        std::vector<char> buffer(copy_piece_bytes, 0);
        for (;;) {
            if (cancel.is_cancelled()) return cancelled();
            const ssize_t count = ::read(source, buffer.data(), buffer.size());
            if (count < 0) {
                if (errno == EINTR) continue;
                return system_error(errno);
            }
            if (count == 0) break;
            if (cancel.is_cancelled()) return cancelled();
            if (auto stop = write_all(temporary, buffer.data(), static_cast<std::size_t>(count))) return stop;
            total += count;
            run_test_hook("copied-piece");
        }
        if (cancel.is_cancelled()) return cancelled();
    }
    // Write errors that the system held back can surface here, so the flush comes before the sizes
    // are compared.
    if (::fsync(temporary) != 0) return system_error(errno);

    // The comparisons cover different moments. If a source of 10 bytes grows to 12 during the
    // copy, total is 12 and differs from expected_size; if it grows after the last read, total is
    // still 10 and the second look at the source finds 12.
    if (total != expected_size) return because("Video changed or the copy was incomplete");
    auto temporary_size = file_size(temporary);
    if (!temporary_size) return because(temporary_size.error());
    if (*temporary_size != total) return because("Video changed or the copy was incomplete");
    auto source_size = file_size(source);
    if (!source_size) return because(source_size.error());
    if (*source_size != total) return because("Video changed or the copy was incomplete");

    if (cancel.is_cancelled()) return cancelled();
    return std::nullopt;
}

std::optional<Stop> publish(const std::filesystem::path& source_path, const std::filesystem::path& destination,
                            const platform::CancelToken& cancel) {
    if (cancel.is_cancelled()) return cancelled();
    // A path holding a NUL never reaches the system.
    if (platform::contains_nul(source_path.native()) || platform::contains_nul(destination.native()))
        return because("Invalid path");

    // An early answer that spares a long copy. A file that appears later is met by the move, which
    // refuses to replace it.
    if (auto stop = destination_exists_check(destination)) return stop;

    const std::filesystem::path folder = destination.parent_path();
    // A bare name such as "out.mp4" has no parent path and is refused, not placed in the working
    // directory.
    if (folder.empty()) return because("Missing destination folder");

    platform::FileDescriptor source(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return system_error(errno);
    auto expected_size = file_size(source.get());
    if (!expected_size) return because(expected_size.error());
    if (*expected_size == 0) return because("Verified output is empty");

    // In the destination's own folder, so the move stays within one file system.
    const std::filesystem::path temporary_path = folder / publication_temporary_name();
    // O_EXCL makes an existing name an error instead of writing into that file; the umask narrows
    // mode 0666.
    platform::FileDescriptor temporary(
        ::open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (temporary.get() < 0) return system_error(errno);
    TemporaryOutputGuard guard(temporary_path);

    auto copy_stop = copy_verified_output(source.get(), temporary.get(), cancel, *expected_size);
    temporary.close();
    source.close();
    if (copy_stop) return copy_stop;
    if (cancel.is_cancelled()) return cancelled();

    run_test_hook("before-move");
    const int move_error = platform::move_no_replace_errno(temporary_path, destination);
    if (move_error != 0) return system_error(move_error);
    // The temporary name is gone after the move, so the guard must not unlink it.
    guard.release();
    return std::nullopt;
}

}  // namespace

std::string nanos_since_epoch_text() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return nanos < 0 ? std::string("0") : std::to_string(nanos);
}

std::string publication_temporary_name() {
    // The process id separates programs running side by side, the time separates publications
    // within one.
    return ".velic-highlight-publish-" + std::to_string(::getpid()) + "-" + nanos_since_epoch_text() + ".tmp";
}

Status publish_verified_output(const std::filesystem::path& source, const std::filesystem::path& destination,
                               const platform::CancelToken& cancel) {
    auto stop = publish(source, destination, cancel);
    if (!stop) return success();
    if (stop->cancelled) return fail(export_cancelled_sentence);
    return fail("Could not publish the video: " + stop->reason +
                ". Check free space, file-size limits and folder permissions, or choose a new file name.");
}

#ifdef VELIC_TEST_HOOKS
void set_publication_test_hook(std::function<void(std::string_view stage)> hook) { test_hook() = std::move(hook); }
#endif

}  // namespace velic
