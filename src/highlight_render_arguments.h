#pragma once
// The FFmpeg command lines of the highlight export: one uniform intermediate file per clip,
// the join and the full decode check, with the output frame size. Pure and thread-safe.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "highlight_probe_report.h"
#include "highlight_records.h"

namespace velic {

// ---- FFmpeg inputs ---------------------------------------------------------------

// "file:" followed by the path: FFmpeg then reads the path as a file and nothing else.
std::string ffmpeg_file_url(const std::filesystem::path& path);

// ---- render commands -----------------------------------------------------------------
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

}  // namespace velic
