#pragma once
// File-system calls the core needs beyond std::filesystem. Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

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

// "<prefix>-<pid>-<nanoseconds since 1970>" followed by `extension` (e.g. ".tmp", or empty).
std::string temporary_name(std::string_view prefix, std::string_view extension = {});

}  // namespace velic::platform
