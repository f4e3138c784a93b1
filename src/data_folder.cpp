/*
 * Probes whether folders accept writes, and clears out temporary files left by saves that never
 * finished. The probe creates a missing folder, writes one byte to a new file there and turns the
 * first failure into a warning sentence. The clean-up walks down from the application data folder
 * through open descriptors rather than full paths, deleting a regular file only when its name fits
 * the save pattern and its last change is before a cutoff. An entry that cannot be examined,
 * opened or deleted is skipped, so the count covers successful removals only.
 */
#include "data_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/files.h"

namespace velic {

namespace fs = std::filesystem;

namespace {

struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

constexpr std::string_view save_marker = ".velic-write-";
constexpr std::string_view save_extension = ".tmp";
// Depth is 0 at the application data folder, so a folder at depth 16 is still scanned but those
// inside it are not. The limit also bounds open descriptors, since each level keeps its listing
// open while it descends.
constexpr int deepest_folder = 16;

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::string> save_problem(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return platform::os_error_text(error.value());
    if (!fs::is_directory(folder, error)) return platform::os_error_text(ENOTDIR);
    // The probe's name is one that the start-up clean-up removes should it ever be left behind.
    const fs::path probe = folder / (".probe" + std::string(save_marker) +
                                     platform::temporary_name("", std::string(save_extension)).substr(1));
    // O_EXCL makes the open fail when the name already exists, so the probe cannot overwrite a
    // file.
    platform::FileDescriptor file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) return platform::os_error_text(errno);
    const bool written = ::write(file.get(), "x", 1) == 1;
    // Copied at once, because the close and unlink below may change errno.
    const int write_error = errno;
    // Some file systems report a failed write only on close, so this result counts as well.
    const int close_error = file.close();
    ::unlink(probe.c_str());
    if (!written) return platform::os_error_text(write_error);
    if (close_error != 0) return platform::os_error_text(close_error);
    return std::nullopt;
}

std::size_t remove_in(int folder_fd, std::chrono::system_clock::time_point cutoff, int depth, bool top) {
    // The callers pass an O_PATH descriptor, which cannot be listed, so the same folder is opened
    // again for reading.
    platform::FileDescriptor listing(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return 0;
    std::unique_ptr<DIR, CloseFolder> folder(::fdopendir(listing.get()));
    if (!folder) return 0;
    const int fd = listing.release();  // the DIR owns it now
    std::size_t removed = 0;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            // Only a webview folder directly under the root is exempt; one deeper down is scanned.
            if (!(top && name == "webview")) folders.push_back(name);
            continue;
        }
        if (!S_ISREG(info.st_mode) || !is_interrupted_save_name(name)) continue;
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        // A recent file may belong to a save still in progress. With a minimum age of 60 seconds
        // at 12:01:00, a file changed at 11:59:59 goes and one changed at exactly 12:00:00 stays.
        if (changed < cutoff && ::unlinkat(fd, name.c_str(), 0) == 0) ++removed;
    }
    if (depth >= deepest_folder) return removed;
    for (const std::string& name : folders) {
        // O_NOFOLLOW covers a folder replaced by a link since the fstatat above.
        platform::FileDescriptor inner(::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner) removed += remove_in(inner.get(), cutoff, depth + 1, false);
    }
    return removed;
}

}  // namespace

std::string cannot_save_sentence(const fs::path& folder, std::string_view reason) {
    return "Velic Zizi cannot save to " + folder.string() + ": " + std::string(reason) + ". Changes will not be kept.";
}

std::optional<std::string> check_data_folders(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        if (std::optional<std::string> problem = save_problem(folder)) return cannot_save_sentence(folder, *problem);
    }
    return std::nullopt;
}

bool is_interrupted_save_name(std::string_view name) {
    // ".<name>.velic-write-<digits>-<digits>.tmp"
    if (name.size() < 2 || name.front() != '.') return false;
    if (name.size() <= save_extension.size() || name.substr(name.size() - save_extension.size()) != save_extension) {
        return false;
    }
    const std::size_t marker = name.rfind(save_marker);
    if (marker == std::string_view::npos || marker < 2) return false;
    // For ".a.velic-write-12-34.tmp" (24 characters) the marker is at 2 and 13 long, so this takes
    // 24 - 4 - 2 - 13 = 5 characters from 15: "12-34".
    const std::string_view numbers =
        name.substr(marker + save_marker.size(), name.size() - save_extension.size() - marker - save_marker.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos) return false;
    return all_digits(numbers.substr(0, dash)) && all_digits(numbers.substr(dash + 1));
}

std::size_t remove_interrupted_saves(const fs::path& app_data, std::chrono::seconds min_age) {
    platform::FileDescriptor root(::open(app_data.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root) return 0;
    return remove_in(root.get(), std::chrono::system_clock::now() - min_age, 0, true);
}

}  // namespace velic
