#pragma once
// The file-system service the page calls ("plugin:fs|..."). Plain C++; every function
// blocks on the disk and runs on the blocking pool. Thread-safe.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "access_list.h"
#include "command.h"

namespace velic::shell {

// read_file and read_text_file read at most this many bytes unless the call's `maxBytes` says
// otherwise, and never more than the largest limit.
inline constexpr std::int64_t default_read_limit = std::int64_t{64} << 20;
inline constexpr std::int64_t largest_read_limit = std::int64_t{1} << 30;
// read_file_range answers at most this many bytes per call, so one reply stays small.
inline constexpr std::int64_t largest_range_length = std::int64_t{4} << 20;

// How far "read_dir_tree" lists below its folder: `depth` levels (a depth of 0 lists the folder
// alone), at most `max_folders` subfolders in all. Names are compared in ASCII lower case: a
// subfolder whose trimmed name is one of `skip_names`, or whose name begins with one of
// `skip_prefixes`, is neither listed nor counted; a subfolder holding a file whose name ends in
// one of `leaf_file_suffixes` is listed but not walked into.
//
// When `counts_files` (the call gives `count_file_suffixes`), each listing answers its files by
// counts instead of one entry each: a file whose name ends in one of `count_file_suffixes` is
// counted under the first it ends in and left out; of the other files, only those whose name is
// one of `keep_file_names`, or has a byte beyond ASCII (which the caller reads by its own rules),
// are listed. Entries that are neither folders nor files are left out too.
struct FolderTreeRules {
    int depth = 0;
    int max_folders = 0;
    std::vector<std::string> skip_names;
    std::vector<std::string> skip_prefixes;
    std::vector<std::string> leaf_file_suffixes;
    bool counts_files = false;
    std::vector<std::string> count_file_suffixes;
    std::vector<std::string> keep_file_names;
};
inline constexpr int largest_tree_depth = 4;
inline constexpr int largest_tree_folders = 10000;

// Runs one file-system command ("exists", "stat", "mkdir", "read_dir", "read_dir_tree", "read_file",
// "read_file_range", "read_text_file", "write_text_file", "remove", "copy_file") with the page's
// arguments {path, baseDir?: "appData", recursive?, contents?, maxBytes?, offset?, length?}
// ({from, to, baseDir?} for copy_file), within `scopes`.
//
// "stat" answers {isDirectory, isFile, revision, size} of what the path reaches; `revision` is a
// text that changes whenever the file is replaced, written or touched, so a caller holding a
// file's content can tell it unchanged without reading it again. "read_file_range" answers
// the base-64 text of at most `length` bytes (1 to `largest_range_length`) of a regular file from
// byte `offset` on: fewer at the end of the file, none past it, so a large file can be read a
// piece at a time.
//
// "read_dir_tree" answers read_dir's entries of the folder, {name, isDirectory, isFile,
// isSymlink} in listing order, with its arguments {depth?, maxFolders?, skipNames?,
// skipPrefixes?, leafFileSuffixes?, countFileSuffixes?, keepFileNames?} read as
// `FolderTreeRules`; the subfolders are walked depth first in listing order, and each subfolder
// entry it listed carries its own entries as "entries", or the sentence read_dir would have
// failed with as "error". With `countFileSuffixes`, the answer is {entries, fileCounts} and each
// listed subfolder carries "fileCounts" beside its "entries": the counts of its files by suffix,
// in the order of the suffixes given (see `FolderTreeRules`). Every subfolder is checked against
// the scopes like the folder itself, so the tree reads nothing read_dir could not.
//
// The scopes hold for the path as written and for the place it really reaches: the deepest
// existing part is resolved (realpath) and the rest is reached one name at a time without
// following links (O_NOFOLLOW), so a link cannot lead a call out of its scope. Commands on a
// file's content follow a final link whose target is within the scope; "exists" and
// "remove" act on the name itself and never follow one. Reads take regular files only.
// copy_file never replaces anything at its destination (O_EXCL).
CommandReply run_fs_command(std::string_view command, const json& args, const ScopeSet& scopes,
                            const std::filesystem::path& app_data);

// The absolute, lexically normalised path a call addresses, or the refusal sentence.
Result<std::filesystem::path> resolve_fs_path(std::string_view command_key, const json& args,
                                              const std::filesystem::path& app_data);

// Writes the file through a temporary file in the same folder, flushed and renamed into
// place, so a reader sees the old content or the new, never a part.
Status write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace velic::shell
