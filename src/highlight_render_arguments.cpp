/*
 * Builds the argument lists for the three FFmpeg stages and works out the frame size they share.
 * Each clip is rendered to the same size, frame rate, pixel format and audio layout, which is what
 * lets the join copy the video without encoding it again. The join then reads a list of the clip
 * names, and the last stage decodes the joined file from end to end.
 */
#include "highlight_render_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velic {

// ---- FFmpeg inputs -------------------------------------------------------------------

std::string ffmpeg_file_url(const std::filesystem::path& path) { return "file:" + path.string(); }

// ---- render commands -------------------------------------------------------------------

std::string seconds_text(double seconds) {
    // Catches -0.0 too, which would otherwise print as "-0". The fixed format below keeps 0.00001
    // from becoming "1e-05".
    if (seconds == 0) return "0";
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string clip_file_name(std::uint64_t position) {
    std::string digits = std::to_string(position);
    // The test keeps the unsigned subtraction from wrapping: 7 gives "clip-000007.mkv", while
    // 1234567 keeps its seven digits.
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "clip-" + digits + ".mkv";
}

// The name is relative and holds no quote character, so it needs no escaping in the concat list.
std::string join_list_line(std::uint64_t position) { return "file '" + clip_file_name(position) + "'\n"; }

// Trims, squares the pixels, shrinks to fit without enlarging, centres on a padded frame and sets
// 30 frames per second. The single quotes are for FFmpeg's own parser, which would otherwise split
// the filters at the commas inside min(). The last frame is held 0.05 s longer, more than one
// frame (0.033 s), so the picture can run slightly past the trim.
std::string video_filter(double length, FrameSize frame) {
    const std::string width = std::to_string(frame.width);
    const std::string height = std::to_string(frame.height);
    return "trim=start=0:end=" + seconds_text(length) +
           ",scale=w='trunc(min(iw,iw*sar)/2)*2':h='trunc(min(ih,ih/sar)/2)*2',setsar=1,scale=w='min(iw," + width +
           ")':h='min(ih," + height + ")':force_original_aspect_ratio=decrease:force_divisible_by=2,pad=" + width + ":" +
           height + ":(ow-iw)/2:(oh-ih)/2,setsar=1,fps=fps=30:start_time=0,tpad=stop_mode=clone:stop_duration=0.05";
}

// Sound that begins late is filled with silence from time 0. apad never ends by itself, so the
// command needs its "-t" limit.
std::string audio_filter(double length) {
    return "atrim=start=0:end=" + seconds_text(length) + ",aresample=48000:async=1:first_pts=0,apad";
}

namespace {
const char* rate_factor(Quality quality) { return quality == Quality::standard ? "24" : "20"; }
const char* audio_bit_rate(Quality quality) { return quality == Quality::standard ? "128k" : "192k"; }
}  // namespace

std::vector<std::string> clip_render_arguments(const ClipRender& clip) {
    // "-ss" stands before "-i", so it seeks in the source and timestamps restart near 0; that is
    // why both filters trim from 0 and not from clip.start.
    std::vector<std::string> arguments{"-hide_banner", "-loglevel", "error", "-nostdin", "-n",
                                       "-ss",          seconds_text(clip.start), "-i", ffmpeg_file_url(clip.source)};
    if (!clip.probe.has_audio) {
        // This silent source becomes input 1, the one "1:a:0" names below.
        for (const char* argument : {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000"})
            arguments.emplace_back(argument);
    }
    arguments.emplace_back("-map");
    arguments.push_back("0:" + std::to_string(clip.probe.video_stream_index));
    arguments.emplace_back("-map");
    arguments.push_back(clip.probe.audio_stream_index ? "0:" + std::to_string(*clip.probe.audio_stream_index)
                                                      : std::string("1:a:0"));
    // Audio stays uncompressed in the intermediate file, so the only lossy audio encoding of the
    // export is the AAC one in the join.
    const std::vector<std::string> rest{"-t",
                                        seconds_text(clip.rendered_duration),
                                        "-vf",
                                        video_filter(clip.length, clip.frame),
                                        "-af",
                                        audio_filter(clip.length),
                                        "-ac",
                                        "2",
                                        "-c:v",
                                        "libx264",
                                        "-preset",
                                        "medium",
                                        "-crf",
                                        rate_factor(clip.quality),
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-c:a",
                                        "pcm_s16le",
                                        "-map_metadata",
                                        "-1",
                                        "-map_chapters",
                                        "-1",
                                        ffmpeg_file_url(clip.clip_path)};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

// The list and the clips are named relatively, so the process must run in the folder that holds
// concat.txt. "-safe 1" makes FFmpeg refuse absolute paths in the list.
std::vector<std::string> join_arguments(Quality quality, const std::filesystem::path& joined_file) {
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-n", "-f", "concat", "-safe", "1", "-i",
            "file:concat.txt", "-map", "0:v:0", "-map", "0:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a",
            audio_bit_rate(quality), "-map_metadata", "-1", "-map_chapters", "-1", "-movflags", "+faststart",
            ffmpeg_file_url(joined_file)};
}

// Decoded frames go to the null output; "-xerror" makes FFmpeg stop at an error instead of
// carrying on.
std::vector<std::string> decode_check_arguments(const std::filesystem::path& joined_file) {
    return {"-hide_banner", "-loglevel", "error", "-xerror", "-nostdin", "-i", ffmpeg_file_url(joined_file),
            "-map",         "0:v:0",     "-map",  "0:a:0",   "-f",       "null", "-"};
}

FrameSize quality_box(Quality quality) {
    return quality == Quality::standard ? FrameSize{1280, 720} : FrameSize{1920, 1080};
}

// The tighter side sets the scale: 1080x1920 at high quality gives min(1.778, 0.5625), so
// 607.5x1080, which ends as 606x1080.
FrameSize output_frame_size(double display_width, double display_height, Quality quality) {
    const FrameSize box = quality_box(quality);
    const double by_width = box.width / display_width;
    const double by_height = box.height / display_height;
    double scale = (std::isnan(by_width) || std::isnan(by_height)) ? by_width : std::min(by_width, by_height);
    if (!(scale <= 1)) scale = 1;  // NaN too: the smaller of nothing and 1 is 1
    auto side = [scale](double display) -> std::uint32_t {
        double value = display * scale;
        if (!(value > 0)) value = 0;  // NaN and negatives
        // Converting a double beyond the 32-bit range would be undefined, hence the cap; clearing
        // the low bit then gives the even sides yuv420p needs.
        value = std::min(value, 4294967295.0);
        auto whole = static_cast<std::uint32_t>(value) & ~std::uint32_t{1};
        return whole < 3 ? 2 : whole;
    };
    return FrameSize{side(display_width), side(display_height)};
}

}  // namespace velic
