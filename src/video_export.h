#pragma once
// `export_playlist_video`: joins a list of video files into one new MP4 with a single
// FFmpeg run (concat demuxer, H.264 and AAC), without progress or cancellation. Holds the
// export lock for the whole run and never replaces an existing file.
//
// The body blocks a blocking-pool worker for as long as FFmpeg runs (no time limit); the run
// goes through platform::run, keeping the last MiB of FFmpeg's standard error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "command.h"
#include "result.h"

namespace velic {

inline constexpr const char* playlist_video_abnormal_sentence = "Video export could not finish. Try again.";

struct ExportPlaylistVideoArgs {
    std::vector<std::string> input_paths;
    std::string output_path;
};

struct PlaylistVideoExportResult {
    std::string output_path;
    std::uint64_t clip_count = 0;
    std::string ffmpeg_path;
};

// Reads the `args` value: an object with `inputPaths` and `outputPath`, or a two-element array.
Result<ExportPlaylistVideoArgs> read_export_playlist_video_args(const json& value);

// {"outputPath":...,"clipCount":...,"ffmpegPath":...} in that order.
std::string playlist_video_export_result_text(const PlaylistVideoExportResult& result);
json playlist_video_export_result_json(const PlaylistVideoExportResult& result);

// One line of the concat list: "file 'file:<path>'" with every "'" written as "'\''", and a line feed.
std::string playlist_list_line(const std::string& path);

// The body of `export_playlist_video`. Blocking-pool thread.
Result<PlaylistVideoExportResult> export_playlist_video(const AppEnvironment& app, const ExportPlaylistVideoArgs& args);

// The body's steps after the export lock is taken; `resolve_ffmpeg` is asked only after the
// request passed its checks.
Result<PlaylistVideoExportResult> run_playlist_video_export(
    const ExportPlaylistVideoArgs& args, const std::function<Result<std::filesystem::path>()>& resolve_ffmpeg);

// What FFmpeg's standard error says last: the last non-empty trimmed line, cut to 500
// characters with "..." appended when longer.
std::string last_ffmpeg_error_line(std::string_view standard_error);

}  // namespace velic
