#pragma once
// ffprobe's JSON report ("-show_streams -show_format -of json") read into what the highlight
// export needs of a video. Pure and thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "result.h"

namespace velic {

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

// Reads ffprobe's JSON report ("-show_streams -show_format -of json").
Result<VideoProbe> parse_probe_report(std::string_view report);

}  // namespace velic
