/*
 * Runs the page's file commands inside the given scopes. Each path is normalised, then checked
 * both as requested and as resolved, before a command acts on it. File contents and single names
 * are then reached through an open parent folder and a final name, so a link put under that name
 * after the check is not followed. Failures travel up as sentences in Result or Status and become
 * failed replies in run_fs_command or copy_file. write_file_atomically shares the writing steps
 * but checks no scope.
 */
#include "shell/fs_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "lib.h"
#include "platform/files.h"

namespace velic::shell {

namespace fs = std::filesystem;
using platform::FileDescriptor;

namespace {

// closedir also closes the descriptor that was handed to fdopendir.
struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// Sentences name commands in full: "stat" becomes "plugin:fs|stat".
std::string key_of(std::string_view command) { return "plugin:fs|" + std::string(command); }

std::string os_text(const std::error_code& error) { return platform::os_error_text(error.value()); }

// Where a call acts: the folder that holds the final name, opened without following links,
// and that name. `resolved` is the path whose scope was checked.
struct Target {
    fs::path requested;  // as the page named it, lexically normalised (for sentences)
    fs::path resolved;
    FileDescriptor folder;
    std::string name;  // empty for "/"
};

// How the final name is treated: commands that act on a file's content follow a final link
// (its target is what the scope is checked on); commands that act on the name never do.
enum class FinalLink { follow, keep };

// Turns an argument into an absolute, normalised path without consulting the scopes. With baseDir
// "appData", "notes/../a.txt" becomes a.txt directly in the app data folder.
Result<fs::path> requested_path(std::string_view command_key, const json& args, const char* key, const fs::path& app_data) {
    if (!args.is_object() || !args.contains(key)) {
        return fail(invalid_args_sentence(key, command_key, missing_key_reason(command_key, key)));
    }
    Result<std::string> path = read_string(args.at(key));
    if (!path) return fail(invalid_args_sentence(key, command_key, path.error()));
    // System calls end a path at the first NUL, so the path opened would differ from the one
    // checked.
    if (platform::contains_nul(*path)) return fail(forbidden_path_sentence(*path));
    fs::path target = *path;
    if (args.contains("baseDir") && !args.at("baseDir").is_null()) {
        const json& base = args.at("baseDir");
        if (!base.is_string() || base.get<std::string>() != "appData") {
            return fail(invalid_args_sentence("baseDir", command_key, mismatch_reason(base, "\"appData\"")));
        }
        // Joining an absolute path discards the base, and ".." can climb out of it, so baseDir
        // confines nothing; the scope check does that.
        target = app_data / target;
    }
    // A relative path would depend on the process's working directory.
    if (!target.is_absolute()) return fail(forbidden_path_sentence(*path));
    return normalize_lexically(target);
}

// Checks the requested path and the path it really reaches against the scopes. A name that
// cannot be resolved on the way (a dangling link, a loop) is refused like a path outside.
Result<fs::path> checked_resolution(const ScopeSet& scopes, const fs::path& requested, FinalLink final_link) {
    // The name as requested is checked first, so a path outside the scopes is refused before the
    // file system is consulted.
    if (Status allowed = check_path(scopes, requested); !allowed) return fail(allowed.error());
    // If /a/link points to /b/x, `follow` gives /b/x, while `keep` resolves only /a and puts the
    // name back, giving /a/link. "/" has no final name to keep, so it is resolved whole in both
    // cases.
    Result<fs::path> resolved = final_link == FinalLink::follow || !requested.has_relative_path()
                                    ? platform::resolve_existing_part(requested)
                                    : platform::resolve_existing_part(requested.parent_path());
    if (!resolved) return fail(forbidden_path_sentence(requested.generic_string()));
    if (final_link == FinalLink::keep && requested.has_relative_path()) *resolved /= requested.filename();
    if (Status allowed = check_resolved_path(scopes, *resolved, requested); !allowed) return fail(allowed.error());
    return resolved;
}

// Opens the folder of a checked target. `failure` starts the sentence of a failure.
Result<Target> open_target(const fs::path& requested, fs::path resolved, const std::string& failure,
                           bool create_folders = false) {
    // "/" has neither a parent nor a final name, so the folder opened is "/" itself and the name
    // stays empty.
    const bool root = !resolved.has_relative_path();
    Result<FileDescriptor> folder =
        platform::open_folder_without_links(root ? resolved : resolved.parent_path(), create_folders);
    if (!folder) return fail(failure + folder.error());
    // The name is copied out here because `resolved` is moved away in the next statement.
    std::string name = root ? std::string() : resolved.filename().string();
    return Target{requested, std::move(resolved), std::move(folder.value()), std::move(name)};
}

// "." stands for the opened folder itself, which is the case for "/". The pointer belongs to the
// target's string, so the target must outlive it.
const char* name_or_dot(const Target& target) { return target.name.empty() ? "." : target.name.c_str(); }

// A missing key and null both mean false; any other value that is not a boolean is an error, not
// false.
Result<bool> optional_bool(const json& args, std::string_view command, const char* key) {
    if (!args.contains(key) || args.at(key).is_null()) return false;
    Result<bool> value = read_bool(args.at(key));
    if (!value) return fail(invalid_args_sentence(key, key_of(command), value.error()));
    return value;
}

Result<std::int64_t> read_limit(const json& args, std::string_view command) {
    if (!args.contains("maxBytes") || args.at("maxBytes").is_null()) return default_read_limit;
    const json& value = args.at("maxBytes");
    Result<std::int64_t> limit = read_integer(value);
    if (!limit) return fail(invalid_args_sentence("maxBytes", key_of(command), limit.error()));
    // Both ends are allowed. Zero is refused, so a limit cannot be used to mean "no limit".
    if (*limit < 1 || *limit > largest_read_limit) {
        return fail(invalid_args_sentence("maxBytes", key_of(command),
                                          "invalid value: integer `" + std::to_string(*limit) +
                                              "`, expected a byte count from 1 to " + std::to_string(largest_read_limit)));
    }
    return limit;
}

// Opens the final name for reading without following a link and without waiting on a FIFO,
// and admits only a regular file.
Result<FileDescriptor> open_regular_file(const Target& target, const std::string& failure) {
    // O_NOFOLLOW makes the open fail if the name has become a link since it was resolved.
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; it is taken off again once
    // the file is known to be regular.
    FileDescriptor file(::openat(target.folder.get(), name_or_dot(target), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return fail(failure + platform::os_error_text(errno));
    struct stat info {};
    // The type is read from the open descriptor, not from the name, so it is the type of the very
    // file that will be read.
    if (::fstat(file.get(), &info) != 0) return fail(failure + platform::os_error_text(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file: " + target.requested.string());
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Reads at most `length` bytes from `offset` on: fewer at the end of the file, none past it.
Result<std::string> read_range(const Target& target, std::int64_t offset, std::int64_t length) {
    const std::string path = target.requested.string();
    Result<FileDescriptor> file = open_regular_file(target, "failed to open file at path: " + path + ": ");
    if (!file) return fail(file.error());
    // The whole length is allocated up front, whatever the file's size, so callers must bound
    // `length` as range_argument does.
    std::string content(static_cast<std::size_t>(length), '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        // pread may return less than asked, so the loop goes on until the range is full or the
        // file ends. For a 10-byte file, offset 8 and length 5, the first call gives 2 bytes, the
        // next 0, and the result is 2 bytes long.
        const ssize_t count = ::pread(file->get(), content.data() + filled, content.size() - filled,
                                      static_cast<off_t>(offset) + static_cast<off_t>(filled));
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail("failed to read file at path: " + path + ": " + platform::os_error_text(errno));
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    content.resize(filled);
    return content;
}

// For required numbers: unlike in read_limit, a missing key or null is an error here. Both bounds
// are inclusive.
Result<std::int64_t> range_argument(const json& args, std::string_view command, const char* key, std::int64_t least,
                                    std::int64_t most) {
    if (!args.contains(key) || args.at(key).is_null()) {
        return fail(invalid_args_sentence(key, key_of(command), missing_key_reason(key_of(command), key)));
    }
    Result<std::int64_t> value = read_integer(args.at(key));
    if (!value) return fail(invalid_args_sentence(key, key_of(command), value.error()));
    if (*value < least || *value > most) {
        return fail(invalid_args_sentence(key, key_of(command),
                                          "invalid value: integer `" + std::to_string(*value) +
                                              "`, expected a byte count from " + std::to_string(least) + " to " +
                                              std::to_string(most)));
    }
    return value;
}

Result<std::string> read_bounded(const Target& target, std::int64_t limit) {
    const std::string path = target.requested.string();
    Result<FileDescriptor> file = open_regular_file(target, "failed to open file at path: " + path + ": ");
    if (!file) return fail(file.error());
    const std::string too_large = "file too large to read: " + path + " is larger than " + std::to_string(limit) + " bytes";
    struct stat info {};
    // Refuses a large file before any of it is read. The test in the loop is still needed for a
    // file that grows or reports a size of 0, as many under /proc do. A file of exactly `limit`
    // bytes passes both.
    if (::fstat(file->get(), &info) == 0 && info.st_size > limit) return fail(too_large);
    std::string content;
    content.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t count = ::read(file->get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail("failed to read file at path: " + path + ": " + platform::os_error_text(errno));
        }
        if (count == 0) break;
        // The file may grow while it is read.
        if (content.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(limit)) return fail(too_large);
        content.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return content;
}

// write may take fewer bytes than offered, so it is repeated from where it stopped. On false,
// errno still holds the cause, and the caller must take it before any other call.
bool write_all(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// A descriptor opened with O_PATH, as write_file_atomically does, cannot be synced, so the folder
// is opened again for reading. Failure is ignored because the file is already in place by then.
void sync_folder(int folder) {
    FileDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable) ::fsync(readable.get());
}

// Writes a temporary file beside the target and renames it over the name, so a reader finds either
// the old contents or all of the new. The two share a folder because a rename cannot cross file
// systems. The old file's inode is replaced, so other hard links to it keep the old contents.
Status write_atomically_at(int folder, const std::string& name, const fs::path& shown, std::string_view contents) {
    const std::string failure = "failed to write file at path: " + shown.string() + ": ";
    const std::string temporary = "." + name + "." + platform::temporary_name("velic-write", ".tmp");
    // O_EXCL fails when the temporary name is taken, so an existing file is not overwritten. The
    // mode 0644 is narrowed by the umask and applies when there is no file to take permissions
    // from.
    FileDescriptor file(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) return fail(failure + platform::os_error_text(errno));
    // The error comes in as a number because closing and unlinking may overwrite errno before the
    // sentence is built.
    const auto abandon = [&](int error) {
        file.close();
        ::unlinkat(folder, temporary.c_str(), 0);
        return fail(failure + platform::os_error_text(error));
    };
    // Keep the permissions of the file being replaced.
    struct stat existing {};
    // Only a regular file passes its mode on; a link under the name is not followed for it. fchmod
    // is not narrowed by the umask, so the mode carries over whole.
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(file.get(), existing.st_mode & 07777);
    }
    if (!write_all(file.get(), contents.data(), contents.size())) return abandon(errno);
    // The data must be on disk before the rename; otherwise a crash could leave the name pointing
    // at an incomplete file.
    if (::fsync(file.get()) != 0) return abandon(errno);
    // Some file systems report a failed write only on close, so this too must succeed before the
    // old file is given up.
    if (const int error = file.close(); error != 0) return abandon(error);
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return abandon(errno);
    // The rename is an entry in the folder, which needs a sync of its own to last through a crash.
    sync_folder(folder);
    return success();
}

// Removes what a folder holds, never following a link: a link is removed, not its target.
int remove_contents(int folder_fd) {
    // Callers pass an O_PATH descriptor, which cannot be listed, so the folder is opened again
    // through ".".
    FileDescriptor listing(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return errno;
    std::unique_ptr<DIR, CloseFolder> folder(::fdopendir(listing.get()));
    if (!folder) return errno;
    // Ownership is given up only after fdopendir has succeeded; on failure `listing` still closes
    // the descriptor.
    const int fd = listing.release();  // the DIR owns it now
    // The names are gathered first, so removing entries does not disturb the listing while readdir
    // walks it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that someone else has removed meanwhile is already in the wanted state.
            if (errno == ENOENT) continue;
            return errno;
        }
        if (S_ISDIR(info.st_mode)) {
            // If the folder has been swapped for a link since fstatat, this open fails instead of
            // leading elsewhere. Descriptors of the outer folders stay open during the recursion,
            // so very deep trees are bounded by the process's descriptor limit.
            FileDescriptor inner(::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner) return errno;
            if (const int error = remove_contents(inner.get()); error != 0) return error;
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            return errno;
        }
    }
    return 0;
}

// Returns 0 or the errno of the step that failed. A recursive removal that fails midway leaves
// what was already removed gone.
int remove_name(const Target& target, bool recursive) {
    const char* name = name_or_dot(target);
    struct stat info {};
    if (::fstatat(target.folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    // The type is that of the name itself, so a link to a folder is unlinked here like a file,
    // even when `recursive` is set.
    if (!S_ISDIR(info.st_mode)) return ::unlinkat(target.folder.get(), name, 0) == 0 ? 0 : errno;
    if (recursive) {
        FileDescriptor inner(::openat(target.folder.get(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner) return errno;
        if (const int error = remove_contents(inner.get()); error != 0) return error;
    }
    // Without `recursive` a folder that still holds something makes this fail, so its contents
    // stay.
    return ::unlinkat(target.folder.get(), name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

CommandReply copy_file(const json& args, const ScopeSet& scopes, const fs::path& app_data) {
    const std::string key = key_of("copy_file");
    Result<fs::path> from = requested_path(key, args, "from", app_data);
    if (!from) return CommandReply::failure(from.error());
    Result<fs::path> to = requested_path(key, args, "to", app_data);
    if (!to) return CommandReply::failure(to.error());
    // The source is read through a final link, so the scope is checked on the link's target. The
    // destination is a name to create, so its own place is what counts. Both are checked before
    // either is opened.
    Result<fs::path> source = checked_resolution(scopes, *from, FinalLink::follow);
    if (!source) return CommandReply::failure(source.error());
    Result<fs::path> destination = checked_resolution(scopes, *to, FinalLink::keep);
    if (!destination) return CommandReply::failure(destination.error());

    const std::string failure = "failed to copy file from " + from->string() + " to " + to->string() + ": ";
    Result<Target> source_target = open_target(*from, std::move(*source), failure);
    if (!source_target) return CommandReply::failure(source_target.error());
    Result<Target> destination_target = open_target(*to, std::move(*destination), failure);
    if (!destination_target) return CommandReply::failure(destination_target.error());
    Result<FileDescriptor> input = open_regular_file(*source_target, failure);
    if (!input) return CommandReply::failure(input.error());
    struct stat info {};
    if (::fstat(input->get(), &info) != 0) return CommandReply::failure(failure + platform::os_error_text(errno));

    // O_EXCL: an existing file, folder or link at the destination is never replaced.
    const int folder = destination_target->folder.get();
    const char* name = name_or_dot(*destination_target);
    // The copy takes the source's permission bits, narrowed by the umask; 0777 leaves out
    // set-user-ID, set-group-ID and sticky.
    FileDescriptor output(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777));
    if (!output) return CommandReply::failure(failure + platform::os_error_text(errno));
    // Removing the name is right only because O_EXCL has shown that this call created the file, so
    // nothing may call this before the open has succeeded.
    const auto abandon = [&](int error) {
        output.close();
        ::unlinkat(folder, name, 0);
        return CommandReply::failure(failure + platform::os_error_text(error));
    };
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t count = ::read(input->get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (count == 0) break;
        if (!write_all(output.get(), buffer.data(), static_cast<std::size_t>(count))) return abandon(errno);
    }
    if (::fsync(output.get()) != 0) return abandon(errno);
    if (const int error = output.close(); error != 0) return abandon(error);
    sync_folder(folder);
    return CommandReply::success();
}

// A text that changes whenever the file does, to the file system's clock: replaced (a new inode),
// written in place (its size or modification time), or touched in any other way (its change time).
std::string revision_of(const struct stat& info) {
    // The nanoseconds are not padded, so 5 s and 7 ns reads "5.7". Compare revisions only for
    // equality; do not order them or read them as numbers.
    const auto time = [](const timespec& stamp) {
        return std::to_string(stamp.tv_sec) + "." + std::to_string(stamp.tv_nsec);
    };
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           time(info.st_mtim) + ":" + time(info.st_ctim);
}

// One entry of a folder as read_dir answers it. A link is reported as what it reaches
// (`is_directory` for a link to a folder) and flagged `is_symlink`.
struct FolderEntry {
    std::string name;
    // This and is_file are both false for a FIFO, a device, a dangling link or an entry whose
    // status cannot be read.
    bool is_directory = false;
    bool is_file = false;
    bool is_symlink = false;
};

// One folder's entries, in the order the system lists them.
Result<std::vector<FolderEntry>> read_folder(const fs::path& folder, const fs::path& shown) {
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    if (error) return fail("failed to read directory at path: " + shown.string() + ": " + os_text(error));
    std::vector<FolderEntry> entries;
    for (const fs::directory_entry& entry : iterator) {
        std::error_code status_error;
        // is_symlink looks at the entry itself, while the next two follow it, so a link to a
        // folder sets two flags. Errors are dropped on purpose of the listing: the entry still
        // appears, with the flags that could not be read left false.
        const bool is_symlink = entry.is_symlink(status_error);
        const bool is_directory = entry.is_directory(status_error);
        const bool is_file = entry.is_regular_file(status_error);
        entries.push_back(FolderEntry{entry.path().filename().string(), is_directory, is_file, is_symlink});
    }
    return entries;
}

json entry_json(const FolderEntry& entry) {
    return json{{"name", entry.name},
                {"isDirectory", entry.is_directory},
                {"isFile", entry.is_file},
                {"isSymlink", entry.is_symlink}};
}

// One folder's entries as read_dir answers them: {name, isDirectory, isFile, isSymlink}.
Result<json> list_folder(const fs::path& folder, const fs::path& shown) {
    Result<std::vector<FolderEntry>> entries = read_folder(folder, shown);
    if (!entries) return fail(entries.error());
    json listed = json::array();
    for (const FolderEntry& entry : *entries) listed.push_back(entry_json(entry));
    return listed;
}

// Folds A to Z alone, whatever the locale; the bytes of other letters pass through unchanged, so
// "É" does not become "é".
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) character = g_ascii_tolower(character);
    return lower;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char character) { return g_ascii_isspace(character) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A missing key or null gives an empty list. Values are lowered once here, so later comparisons
// need to lower only the file or folder name.
Result<std::vector<std::string>> lower_text_list(const json& args, const char* key) {
    std::vector<std::string> values;
    if (!args.contains(key) || args.at(key).is_null()) return values;
    const json& list = args.at(key);
    if (!list.is_array()) return fail(invalid_args_sentence(key, key_of("read_dir_tree"), mismatch_reason(list, "a sequence")));
    for (const json& value : list) {
        Result<std::string> text = read_string(value);
        if (!text) return fail(invalid_args_sentence(key, key_of("read_dir_tree"), text.error()));
        values.push_back(ascii_lower(*text));
    }
    return values;
}

Result<FolderTreeRules> folder_tree_rules(const json& args) {
    FolderTreeRules rules;
    const std::string key = key_of("read_dir_tree");
    const std::pair<const char*, int*> bounds[] = {{"depth", &rules.depth}, {"maxFolders", &rules.max_folders}};
    for (const auto& [name, target] : bounds) {
        if (!args.contains(name) || args.at(name).is_null()) continue;
        Result<std::int64_t> value = read_integer(args.at(name));
        if (!value) return fail(invalid_args_sentence(name, key, value.error()));
        // The target's address tells which of the two bounds is being read, and with it the upper
        // limit.
        const std::int64_t most = target == &rules.depth ? largest_tree_depth : largest_tree_folders;
        // Zero is allowed: either bound at 0 lists the top folder and walks into none of its
        // subfolders.
        if (*value < 0 || *value > most) {
            return fail(invalid_args_sentence(name, key,
                                              "invalid value: integer `" + std::to_string(*value) +
                                                  "`, expected a count from 0 to " + std::to_string(most)));
        }
        *target = static_cast<int>(*value);
    }
    const std::pair<const char*, std::vector<std::string>*> lists[] = {{"skipNames", &rules.skip_names},
                                                                       {"skipPrefixes", &rules.skip_prefixes},
                                                                       {"leafFileSuffixes", &rules.leaf_file_suffixes},
                                                                       {"countFileSuffixes", &rules.count_file_suffixes},
                                                                       {"keepFileNames", &rules.keep_file_names}};
    for (const auto& [name, target] : lists) {
        Result<std::vector<std::string>> values = lower_text_list(args, name);
        if (!values) return fail(values.error());
        *target = std::move(*values);
    }
    // An empty list still turns counting on, which filters the files and changes the shape of the
    // reply; a missing key or null leaves it off.
    rules.counts_files = args.contains("countFileSuffixes") && !args.at("countFileSuffixes").is_null();
    return rules;
}

bool is_skipped_tree_folder(const FolderTreeRules& rules, std::string_view name) {
    const std::string lower = ascii_lower(name);
    // Prefixes are tried on the name before trimming, so the prefix "." skips ".git" but not "
    // .git". An empty prefix would skip every folder.
    for (const std::string& prefix : rules.skip_prefixes) {
        if (lower.starts_with(prefix)) return true;
    }
    // `bare` points into `lower`, which has to stay alive beside it. Trimming lets " Build " match
    // the skip name "build".
    const std::string_view bare = trimmed(lower);
    for (const std::string& skipped : rules.skip_names) {
        if (bare == skipped) return true;
    }
    return false;
}

// A folder that holds a file with one of the leaf suffixes is listed but not walked into.
bool is_leaf_listing(const FolderTreeRules& rules, const std::vector<FolderEntry>& entries) {
    // Any single match is enough, and a link to a file counts as a file here.
    for (const FolderEntry& entry : entries) {
        if (!entry.is_file) continue;
        const std::string lower = ascii_lower(entry.name);
        for (const std::string& suffix : rules.leaf_file_suffixes) {
            if (lower.ends_with(suffix)) return true;
        }
    }
    return false;
}

bool is_ascii(std::string_view text) {
    for (const char character : text) {
        // Bytes beyond ASCII are negative where char is signed, hence the cast before comparing.
        if (static_cast<unsigned char>(character) >= 0x80) return false;
    }
    return true;
}

// The position of the first count suffix the file's name ends with, or -1.
int counted_suffix(const FolderTreeRules& rules, const std::string& lower_name) {
    // The order of the list decides: with [".gz", ".tar.gz"], "a.tar.gz" counts under position 0,
    // so a longer suffix has to come before a shorter one that it ends with.
    for (std::size_t index = 0; index < rules.count_file_suffixes.size(); index += 1) {
        if (lower_name.ends_with(rules.count_file_suffixes[index])) return static_cast<int>(index);
    }
    return -1;
}

// Where a subfolder of a folder whose real place is `resolved_folder` really is, checked against
// the scopes like any path: a link is resolved, and a folder that is no link lies in the real
// place of its parent under its own name.
Result<fs::path> checked_subfolder(const ScopeSet& scopes, const fs::path& child, const fs::path& resolved_folder,
                                   const FolderEntry& entry) {
    if (entry.is_symlink) return checked_resolution(scopes, child, FinalLink::follow);
    // Appending the name avoids resolving the whole path again for each folder. That holds only
    // while `resolved_folder` is itself a real place, which is why the resolved path is handed
    // down through the recursion. Both forms of the path still face the scopes.
    if (Status allowed = check_path(scopes, child); !allowed) return fail(allowed.error());
    fs::path resolved = resolved_folder / entry.name;
    if (Status allowed = check_resolved_path(scopes, resolved, child); !allowed) return fail(allowed.error());
    return resolved;
}

// A tree listing in progress: its rules, its scopes and one folder counter for the whole tree.
struct TreeWalk {
    // The walk only borrows its rules and scopes, which must outlive it.
    const FolderTreeRules& rules;
    const ScopeSet& scopes;
    int counter = 0;
};

// A listed folder's entries as the reply shows them, its subfolders walked depth first in
// listing order while `depth` is below the rules' depth: each subfolder listed (or refused)
// counts, and none is listed once the counter is full. When the rules count files, the files
// counted and those neither kept nor named beyond ASCII are left out, and `file_counts` gets the
// counts.
json tree_listing(TreeWalk& walk, const std::vector<FolderEntry>& entries, const fs::path& folder,
                  const fs::path& resolved_folder, int depth, json& file_counts) {
    const FolderTreeRules& rules = walk.rules;
    // One slot per suffix, in the order the suffixes were given. The counts cover this folder's
    // own files; those of a subfolder go into that subfolder's item.
    std::vector<std::int64_t> counts(rules.count_file_suffixes.size(), 0);
    json listed = json::array();
    for (const FolderEntry& entry : entries) {
        // Folders pass through unfiltered. An entry that is neither a folder nor a regular file,
        // such as a dangling link, is dropped while counting is on.
        if (rules.counts_files && !entry.is_directory) {
            if (!entry.is_file) continue;
            const std::string lower = ascii_lower(entry.name);
            if (const int counted = counted_suffix(rules, lower); counted >= 0) {
                counts[static_cast<std::size_t>(counted)] += 1;
                continue;
            }
            // The page reads a name beyond ASCII by its own rules (the shell folds ASCII letters only).
            const bool kept = std::find(rules.keep_file_names.begin(), rules.keep_file_names.end(), lower) !=
                              rules.keep_file_names.end();
            // With the count suffix ".jpg" and the kept name "index.md", "A.JPG" is counted,
            // "Index.md" is listed, "x.txt" is left out, and "é.txt" is listed for the page to
            // judge.
            if (!kept && is_ascii(entry.name)) continue;
        }
        json item = entry_json(entry);
        // A folder that fails one of these tests is still listed, but without "entries", so the
        // page can tell it from a walked folder that is empty. Links to folders are walked as
        // well; the depth and the folder counter put an end to a loop of links.
        if (entry.is_directory && depth < rules.depth && walk.counter < rules.max_folders &&
            !is_skipped_tree_folder(rules, entry.name)) {
            // Counted before the folder is read, so refused folders use up the allowance too and
            // the recursion below already sees the new value.
            walk.counter += 1;
            const fs::path child = folder / entry.name;
            Result<fs::path> resolved = checked_subfolder(walk.scopes, child, resolved_folder, entry);
            // Reads the real place but names the path as the page knows it in any error sentence.
            Result<std::vector<FolderEntry>> inner =
                resolved ? read_folder(*resolved, child) : Result<std::vector<FolderEntry>>(fail(resolved.error()));
            if (!inner) {
                // The failure stays with this one item and the rest of the tree is still listed.
                item["error"] = inner.error();
            } else {
                // Giving a leaf the full depth makes the test above fail for all its subfolders,
                // so they are listed and not entered. With a depth of 2, the top listing is at 0,
                // its subfolders at 1 and theirs at 2, where walking stops; a leaf directly under
                // the top goes straight to 2.
                const int inner_depth = is_leaf_listing(rules, *inner) ? rules.depth : depth + 1;
                json inner_counts;
                item["entries"] = tree_listing(walk, *inner, child, *resolved, inner_depth, inner_counts);
                if (rules.counts_files) item["fileCounts"] = std::move(inner_counts);
            }
        }
        listed.push_back(std::move(item));
    }
    // Without counting, the caller's value stays null and is not used.
    if (rules.counts_files) file_counts = counts;
    return listed;
}

}  // namespace

// Gives the normalised path only; the caller still has to check it against the scopes.
Result<fs::path> resolve_fs_path(std::string_view command_key, const json& args, const fs::path& app_data) {
    return requested_path(command_key, args, "path", app_data);
}

// Takes the path as given, without scopes. The parent folder must already exist, since it is
// opened and not created.
Status write_file_atomically(const fs::path& path, std::string_view contents) {
    const std::string failure = "failed to write file at path: " + path.string() + ": ";
    // A bare file name has no parent part, so it is written in the working directory.
    const fs::path folder_path = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // O_PATH is enough for the calls that work relative to a folder and needs no read permission
    // on it.
    FileDescriptor folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return fail(failure + platform::os_error_text(errno));
    return write_atomically_at(folder.get(), path.filename().string(), path, contents);
}

// Arguments of the single commands are validated in their branches, before the target is opened,
// so a malformed one changes nothing on disk.
CommandReply run_fs_command(std::string_view command, const json& args, const ScopeSet& scopes, const fs::path& app_data) {
    // Branches off first because it takes "from" and "to" and has no "path".
    if (command == "copy_file") return copy_file(args, scopes, app_data);
    const std::string key = key_of(command);
    Result<fs::path> requested = resolve_fs_path(key, args, app_data);
    if (!requested) return CommandReply::failure(requested.error());
    const fs::path& path = *requested;
    // These two act on the name itself: a dangling link exists, and removing a link leaves its
    // target alone.
    const bool names_only = command == "exists" || command == "remove";
    Result<fs::path> resolved = checked_resolution(scopes, path, names_only ? FinalLink::keep : FinalLink::follow);
    if (!resolved) return CommandReply::failure(resolved.error());

    if (command == "exists") {
        // A parent folder that is missing or cannot be opened answers false instead of failing, so
        // the sentence is never used and its start may be empty.
        Result<Target> target = open_target(path, std::move(*resolved), "");
        if (!target) return CommandReply::success(false);
        struct stat info {};
        return CommandReply::success(::fstatat(target->folder.get(), name_or_dot(*target), &info, AT_SYMLINK_NOFOLLOW) == 0);
    }
    if (command == "mkdir") {
        Result<bool> recursive = optional_bool(args, command, "recursive");
        if (!recursive) return CommandReply::failure(recursive.error());
        const std::string failure = "failed to create directory at path: " + path.string() + ": ";
        // Opens the path with folder creation on, so the parents are made along with the last
        // folder. The other way needs an existing parent and fails when the name is already taken.
        if (*recursive) {
            Result<FileDescriptor> created = platform::open_folder_without_links(*resolved, true);
            if (!created) return CommandReply::failure(failure + created.error());
            return CommandReply::success();
        }
        Result<Target> target = open_target(path, std::move(*resolved), failure);
        if (!target) return CommandReply::failure(target.error());
        if (::mkdirat(target->folder.get(), name_or_dot(*target), 0777) != 0) {
            return CommandReply::failure(failure + platform::os_error_text(errno));
        }
        return CommandReply::success();
    }
    if (command == "read_dir") {
        Result<json> entries = list_folder(*resolved, path);
        if (!entries) return CommandReply::failure(entries.error());
        return CommandReply::success(std::move(entries.value()));
    }
    if (command == "read_dir_tree") {
        Result<FolderTreeRules> rules = folder_tree_rules(args);
        if (!rules) return CommandReply::failure(rules.error());
        Result<std::vector<FolderEntry>> entries = read_folder(*resolved, path);
        if (!entries) return CommandReply::failure(entries.error());
        TreeWalk walk{*rules, scopes};
        json file_counts;
        json listed = tree_listing(walk, *entries, path, *resolved, 0, file_counts);
        // The reply has two shapes: a plain list, or an object that also holds the top folder's
        // counts, which have no item to sit in.
        if (!rules->counts_files) return CommandReply::success(std::move(listed));
        return CommandReply::success(json{{"entries", std::move(listed)}, {"fileCounts", std::move(file_counts)}});
    }
    if (command == "stat") {
        const std::string failure = "failed to get information about path: " + path.string() + ": ";
        Result<Target> target = open_target(path, std::move(*resolved), failure);
        if (!target) return CommandReply::failure(target.error());
        struct stat info {};
        // The path was resolved through any final link, so this describes the link's target; not
        // following here concerns only a link that appeared since.
        if (::fstatat(target->folder.get(), name_or_dot(*target), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return CommandReply::failure(failure + platform::os_error_text(errno));
        }
        return CommandReply::success(json{{"isDirectory", S_ISDIR(info.st_mode)},
                                          {"isFile", S_ISREG(info.st_mode)},
                                          {"revision", revision_of(info)},
                                          {"size", static_cast<std::int64_t>(info.st_size)}});
    }
    if (command == "read_file_range") {
        // Stopping at half the largest value leaves room for read_range to add the bytes already
        // read to the offset without overflow.
        Result<std::int64_t> offset =
            range_argument(args, command, "offset", 0, std::numeric_limits<std::int64_t>::max() / 2);
        if (!offset) return CommandReply::failure(offset.error());
        Result<std::int64_t> length = range_argument(args, command, "length", 1, largest_range_length);
        if (!length) return CommandReply::failure(length.error());
        Result<Target> target =
            open_target(path, std::move(*resolved), "failed to open file at path: " + path.string() + ": ");
        if (!target) return CommandReply::failure(target.error());
        Result<std::string> content = read_range(*target, *offset, *length);
        if (!content) return CommandReply::failure(content.error());
        // Raw bytes may not be valid UTF-8, which a JSON string has to be, so they travel as
        // Base64: 3 bytes become 4 characters. GLib allocates the text, hence g_free.
        std::unique_ptr<gchar, decltype(&g_free)> encoded(
            g_base64_encode(reinterpret_cast<const guchar*>(content->data()), content->size()), g_free);
        return CommandReply::success(std::string(encoded.get()));
    }
    if (command == "read_file" || command == "read_text_file") {
        // The limit applies to the file's bytes; for read_file the Base64 reply is about a third
        // longer than that.
        Result<std::int64_t> limit = read_limit(args, command);
        if (!limit) return CommandReply::failure(limit.error());
        Result<Target> target = open_target(path, std::move(*resolved), "failed to open file at path: " + path.string() + ": ");
        if (!target) return CommandReply::failure(target.error());
        Result<std::string> content = read_bounded(*target, *limit);
        if (!content) return CommandReply::failure(content.error());
        if (command == "read_text_file") {
            // Text with bytes that are not UTF-8 is refused rather than altered, so a caller
            // that must keep such a file can read its bytes instead.
            if (!g_utf8_validate_len(content->data(), content->size(), nullptr)) {
                return CommandReply::failure("failed to read file as text at path: " + path.string() +
                                             ": stream did not contain valid UTF-8");
            }
            return CommandReply::success(std::move(content.value()));
        }
        std::unique_ptr<gchar, decltype(&g_free)> encoded(
            g_base64_encode(reinterpret_cast<const guchar*>(content->data()), content->size()), g_free);
        return CommandReply::success(std::string(encoded.get()));
    }
    if (command == "write_text_file") {
        if (!args.contains("contents")) {
            return CommandReply::failure(invalid_args_sentence("contents", key, missing_key_reason(key, "contents")));
        }
        Result<std::string> contents = read_string(args.at("contents"));
        if (!contents) return CommandReply::failure(invalid_args_sentence("contents", key, contents.error()));
        Result<Target> target = open_target(path, std::move(*resolved), "failed to write file at path: " + path.string() + ": ");
        if (!target) return CommandReply::failure(target.error());
        // The target is the resolved place, so writing to /a/link that points to /b/x replaces x
        // inside /b and leaves the link as it was.
        Status written = write_atomically_at(target->folder.get(), target->name, path, *contents);
        if (!written) return CommandReply::failure(written.error());
        return CommandReply::success();
    }
    if (command == "remove") {
        Result<bool> recursive = optional_bool(args, command, "recursive");
        if (!recursive) return CommandReply::failure(recursive.error());
        const std::string failure = "failed to remove path: " + path.string() + ": ";
        Result<Target> target = open_target(path, std::move(*resolved), failure);
        if (!target) return CommandReply::failure(target.error());
        if (const int error = remove_name(*target, *recursive); error != 0) {
            return CommandReply::failure(failure + platform::os_error_text(error));
        }
        return CommandReply::success();
    }
    // Reached only after the path was read and checked, so an unknown command with an unusable
    // path is answered about the path instead.
    return CommandReply::failure(command_not_found_sentence(key));
}

}  // namespace velic::shell
