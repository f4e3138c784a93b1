/*
 * Wraps Linux system calls so that failures come back as error numbers or readable text, and
 * descriptors have one owner. Paths holding a NUL are refused before a call that would cut them
 * short. Work below a folder goes through open descriptors and single names, so a path changed
 * meanwhile cannot redirect it. To open a folder that may not exist yet, resolve_existing_part
 * comes first and its link-free result goes to open_folder_without_links.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velic::platform {

namespace {

// An empty HOME counts as unset and leads to the account entry.
std::filesystem::path home_dir() {
    const char* home = std::getenv("HOME");
    std::string home_text = home ? home : "";
    if (home_text.empty()) {
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        // The call returns 0 even when there is no such user, leaving found null. pw_dir points
        // into buffer, so it is copied before the buffer goes.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home_text = found->pw_dir;
    }
    return home_text;
}

}  // namespace

std::filesystem::path user_data_dir() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home) return data_home;
    return home_dir() / ".local" / "share";
}

std::filesystem::path user_cache_dir() {
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    if (cache_home && *cache_home) return cache_home;
    return home_dir() / ".cache";
}

std::string os_error_text(int error_number) {
    char buffer[256];
    // This is the GNU form of strerror_r: the text may lie outside buffer, so only the returned
    // pointer is used.
    const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    if (contains_nul(path.native())) return fail(os_error_text(EINVAL));
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return fail(os_error_text(errno));
    std::filesystem::path result(resolved);
    // realpath allocated this text with malloc, so it is copied first and then freed here.
    std::free(resolved);
    return result;
}

void sync_directory(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The move stays within one file system; across two, the system's EXDEV is returned and nothing is
// copied.
int move_no_replace_errno(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (contains_nul(from.native()) || contains_nul(to.native())) return EINVAL;
    int result = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // The file system refuses the flag: a hard link fails when the name exists.
        if (::link(from.c_str(), to.c_str()) != 0) return errno;
        // For a moment both names lead to the same file. If the old one cannot be removed, the new
        // one is taken back, so that the file keeps its first name. The error number is saved
        // first because the second unlink may overwrite errno.
        if (::unlink(from.c_str()) != 0) {
            const int unlink_error = errno;
            ::unlink(to.c_str());
            return unlink_error;
        }
        result = 0;
    } else if (result != 0) {
        return errno;
    }
    // A bare name such as "x" has no parent path, so the current folder is flushed.
    sync_directory(to.has_parent_path() ? to.parent_path() : std::filesystem::path("."));
    return 0;
}

Status move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int error = move_no_replace_errno(from, to);
    if (error != 0) return fail(os_error_text(error));
    return success();
}

std::string temporary_name(std::string_view prefix, std::string_view extension) {
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    if (nanos < 0) nanos = 0;  // a clock set before 1970
    std::string name(prefix);
    name += "-" + std::to_string(::getpid()) + "-" + std::to_string(nanos);
    name += extension;
    return name;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        // Taking the number out of other leaves it with -1, so its destructor does not close the
        // file a second time.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

int FileDescriptor::close() {
    if (m_fd < 0) return 0;
    // The number is forgotten before the call, because Linux frees it even when close reports an
    // error; closing again could hit a file opened since by another thread.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
}

// Climbs until a name exists, then puts the missing ones back in reverse. For "/a/b/c/d" with only
// "/a/b" present, missing holds "d", "c", and the result is the real path of "/a/b" followed by
// "c/d".
Result<std::filesystem::path> resolve_existing_part(const std::filesystem::path& absolute) {
    if (contains_nul(absolute.native()) || !absolute.is_absolute()) return fail(os_error_text(EINVAL));
    std::filesystem::path existing = absolute;
    std::vector<std::filesystem::path> missing;
    while (true) {
        struct stat info {};
        // lstat finds a dangling link as an existing name, so it fails in canonical_path instead
        // of passing as a name still to be created.
        if (::lstat(existing.c_str(), &info) == 0) break;
        // A name under a file does not exist either (ENOTDIR); the call then fails with that.
        if ((errno != ENOENT && errno != ENOTDIR) || !existing.has_relative_path()) return fail(os_error_text(errno));
        missing.push_back(existing.filename());
        existing = existing.parent_path();
    }
    Result<std::filesystem::path> resolved = canonical_path(existing);
    if (!resolved) return resolved;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) *resolved /= *name;
    return resolved;
}

Result<FileDescriptor> open_folder_without_links(const std::filesystem::path& folder, bool create_missing) {
    if (contains_nul(folder.native()) || !folder.is_absolute()) return fail(os_error_text(EINVAL));
    FileDescriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current) return fail(os_error_text(errno));
    for (const std::filesystem::path& name : folder.relative_path()) {
        if (name.empty() || name == ".") continue;
        // A ".." would climb out of the handle reached so far, so it is refused rather than
        // resolved.
        if (name == "..") return fail(os_error_text(EINVAL));
        int next = ::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create_missing) {
            // EEXIST means someone else made the name in between; the open that follows decides
            // whether it is a folder.
            if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return fail(os_error_text(errno));
            next = ::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) return fail(os_error_text(errno));
        // The assignment closes the parent's handle, so the walk holds no more than two
        // descriptors at a time, however deep the path.
        current = FileDescriptor(next);
    }
    return current;
}

// Works depth first, because a folder must be empty before it can be removed. An entry that is
// already gone counts as success. Each level of nesting keeps one descriptor open.
Status remove_tree_at(int folder_fd, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || contains_nul(name)) {
        return fail(os_error_text(EINVAL));
    }
    struct stat status {};
    if (::fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? success() : Status(fail(os_error_text(errno)));
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlinkat(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT) return fail(os_error_text(errno));
        return success();
    }
    // O_NOFOLLOW: a folder swapped for a link meanwhile is refused, not entered.
    const int inner = ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) return fail(os_error_text(errno));
    // On success the listing owns inner and closedir closes it; only the failure branch has to
    // close it by hand.
    DIR* listing = ::fdopendir(inner);
    if (!listing) {
        const int error_number = errno;
        ::close(inner);
        return fail(os_error_text(error_number));
    }
    // Names are gathered before anything is removed, since changing a folder while reading it may
    // make readdir skip entries.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
    }
    Status outcome = success();
    for (const std::string& entry_name : names) {
        Status removed = remove_tree_at(::dirfd(listing), entry_name);
        // The first failure is kept, but the remaining entries are still removed.
        if (!removed && outcome) outcome = removed;
    }
    ::closedir(listing);
    if (!outcome) return outcome;
    if (::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    return success();
}

}  // namespace velic::platform
