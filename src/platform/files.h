#pragma once
// File-system calls the core needs beyond std::filesystem. Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "result.h"

namespace velic::platform {

// The system's message for an error number followed by " (os error N)".
std::string os_error_text(int error_number);

// True when the text holds a NUL character (such a path is refused before it reaches the system).
bool contains_nul(std::string_view text);

// The canonical (final) path of an existing file or folder (realpath).
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// Moves `from` to `to` without ever replacing an existing `to`: renameat2 with
// RENAME_NOREPLACE, or link then unlink where the file system refuses that flag.
// Then flushes the destination's parent folder. Fails with EEXIST's text when `to` exists.
Status move_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// Same, returning the raw error number (0 on success) for callers that tell cases apart.
int move_no_replace_errno(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries to the disk (best effort).
void sync_directory(const std::filesystem::path& folder);

// The user's data folder: $XDG_DATA_HOME when set and not empty, else $HOME/.local/share
// ($HOME, or the account's home folder when HOME is unset).
std::filesystem::path user_data_dir();

// The user's cache folder: $XDG_CACHE_HOME when set and not empty, else $HOME/.cache.
std::filesystem::path user_cache_dir();

// "<prefix>-<pid>-<nanoseconds since 1970>" followed by `extension` (e.g. ".tmp", or empty).
std::string temporary_name(std::string_view prefix, std::string_view extension = {});

// An owned file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Gives up ownership without closing.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now and reports the error number of close (0 when it succeeded).
    int close();

private:
    int m_fd = -1;
};

// The canonical path of the deepest existing ancestor of an absolute, lexically normalised
// path (the path itself when it exists), followed by the names that do not exist yet. The
// result holds no links. Fails with the system's text when an existing name cannot be
// resolved (a dangling link, a loop of links, no permission).
Result<std::filesystem::path> resolve_existing_part(const std::filesystem::path& absolute);

// Opens a folder of an absolute path that holds no links (as resolve_existing_part gives),
// one name at a time with O_NOFOLLOW, so a link put in place meanwhile is refused with
// ELOOP's text rather than followed. With `create_missing`, folders that do not exist are
// created on the way (mode 0777 less the umask). The descriptor is an O_PATH handle for the
// *at calls.
Result<FileDescriptor> open_folder_without_links(const std::filesystem::path& folder, bool create_missing = false);

// Removes the entry `name` of the open folder `folder_fd` and, when it is a folder, all it
// holds, without following a link anywhere: a link is removed itself, never its target.
Status remove_tree_at(int folder_fd, const std::string& name);

}  // namespace velic::platform
