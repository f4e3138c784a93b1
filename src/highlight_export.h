#pragma once
// Highlight videos: `export_highlight_video` (checks, ffprobe probing, one FFmpeg render
// per clip, the join, a full decode check and publication), `cancel_highlight_video`,
// `reveal_highlight_video` and the video tool runner. The records live in
// highlight_records.h, ffprobe's report in highlight_probe_report.h and the FFmpeg command
// lines in highlight_render_arguments.h.
//
// Threads: the export body and everything it calls block their caller (a blocking-pool
// worker) for as long as the renders take; each process runs through platform::run.
// `cancel_highlight_video` only touches the job registry and may run on the main thread.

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
#include "highlight_probe_report.h"
#include "highlight_records.h"
#include "highlight_render_arguments.h"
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
