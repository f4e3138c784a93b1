/*
 * Decides which FFmpeg executable exports use and proves it by running it. A status request takes
 * one candidate source in turn (settings file, environment variable, then the PATH folders) and
 * passes each candidate to verify_ffmpeg, which checks the file, its neighbouring ffprobe and
 * seven capability listings. Each of those runs goes through run_verification_probe, which
 * captures output in a short-lived private folder and hands back text that the small parsers at
 * the top search. The result travels as a VideoExportStatus or a sentence, and the command bodies
 * turn it into JSON. The command bodies and resolve_ffmpeg_for_export take the FFmpeg check lock
 * themselves, while the functions below them expect it to be held already.
 */
#include "ffmpeg.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "export_locks.h"
#include "json_reading.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace velic {
namespace {

namespace fs = std::filesystem;

// ---- text --------------------------------------------------------------------

using text::is_white_space;

// Returns a view into the caller's text, so that text must outlive the result. Text made only of
// white space gives an empty view.
std::u32string_view trim(std::u32string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

// Lines end at a line feed; a carriage return right before it is dropped; a last line
// without a line feed counts.
std::vector<std::u32string_view> split_lines(std::u32string_view text) {
    std::vector<std::u32string_view> lines;
    while (!text.empty()) {
        // Without a line feed, find gives npos and substr then takes the whole rest, which is the
        // last line. "a\r\nb" gives "a" and "b"; "a\n" gives only "a", because the loop ends once
        // nothing is left after the line feed.
        const auto end = text.find(U'\n');
        std::u32string_view line = text.substr(0, end);
        if (end != std::u32string_view::npos && !line.empty() && line.back() == U'\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::u32string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::u32string_view> split_words(std::u32string_view line) {
    std::vector<std::u32string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_white_space(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_white_space(line[i])) ++i;
        // Trailing white space brings i to the end with no word begun; the test keeps that from
        // adding an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool starts_with_ascii(std::u32string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast keeps a prefix character from being widened as a negative number where char is
        // signed, which would never equal a code point.
        if (text[i] != static_cast<unsigned char>(prefix[i])) return false;
    }
    return true;
}

// One matching line anywhere in the output is enough, so warnings printed around it do no harm.
// The prefix has 15 characters and the trimmed line must be longer: "ffmpeg version 7" has 16 and
// passes, while the bare words have 14 once trimmed and fail.
bool has_ffmpeg_version_line(std::u32string_view output) {
    constexpr std::string_view prefix = "ffmpeg version ";
    for (auto line : split_lines(output)) {
        const auto trimmed = trim(line);
        if (starts_with_ascii(trimmed, prefix) && trimmed.size() > prefix.size()) return true;
    }
    return false;
}

bool has_ffprobe_version_line(std::u32string_view output) {
    constexpr std::string_view prefix = "ffprobe version ";
    for (auto line : split_lines(output)) {
        // The prefix is tested on the untrimmed line, so an indented line does not count. Trimming
        // then only shortens the end, so a line with nothing but blanks after the prefix falls
        // below the required length.
        if (starts_with_ascii(line, prefix) && trim(line).size() > prefix.size()) return true;
    }
    return false;
}

// The names a listing offers: the second word of each line, split at every ",".
std::vector<std::string> offered_names(std::u32string_view output) {
    std::vector<std::string> names;
    for (auto line : split_lines(output)) {
        const auto words = split_words(line);
        // Blank lines and single-word lines have no name column. Headings with two or more words
        // do add stray entries, which matter only if they equal a wanted name.
        if (words.size() < 2) continue;
        std::u32string_view column = words[1];
        // Formats may share one line under several names: "mov,mp4,m4a" is stored as three
        // entries, so a search for "mov" finds a whole name and needs no substring match.
        for (;;) {
            const auto comma = column.find(U',');
            names.push_back(text::encode(column.substr(0, comma)));
            if (comma == std::u32string_view::npos) break;
            column.remove_prefix(comma + 1);
        }
    }
    return names;
}

// For display only: bytes that are not valid UTF-8 are replaced, so the text may no longer open
// the same file.
std::string path_text(const fs::path& path) { return text::lossy(path.native()); }

// ---- checks on files ---------------------------------------------------------

bool names_regular_file(const fs::path& path) {
    // c_str() would end at an embedded NUL and stat would then test a different, shorter path.
    // stat follows links, so a link to a regular file passes.
    if (platform::contains_nul(path.native())) return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// access answers for the real user and group of this process, and for a path that cannot be
// reached the answer is simply false.
bool is_executable_by_us(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0; }

// ---- the verification folder -------------------------------------------------

class VerificationFolderGuard {
public:
    explicit VerificationFolderGuard(fs::path folder) : m_folder(std::move(folder)) {}
    // Runs on each way out of run_verification_probe, early failures included. Copying is disabled
    // because a second guard would delete the folder while the first one's run still needs it.
    ~VerificationFolderGuard() { remove_verification_folder(m_folder); }
    VerificationFolderGuard(const VerificationFolderGuard&) = delete;
    VerificationFolderGuard& operator=(const VerificationFolderGuard&) = delete;

private:
    fs::path m_folder;
};

// Creates (or truncates) an empty file for writing.
std::error_code create_empty_file(const fs::path& path) {
    // The close-on-exec flag keeps the descriptor out of child processes, and mode 0600 keeps the
    // output private to this user.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {errno, std::generic_category()};
    ::close(fd);
    return {};
}

// Reads at most `limit` bytes of the file and appends them to `out`.
std::error_code append_file_head(const fs::path& path, std::size_t limit, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    char buffer[16384];
    std::size_t kept = 0;
    std::error_code error;
    while (kept < limit) {
        // Asks for no more than is still allowed, so `kept` cannot pass `limit`. With a limit of
        // 65536 and this 16384-byte buffer, four full reads reach it.
        const std::size_t want = std::min(sizeof buffer, limit - kept);
        const ssize_t count = ::read(fd, buffer, want);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // errno is saved before close can overwrite it. Bytes read before the error stay in
            // `out`, so a caller must drop `out` on failure.
            error = {errno, std::generic_category()};
            break;
        }
        if (count == 0) break;
        out.append(buffer, static_cast<std::size_t>(count));
        kept += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return error;
}

// The size of a file by its path (without opening it).
std::optional<std::uintmax_t> file_size_by_path(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

// ---- the workspace setting ---------------------------------------------------

struct UserChoice {
    std::optional<fs::path> path;        // the chosen FFmpeg, when there is one
    std::optional<std::string> problem;  // the sentence when the preferences can't be read
};

UserChoice read_user_choice(const AppEnvironment& app) {
    if (app.app_data_dir.empty()) return {std::nullopt, ffmpeg_preferences_unreadable_sentence};
    const fs::path settings = app.app_data_dir / "workspace-settings" / "settings.json";
    const int fd = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a settings file that does not exist counts as "no choice made". Other failures to
        // open it are reported, so a choice that cannot be read is not silently replaced by some
        // other FFmpeg.
        if (errno == ENOENT) return {};
        return {std::nullopt, ffmpeg_preferences_unreadable_sentence};
    }
    std::string text;
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failed = true;
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    if (failed) return {std::nullopt, ffmpeg_preferences_unreadable_sentence};

    const json document = parse_json_or_discarded(text);
    // Broken JSON is a problem the user must see, but valid JSON with a missing or wrongly typed
    // section or value means no choice, as the returns below show.
    if (document.is_discarded()) return {std::nullopt, ffmpeg_preferences_invalid_sentence};
    if (!document.is_object()) return {};
    const auto section = document.find("export");
    if (section == document.end() || !section->is_object()) return {};
    const auto value = section->find("customFfmpegPath");
    if (value == section->end() || !value->is_string()) return {};
    std::string trimmed = text::trim_white_space(value->get_ref<const std::string&>());
    // A setting of only white space counts as no choice; otherwise it would become an empty path
    // that fails verification and blocks the search.
    if (trimmed.empty()) return {};
    return {fs::path(std::move(trimmed)), std::nullopt};
}

VideoExportStatus unavailable(std::string message, std::optional<fs::path> ffmpeg) {
    return {VideoExportState::unavailable, std::move(message), std::move(ffmpeg)};
}

// Used for the two explicit sources. A failure here is final: the status names the failing path,
// and no other source is tried.
VideoExportStatus status_for_single_candidate(const fs::path& candidate) {
    const Status verified = verify_ffmpeg(candidate);
    if (verified) return ffmpeg_ready_status(candidate);
    return unavailable(verified.error(), candidate);
}

// The order of names in these lists is the order in which missing ones appear in the error
// sentence. The arrays have static storage, which the spans in capability_probes rely on.
constexpr std::string_view encoder_names[] = {"libx264", "aac", "pcm_s16le"};
constexpr std::string_view decoder_names[] = {"h264", "aac", "pcm_s16le"};
constexpr std::string_view filter_names[] = {"trim", "scale", "setsar",    "pad",  "fps",
                                             "tpad", "atrim", "aresample", "apad", "anullsrc"};
constexpr std::string_view device_names[] = {"lavfi"};
constexpr std::string_view demuxer_names[] = {"concat", "mov", "matroska"};
constexpr std::string_view muxer_names[] = {"mp4", "matroska", "null"};
constexpr std::string_view pixel_format_names[] = {"yuv420p"};

// verify_ffmpeg starts one process per row and stops at the first row with a missing name. The row
// count is part of the type, so adding a row also means changing the 7 here and in the header's
// accessor.
constexpr std::array<CapabilityProbe, 7> capability_probes = {{
    {"-encoders", encoder_names},
    {"-decoders", decoder_names},
    {"-filters", filter_names},
    {"-devices", device_names},
    {"-demuxers", demuxer_names},
    {"-muxers", muxer_names},
    {"-pix_fmts", pixel_format_names},
}};

Result<std::u32string> run_and_decode(const fs::path& executable, std::vector<std::string> arguments) {
    platform::ProcessOptions command = hidden_command(executable);
    command.arguments = std::move(arguments);
    Result<std::string> output = run_verification_probe(command);
    if (!output) return fail(output.error());
    // Lossy decoding lets output with stray bytes still be searched; the names looked for are
    // plain ASCII and are not affected.
    return text::decode_lossy(output.value());
}

std::string address_without_section(std::string_view address) {
    // With no "#", find gives npos and the whole address is kept.
    return std::string(address.substr(0, address.find('#')));
}

// The -1 marks a character that is not a hex digit; it must be ruled out before the value enters
// arithmetic.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- status ------------------------------------------------------------------

std::string_view state_name(VideoExportState state) {
    switch (state) {
        case VideoExportState::available:
            return "available";
        case VideoExportState::unavailable:
            return "unavailable";
        case VideoExportState::not_configured:
            return "not_configured";
    }
    // Reached only when the value is none of the enumerators, such as one cast from an integer.
    return "unavailable";
}

json to_json(const VideoExportStatus& status) {
    json out = json::object();
    out["status"] = std::string(state_name(status.status));
    out["message"] = text::lossy(status.message);
    // Tests whether a path is present, not whether it is empty: an empty candidate path gives ""
    // and only a missing one gives null.
    out["ffmpegPath"] = status.ffmpeg_path ? json(path_text(*status.ffmpeg_path)) : json(nullptr);
    return out;
}

CommandReply video_export_status_reply(const Result<json>& status) {
    if (!status) return CommandReply::failure(status.error());
    const json& value = status.value();
    if (!value.is_object()) return CommandReply::success(value);
    // Written by hand to fix the order of the keys; each value still goes through dump() for
    // quoting and escaping. An object lacking one of the three keys makes at() throw, so only
    // objects from to_json belong here.
    return CommandReply::success_text("{\"status\":" + value.at("status").dump() + ",\"message\":" +
                                      value.at("message").dump() + ",\"ffmpegPath\":" + value.at("ffmpegPath").dump() +
                                      "}");
}

VideoExportStatus ffmpeg_ready_status(const fs::path& ffmpeg) {
    return {VideoExportState::available, ffmpeg_ready_sentence, ffmpeg};
}

std::vector<fs::path> ffmpeg_candidates_on_path(std::string_view search_path) {
    std::vector<fs::path> candidates;
    while (true) {
        const auto colon = search_path.find(':');
        const std::string_view entry = search_path.substr(0, colon);
        // Only absolute entries can succeed, since verify_ffmpeg refuses relative paths. In
        // "/a:b::/c", the folders /a and /c are looked at; "b" and the empty entry are passed
        // over.
        if (!entry.empty() && entry.front() == '/') {
            fs::path candidate = fs::path(std::string(entry)) / "ffmpeg";
            if (names_regular_file(candidate)) candidates.push_back(std::move(candidate));
        }
        // Tested after the entry is handled, so the last entry, which has no colon behind it, is
        // still examined. An empty PATH value makes one round and finds nothing.
        if (colon == std::string_view::npos) break;
        search_path.remove_prefix(colon + 1);
    }
    return candidates;
}

VideoExportStatus video_export_status(const AppEnvironment& app) {
    const UserChoice choice = read_user_choice(app);
    if (choice.problem) return unavailable(*choice.problem, std::nullopt);
    if (choice.path) return status_for_single_candidate(*choice.path);

    // Being set is what counts: an empty value is still a candidate, fails as not absolute, and
    // keeps PATH from being searched.
    if (const char* configured = std::getenv("MORVANE_FFMPEG"))
        return status_for_single_candidate(fs::path(configured));

    const char* search_path = std::getenv("PATH");
    std::optional<VideoExportStatus> last_failure;
    // An unset PATH must become "", because a string_view cannot be built from a null pointer.
    for (const fs::path& candidate : ffmpeg_candidates_on_path(search_path ? search_path : "")) {
        const Status verified = verify_ffmpeg(candidate);
        if (verified) return ffmpeg_ready_status(candidate);
        // Each failure replaces the one before. If two candidates on PATH both fail, the user sees
        // the sentence and path of the second; "not configured" is left for when there was no
        // candidate at all.
        last_failure = unavailable(verified.error(), candidate);
    }
    if (last_failure) return *last_failure;
    return {VideoExportState::not_configured, ffmpeg_not_configured_sentence, std::nullopt};
}

Result<fs::path> resolve_ffmpeg_for_export(const AppEnvironment& app) {
    std::optional<BreakableLock::Guard> guard = ffmpeg_check_lock().lock();
    // No guard means the lock is broken; the export then fails with the same sentence as when
    // nothing is configured.
    if (!guard) return fail(ffmpeg_not_configured_sentence);
    VideoExportStatus status = video_export_status(app);
    // The lock covers only the check. `status` is a local copy, so it can be read after the
    // release, and other checks need not wait for the export itself.
    guard.reset();
    if (status.status == VideoExportState::available && status.ffmpeg_path) return std::move(*status.ffmpeg_path);
    return fail(std::move(status.message));
}

// ---- verification ------------------------------------------------------------

const std::array<CapabilityProbe, 7>& ffmpeg_capability_probes() { return capability_probes; }

Status verify_ffmpeg(const fs::path& ffmpeg) {
    // The file tests come first because they are cheap and no process should be started for a path
    // that cannot work. A relative path gets the same answer as a missing file.
    if (!ffmpeg.is_absolute() || !names_regular_file(ffmpeg)) return fail(ffmpeg_missing_sentence);
    if (!is_executable_by_us(ffmpeg)) return fail(ffmpeg_not_verified_sentence);

    Result<std::u32string> version = run_and_decode(ffmpeg, {"-version"});
    if (!version) return fail(version.error());
    if (!has_ffmpeg_version_line(version.value())) return fail(ffmpeg_not_verified_sentence);

    // The neighbour is found from the path as given, without resolving links: for a link to
    // ffmpeg, ffprobe must be in the link's folder, not the target's.
    const fs::path ffprobe = ffmpeg.parent_path() / "ffprobe";
    if (!names_regular_file(ffprobe)) return fail(ffprobe_missing_sentence);
    Result<std::u32string> probe_version = run_and_decode(ffprobe, {"-version"});
    if (!probe_version) return fail(probe_version.error());
    if (!has_ffprobe_version_line(probe_version.value())) return fail(ffprobe_not_verified_sentence);

    // All missing names of one listing are gathered before failing, but later listings are not
    // run. A build without libx264 and aac encoders reports "Missing -encoders: libx264, aac" and
    // says nothing about filters.
    for (const CapabilityProbe& probe : capability_probes) {
        Result<std::u32string> listing = run_and_decode(ffmpeg, {"-hide_banner", std::string(probe.flag)});
        if (!listing) return fail(listing.error());
        const std::vector<std::string> offered = offered_names(listing.value());
        std::string missing;
        for (std::string_view name : probe.names) {
            if (std::find(offered.begin(), offered.end(), name) != offered.end()) continue;
            if (!missing.empty()) missing += ", ";
            missing += name;
        }
        if (!missing.empty()) {
            return fail("This FFmpeg build cannot export highlight video. Missing " + std::string(probe.flag) + ": " +
                        missing + ". Choose the recommended Release Essentials build in Settings > Export.");
        }
    }
    return success();
}

// ---- processes -----------------------------------------------------------------

platform::ProcessOptions hidden_command(const fs::path& executable) {
    platform::ProcessOptions options;
    options.program = executable;
    return options;
}

std::string not_verified_error(const std::error_code&) { return ffmpeg_not_verified_sentence; }

// The files must go first, as rmdir removes only an empty folder. Nothing is deleted recursively,
// so a folder holding some other file stays in place.
void remove_verification_folder(const fs::path& folder) {
    ::unlink((folder / "stdout").c_str());
    ::unlink((folder / "stderr").c_str());
    ::rmdir(folder.c_str());
}

namespace {

// The process id of a verification folder's name: "velic-ffmpeg-check-", decimal digits, "-",
// decimal digits, nothing more.
std::optional<pid_t> verification_folder_process(std::string_view name) {
    constexpr std::string_view prefix = "velic-ffmpeg-check-";
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid_text = name.substr(0, dash);
    const std::string_view nanos_text = name.substr(dash + 1);
    const auto all_digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Nine digits at most keeps the value at or below 999999999, which fits a 32-bit pid_t without
    // overflow. A second dash also fails here: "12-3-4" splits into "12" and "3-4", and the latter
    // is not all digits.
    if (!all_digits(pid_text) || !all_digits(nanos_text) || pid_text.size() > 9) return std::nullopt;
    pid_t pid = 0;
    // Builds the number from the left: "412" goes 4, then 41, then 412.
    for (const char c : pid_text) pid = pid * 10 + (c - '0');
    return pid;
}

// Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs to
// someone else, so it counts as running. Zero and negative ids are ruled out first because kill
// would address process groups with them.
bool process_is_running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

void remove_abandoned_verification_folders(const fs::path& temp_folder) {
    std::error_code error;
    fs::directory_iterator entries(temp_folder, error);
    if (error) return;
    for (const fs::directory_entry& entry : entries) {
        const std::optional<pid_t> pid = verification_folder_process(entry.path().filename().native());
        // Folders of this process may belong to a run in progress. A process id since reused by
        // another program also keeps its folder, which costs only a leftover.
        if (!pid || *pid == ::getpid() || process_is_running(*pid)) continue;
        struct stat info {};
        // lstat looks at the entry itself, so a link to a folder is not a directory here and its
        // target is left alone.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        remove_verification_folder(entry.path());
    }
}

Result<std::string> run_verification_probe(const platform::ProcessOptions& command) {
    std::error_code temp_error;
    const fs::path temp = fs::temp_directory_path(temp_error);
    if (temp_error) return fail(verification_unprepared_sentence);
    const fs::path folder = temp / platform::temporary_name("velic-ffmpeg-check");
    // mkdir fails if the name already exists, even as a link, so success means the folder is new
    // and belongs to this run. Mode 0700 keeps other users out.
    if (::mkdir(folder.c_str(), 0700) != 0) return fail(verification_unprepared_sentence);
    // Created only after mkdir succeeded; any earlier, a name clash would make the guard clean up
    // a folder this run did not create.
    VerificationFolderGuard guard(folder);

    const fs::path stdout_file = folder / "stdout";
    const fs::path stderr_file = folder / "stderr";
    if (auto error = create_empty_file(stdout_file)) return fail(not_verified_error(error));
    if (auto error = create_empty_file(stderr_file)) return fail(not_verified_error(error));

    // Works on a copy, keeping the caller's program and arguments and replacing only where the
    // output goes.
    platform::ProcessOptions options = command;
    options.stdout_mode = platform::OutputMode::file;
    options.stdout_file = stdout_file;
    options.stderr_mode = platform::OutputMode::file;
    options.stderr_file = stderr_file;

    // Each round looks at the two files' sizes before the time and the exit state.
    auto output_over_limit = [&stdout_file, &stderr_file] {
        for (const fs::path* file : {&stdout_file, &stderr_file}) {
            const auto size = file_size_by_path(*file);
            // A file whose size cannot be read counts as over the limit, so a run whose output can
            // no longer be watched is stopped. Exactly 65536 bytes still pass.
            if (!size || *size > verification_output_limit) return true;
        }
        return false;
    };
    platform::RunLimits limits;
    // The limit is stated in whole elapsed seconds: 4.9 seconds count as 4 and are allowed, while
    // 5.0 count as 5 and exceed it. One second is added to express that as a plain duration.
    limits.time_limit = std::chrono::seconds(verification_time_limit_whole_seconds + 1);
    limits.stop_requested = output_over_limit;
    const platform::RunResult run = platform::run(options, limits);

    if (std::holds_alternative<platform::FailedToStart>(run.outcome)) return fail(ffmpeg_not_verified_sentence);
    // The sizes are checked once more because a process can write a burst and exit between two
    // rounds; without this, append_file_head would quietly cut the output at the limit.
    if (std::holds_alternative<platform::Cancelled>(run.outcome) ||
        std::holds_alternative<platform::TimedOut>(run.outcome) || output_over_limit())
        return fail(verification_abnormal_sentence);
    // The process ended by itself but without success, so its output is not even looked at.
    if (!run.succeeded()) return fail(ffmpeg_not_verified_sentence);

    std::string captured;
    if (auto error = append_file_head(stdout_file, verification_output_limit, captured))
        return fail(not_verified_error(error));
    // The line feed keeps the first line of stderr from joining an unfinished last line of stdout,
    // which would hide it from the line-based parsers.
    captured.push_back('\n');
    if (auto error = append_file_head(stderr_file, verification_output_limit, captured))
        return fail(not_verified_error(error));
    captured.push_back('\n');
    return captured;
}

// ---- command bodies --------------------------------------------------------------

Result<json> get_video_export_status_blocking(const AppEnvironment& app) {
    std::optional<BreakableLock::Guard> guard = ffmpeg_check_lock().lock();
    // A broken lock is an error of the command, whereas each FFmpeg problem found below is a
    // successful answer carrying a status.
    if (!guard) return fail(ffmpeg_check_unavailable_sentence);
    const VideoExportStatus status = video_export_status(app);
    guard.reset();
    return to_json(status);
}

Result<fs::path> local_path_from_choice(std::string_view chosen) {
    if (platform::contains_nul(chosen) || !text::is_valid(chosen)) return fail(choose_local_ffmpeg_sentence);
    constexpr std::string_view file_scheme = "file:";
    // The length is tested first because equal reads five characters of `chosen` without checking
    // its end. Only the input is lowered, so "FILE:" is accepted too.
    const bool has_file_scheme = chosen.size() >= file_scheme.size() &&
                                 std::equal(file_scheme.begin(), file_scheme.end(), chosen.begin(), [](char a, char b) {
                                     return a == std::tolower(static_cast<unsigned char>(b));
                                 });
    if (!has_file_scheme) {
        // Another address ("scheme:..."), rather than a path, is not a local file.
        const auto colon = chosen.find(':');
        const auto slash = chosen.find('/');
        // A colon marks a scheme only when something precedes it and no slash does: "/tmp/a:b"
        // stays a path, while "smb:share" is refused. The loop below also lets "my file:x" through
        // as a path, since a scheme cannot hold a space.
        if (colon != std::string_view::npos && colon > 0 && (slash == std::string_view::npos || colon < slash)) {
            bool scheme = std::isalpha(static_cast<unsigned char>(chosen[0])) != 0;
            for (std::size_t i = 1; scheme && i < colon; ++i) {
                const char c = chosen[i];
                scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
            }
            if (scheme) return fail(choose_local_ffmpeg_sentence);
        }
        // The path may still be relative here; verify_ffmpeg is what refuses it.
        return fs::path(std::string(chosen));
    }

    std::string_view rest = chosen.substr(file_scheme.size());
    // Two slashes introduce a host. From "//localhost/opt/ffmpeg" the host is "localhost" and
    // "/opt/ffmpeg" remains; with three slashes the host is empty, which also means this computer.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (slash == std::string_view::npos) return fail(choose_local_ffmpeg_sentence);
        if (!host.empty() && host != "localhost") return fail(choose_local_ffmpeg_sentence);
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') return fail(choose_local_ffmpeg_sentence);
    // Cut before decoding, so a "?" or "#" that belongs to the file name and was written as %3F or
    // %23 survives.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the text and be hex. "%20" becomes 2 * 16 + 0 = 32, a space;
        // an incomplete or malformed escape such as "%zz" is kept as written.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2])));
            i += 2;
        } else {
            decoded.push_back(rest[i]);
        }
    }
    // The check at the top saw only the encoded text; escapes such as %00 or %FF can bring in a
    // NUL or invalid UTF-8, so the decoded bytes are tested again.
    if (platform::contains_nul(decoded) || !text::is_valid(decoded)) return fail(choose_local_ffmpeg_sentence);
    return fs::path(std::move(decoded));
}

Result<json> choose_ffmpeg_blocking(const AppEnvironment& app) {
    if (!app.desktop) return fail(choose_ffmpeg_failure_sentence);
    auto [state, guard] = ffmpeg_check_lock().try_lock();
    // Does not wait, since another holder may be sitting in an open file dialog for as long as the
    // user likes. Every state other than acquired gets the busy answer.
    if (state != BreakableLock::TryState::acquired) return fail(ffmpeg_check_busy_sentence);

    DesktopServices::FileFilter executables{"Executable", {"*"}, true};
    const std::optional<std::string> chosen = app.desktop->choose_file("Choose FFmpeg", {executables});
    // Cancelling is a success with null, and the guard's destructor releases the lock on this and
    // the next early return.
    if (!chosen) return json(nullptr);
    Result<fs::path> path = local_path_from_choice(*chosen);
    if (!path) return fail(path.error());
    const Status verified = verify_ffmpeg(path.value());
    guard.reset();
    if (!verified) return fail(verified.error());
    // Only the checked path is reported; the settings file is not written here, so a later status
    // request does not know of this choice by itself.
    return to_json(ffmpeg_ready_status(path.value()));
}

Result<json> open_ffmpeg_download_page_blocking(const AppEnvironment& app) {
    const std::string address(ffmpeg_download_page);
    // A missing desktop service is treated like a failed opening, and the sentence carries the
    // address so the user can go there by hand.
    if (!app.desktop || !app.desktop->open_url(address)) {
        return fail("The download page could not be opened. Try again, or visit " + address + " in your browser.");
    }
    return json(nullptr);
}

Result<json> open_ffmpeg_recommended_page_blocking(const AppEnvironment& app) {
    if (!app.desktop || !app.desktop->open_url(std::string(ffmpeg_recommended_page))) {
        // The full address is what gets opened; only the error sentence leaves out the part from
        // "#" on.
        return fail("Could not open " + address_without_section(ffmpeg_recommended_page) + ".");
    }
    return json(nullptr);
}

}  // namespace velic
