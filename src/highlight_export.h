#pragma once
// Highlight videos: `export_highlight_video` (checks, ffprobe probing, one FFmpeg render
// per clip, the join, a full decode check and publication), `cancel_highlight_video`,
// `reveal_highlight_video`, the request and result records, the FFmpeg command lines
// and the video tool runner.
//
// Threads: the export body and everything it calls block their caller (a blocking-pool
// worker) for as long as the renders take; each process runs through platform::run.
// `cancel_highlight_video` only touches the job registry and may run on the main thread.
// The pure functions (readers, command builders, text helpers) are thread-safe.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "output_publication.h"
#include "platform/process.h"
#include "result.h"

namespace velic {

// ---- sentences ---------------------------------------------------------------------

inline constexpr const char* highlight_export_abnormal_sentence = "Highlight export could not finish.";
// `reveal_highlight_video` has no sentence of its own for an abnormal end; it answers its
// general failure.
inline constexpr const char* reveal_highlight_video_abnormal_sentence = "Could not open the destination folder.";
inline constexpr const char* video_tool_timed_out_sentence = "Video tool timed out. Check the source and try again.";

// ---- records -------------------------------------------------------------------------

enum class Quality { standard, high };

struct HighlightEntry {
    std::uint64_t index = 0;
    std::string game_path;
    std::string clip_id;
    std::string source_path;
    std::string angle;
    double start_seconds = 0;
    std::optional<double> end_seconds;
};

struct HighlightExportArgs {
    Quality quality = Quality::high;
    std::string playlist_id;
    std::string name;
    std::vector<HighlightEntry> entries;
    std::string output_path;
    std::string job_id;
};

struct HighlightExportResult {
    std::string output_path;
    std::uint64_t clip_count = 0;
    double duration_seconds = 0;
};

// Reads the `args` value (an object, or the six-element array form). The error is the
// mismatch reason the dispatcher puts after "invalid args `args` for command ...: ".
Result<HighlightExportArgs> read_highlight_export_args(const json& value);
Result<HighlightEntry> read_highlight_entry(const json& value);

// {"outputPath":...,"clipCount":...,"durationSeconds":...} in that order; a whole
// duration keeps ".0", a duration that isn't finite is null.
std::string highlight_export_result_text(const HighlightExportResult& result);
// The same members as a (name-sorted) JSON value.
json highlight_export_result_json(const HighlightExportResult& result);

// ---- FFmpeg inputs ---------------------------------------------------------------

// "file:" followed by the path: FFmpeg then reads the path as a file and nothing else.
std::string ffmpeg_file_url(const std::filesystem::path& path);

// ---- render commands -----------------------------------------------------------------

struct VideoProbe {
    std::uint64_t video_stream_index = 0;
    std::string video_codec;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double display_width = 0;
    double display_height = 0;
    double duration = 0;
    bool has_audio = false;
    std::optional<std::uint64_t> audio_stream_index;
    std::string audio_codec;
};

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ClipRender {
    double start = 0;
    std::filesystem::path source;  // handed to FFmpeg as a file: URL
    VideoProbe probe;
    double length = 0;
    double rendered_duration = 0;
    FrameSize frame;
    Quality quality = Quality::high;
    std::filesystem::path clip_path;  // handed to FFmpeg as a file: URL
};

// Shortest text that reads back as the same double, plain notation, no exponent.
std::string seconds_text(double seconds);
std::string clip_file_name(std::uint64_t position);
std::string join_list_line(std::uint64_t position);
std::string video_filter(double length, FrameSize frame);
std::string audio_filter(double length);
std::vector<std::string> clip_render_arguments(const ClipRender& clip);
std::vector<std::string> join_arguments(Quality quality, const std::filesystem::path& joined_file);
std::vector<std::string> decode_check_arguments(const std::filesystem::path& joined_file);
// The largest frame of a quality, and the output frame fitted from the first clip's display size.
FrameSize quality_box(Quality quality);
FrameSize output_frame_size(double display_width, double display_height, Quality quality);

// ---- video tool runner ------------------------------------------------------------

inline constexpr std::chrono::seconds ffmpeg_run_limit{7200};
inline constexpr std::chrono::seconds ffprobe_run_limit{60};
// What a run keeps of each stream: ffprobe's report, and the start of a failure's message.
inline constexpr std::size_t video_tool_output_cap = 64u << 20;
inline constexpr std::size_t video_tool_error_cap = 64u << 10;

// Runs one FFmpeg or ffprobe process to its end through platform::run: the cancel token, the
// time limit and the exit are checked in that order. Answers the standard output bytes or one
// sentence. Blocking.
Result<std::string> run_video_tool(platform::ProcessOptions command, const platform::CancelToken& cancel,
                                   std::chrono::nanoseconds time_limit);

// ---- probing ---------------------------------------------------------------------

// Reads ffprobe's JSON report ("-show_streams -show_format -of json").
Result<VideoProbe> parse_probe_report(std::string_view report);
// Runs ffprobe on the file (60 s limit) and reads its report. Blocking.
Result<VideoProbe> probe_video(const std::filesystem::path& ffprobe, const std::filesystem::path& file,
                               const platform::CancelToken& cancel);

// ---- the export ------------------------------------------------------------------

// The pipeline for a verified FFmpeg: checks, probes, renders, joins, verifies, publishes.
// Sends "preparing", "rendering", "combining" and "finishing" progress (3N + 2 messages for N
// clips on success). Blocking; the caller holds the export lock and registered the job.
Result<HighlightExportResult> run_highlight_export(const std::filesystem::path& ffmpeg, const HighlightExportArgs& args,
                                                  const platform::CancelToken& cancel,
                                                  const std::shared_ptr<ProgressChannel>& progress);

// The body of `export_highlight_video`: tries the export lock, registers the job, resolves
// FFmpeg, runs the pipeline, and on every way out clears the job and releases the lock.
// Blocking-pool thread. An exception escaping it breaks the export lock; the caller then
// answers `highlight_export_abnormal_sentence`.
Result<HighlightExportResult> export_highlight_video(const AppEnvironment& app, HighlightExportArgs args,
                                                     std::shared_ptr<ProgressChannel> progress);
// The same body with the FFmpeg resolution handed in (it runs after the job is registered).
Result<HighlightExportResult> export_highlight_video_with(
    HighlightExportArgs args, std::shared_ptr<ProgressChannel> progress,
    const std::function<Result<std::filesystem::path>()>& resolve_ffmpeg);

// `cancel_highlight_video`: sets the running export's flag when the id matches exactly.
// Main thread; waits only for the registry's own short lock.
Status cancel_highlight_video(const std::string& job_id);

// `reveal_highlight_video`: shows an exported MP4, or the first entry of an export folder,
// selected in the file manager. Runs on an asynchronous worker; takes no lock.
Status reveal_highlight_video(const std::string& path, const AppEnvironment& app);

}  // namespace velic
