#pragma once
// The file-system service the page calls ("plugin:fs|..."). Plain C++; every function
// blocks on the disk and runs on the blocking pool. Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

#include "access_list.h"
#include "command.h"

namespace velic::shell {

// Runs one file-system command ("exists", "mkdir", "read_dir", "read_file",
// "read_text_file", "write_text_file", "remove") with the page's arguments
// {path, baseDir?: "appData", recursive?, contents?}, within `scopes`.
CommandReply run_fs_command(std::string_view command, const json& args, const ScopeSet& scopes,
                            const std::filesystem::path& app_data);

// The absolute, lexically normalised path a call addresses, or the refusal sentence.
Result<std::filesystem::path> resolve_fs_path(std::string_view command_key, const json& args,
                                              const std::filesystem::path& app_data);

// Writes the file through a temporary file in the same folder, flushed and renamed into
// place, so a reader sees the old content or the new, never a part.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace velic::shell
