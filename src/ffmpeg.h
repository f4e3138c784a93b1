#pragma once
// FFmpeg setup: which FFmpeg the program uses, its verification, the short
// verification runs, and the bodies of the four FFmpeg commands.
//
// Nothing here is cached: every status request, choice and export resolves and
// verifies FFmpeg anew. Resolution and verification run under the FFmpeg check
// lock (export_locks.h); the functions that say "caller holds the lock" rely on it.
// Everything that runs processes blocks its thread: call it from the blocking pool.

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "command.h"
#include "platform/process.h"
#include "result.h"

// The two outside pages, settings of the build (override with -D...=\"https://...\").
#ifndef VELIC_FFMPEG_DOWNLOAD_PAGE
#define VELIC_FFMPEG_DOWNLOAD_PAGE "https://ffmpeg.org/download.html"
#endif
#ifndef VELIC_FFMPEG_RECOMMENDED_PAGE
#define VELIC_FFMPEG_RECOMMENDED_PAGE "https://ffmpeg.org/download.html#build-linux"
#endif

namespace velic {

// ---- addresses and sentences -------------------------------------------------

// The FFmpeg project's download page.
inline constexpr std::string_view ffmpeg_download_page = VELIC_FFMPEG_DOWNLOAD_PAGE;
// The recommended page for Linux builds: the download page's section of Linux packages and builds.
inline constexpr std::string_view ffmpeg_recommended_page = VELIC_FFMPEG_RECOMMENDED_PAGE;

inline constexpr const char* ffmpeg_ready_sentence = "FFmpeg is ready for rendered video export.";
inline constexpr const char* ffmpeg_not_configured_sentence = "Configure FFmpeg in Settings → Export to render video.";
inline constexpr const char* ffmpeg_preferences_unreadable_sentence =
    "Could not read FFmpeg preferences. Reopen Settings and try again.";
inline constexpr const char* ffmpeg_preferences_invalid_sentence =
    "Could not read FFmpeg preferences. Choose FFmpeg again in Settings → Export.";
inline constexpr const char* ffmpeg_missing_sentence =
    "The FFmpeg executable is missing or unavailable. Choose FFmpeg again in Settings → Export.";
inline constexpr const char* ffmpeg_not_verified_sentence =
    "This file could not be verified as FFmpeg. Choose a working FFmpeg executable and try again.";
inline constexpr const char* ffprobe_missing_sentence =
    "This FFmpeg copy is incomplete: ffprobe must be beside ffmpeg. Choose the recommended Release Essentials build "
    "in Settings > Export.";
inline constexpr const char* ffprobe_not_verified_sentence =
    "The companion ffprobe could not be verified. Choose the recommended complete build.";
inline constexpr const char* verification_unprepared_sentence = "Could not prepare FFmpeg verification. Try again.";
inline constexpr const char* verification_abnormal_sentence =
    "FFmpeg verification did not finish normally. Choose a working FFmpeg executable and try again.";
inline constexpr const char* choose_local_ffmpeg_sentence = "Choose a local FFmpeg executable.";

// What each command answers when its body ends abnormally (an exception escapes it).
inline constexpr const char* get_video_export_status_failure_sentence =
    "FFmpeg verification could not finish. Try again.";
inline constexpr const char* choose_ffmpeg_failure_sentence = "FFmpeg selection could not finish. Try again.";
inline constexpr const char* open_ffmpeg_download_page_failure_sentence =
    "The download page could not be opened. Try again.";
inline constexpr const char* open_ffmpeg_recommended_page_failure_sentence = "Could not open recommended build page.";

// ---- video export status -----------------------------------------------------

enum class VideoExportState { available, unavailable, not_configured };

struct VideoExportStatus {
    VideoExportState status = VideoExportState::not_configured;
    std::string message;
    // The FFmpeg the status is about; nullopt when no candidate is involved. An empty path
    // is a candidate too (an empty MORVANE_FFMPEG).
    std::optional<std::filesystem::path> ffmpeg_path;
};

// {"ffmpegPath": text or null, "message", "status"}; a path that is not valid UTF-8 is shown
// with replacement characters.
json to_json(const VideoExportStatus& status);
// A status as the page receives it: "status", "message", "ffmpegPath", in that order.
// Takes the object to_json wrote; any other value (null for a cancelled choice) is sent as it is.
CommandReply video_export_status_reply(const Result<json>& status);
std::string_view state_name(VideoExportState state);

// Resolves and verifies FFmpeg from the workspace setting, then MORVANE_FFMPEG, then PATH.
// Never fails: every problem is a status. Caller holds the FFmpeg check lock. Blocking.
VideoExportStatus video_export_status(const AppEnvironment& app);

// "available" for the path with the ready sentence.
VideoExportStatus ffmpeg_ready_status(const std::filesystem::path& ffmpeg);

// The "ffmpeg" files of the absolute entries of a PATH value, in entry order (a folder listed
// twice gives its file twice). Relative and empty entries are skipped. Only tests existence.
std::vector<std::filesystem::path> ffmpeg_candidates_on_path(std::string_view search_path);

// The FFmpeg executable an export must use, or the status message as the error.
// Takes the FFmpeg check lock (waiting for it), verifies, releases it. Blocking.
Result<std::filesystem::path> resolve_ffmpeg_for_export(const AppEnvironment& app);

// ---- verification ------------------------------------------------------------

struct CapabilityProbe {
    std::string_view flag;                    // the listing flag, e.g. "-encoders"
    std::span<const std::string_view> names;  // names its listing must offer, in order
};

// The seven listings every export relies on, checked in this order.
const std::array<CapabilityProbe, 7>& ffmpeg_capability_probes();

// Checks that the file is an executable FFmpeg with a working ffprobe beside it and every
// capability the exports use. The first failure's sentence, or success. Runs up to nine
// short processes. Caller holds the FFmpeg check lock. Blocking.
Status verify_ffmpeg(const std::filesystem::path& ffmpeg);

// ---- processes -----------------------------------------------------------------

// A process description for the executable with standard input closed (the null device) and
// nothing else set; the caller adds arguments and routes the output.
platform::ProcessOptions hidden_command(const std::filesystem::path& executable);

// A run fails once the whole seconds elapsed since its start exceed this.
inline constexpr long long verification_time_limit_whole_seconds = 4;
// Per output file: exactly this many bytes pass, one more fails.
inline constexpr std::size_t verification_output_limit = 65536;

// Runs one verification command with its output sent to "stdout" and "stderr" files in a
// fresh "velic-ffmpeg-check-{pid}-{nanos}" folder of the system temporary folder (TMPDIR),
// bounded in time and size through platform::run (the files' sizes are checked every round,
// before the time and the exit); the folder is always removed. Answers stdout's bytes, "\n",
// stderr's bytes, "\n" (undecoded), or one sentence. Blocking, for about 5 s at most.
Result<std::string> run_verification_probe(const platform::ProcessOptions& command);

// Every I/O error of a verification run becomes the not-verified sentence; its text is dropped.
std::string not_verified_error(const std::error_code& error);

// Deletes "stdout", "stderr" and then the (then empty) folder; ignores every error.
void remove_verification_folder(const std::filesystem::path& folder);

// A run's guard cannot remove its folder when the program ends (the window closed, a crash)
// while the run is on. Called at start-up: removes, as remove_verification_folder does, every
// "velic-ffmpeg-check-{pid}-{nanos}" folder (not a link) of `temp_folder` whose process id is
// neither this process nor a running process. Other entries are never touched; ignores every
// error. Blocking, brief.
void remove_abandoned_verification_folders(const std::filesystem::path& temp_folder);

// ---- command bodies --------------------------------------------------------------
// None of the four commands takes arguments. Each body blocks: run it on the blocking pool.
// An exception escaping a body is its abnormal end: answer the matching failure sentence.

// `get_video_export_status`: waits for the FFmpeg check lock, answers the VideoExportStatus.
// Fails only when the lock is broken.
Result<json> get_video_export_status_blocking(const AppEnvironment& app);

// `choose_ffmpeg`: only tries the FFmpeg check lock and holds it through the file dialog and
// the verification. Answers the "available" status for the chosen file, null when the dialog
// was cancelled, or the verification's sentence. Stores nothing.
Result<json> choose_ffmpeg_blocking(const AppEnvironment& app);

// `open_ffmpeg_download_page` and `open_ffmpeg_recommended_page`: open the page in the
// default browser; null on success. Take no lock.
Result<json> open_ffmpeg_download_page_blocking(const AppEnvironment& app);
Result<json> open_ffmpeg_recommended_page_blocking(const AppEnvironment& app);

// The chosen item as a local path: a plain path, or a "file:" address of this computer.
// Anything else, text that is not UTF-8, or a NUL character: "Choose a local FFmpeg executable.".
Result<std::filesystem::path> local_path_from_choice(std::string_view chosen);

}  // namespace velic
