/*
 * Turns ffprobe's JSON text into a VideoProbe or one failure sentence. The small readers at the
 * top answer a missing or wrongly typed value with nothing or a neutral default, and the parser
 * decides which gaps are fatal. It settles on a video stream first, takes timing, size, rotation
 * and index from it, and looks for audio last, since a video without sound is accepted. It works
 * through pointers into the parsed document, which must stay alive and unmodified until the probe
 * is filled.
 */
#include "highlight_probe_report.h"

#include "json_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velic {
namespace {

// ---- numbers in ffprobe's report ---------------------------------------------------

// A text that is wholly a decimal number: optional sign, digits with an optional fraction,
// an optional exponent.
std::optional<double> number_in_text(const std::string& text) {
    // The grammar is checked by hand because strtod alone would also take leading blanks, hex,
    // "inf" and trailing text. "12.5", ".5" and "5." pass; "N/A", "." and "1e" give nullopt.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // An exponent too large for a double, as in "1e999", comes back as infinity, so callers test
    // their results with isfinite.
    return std::strtod(text.c_str(), nullptr);
}

// ffprobe writes times as JSON strings such as "12.480000", so a bare JSON number counts as absent
// here.
std::optional<double> number_member(const json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return number_in_text(found->get<std::string>());
}

std::optional<std::uint64_t> unsigned_member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::uint64_t>();
}

std::string string_member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

// A true answer also proves that the stream is an object, so callers can go on to look up its
// members.
bool is_codec_type(const json& stream, const char* type) {
    if (!stream.is_object()) return false;
    const auto found = stream.find("codec_type");
    return found != stream.end() && found->is_string() && found->get<std::string>() == type;
}

// ffprobe lists cover art as a video stream; an attached_pic of 1 tells it from footage. Without
// that mark the stream counts as footage.
bool is_attached_picture(const json& stream) {
    const auto disposition = stream.find("disposition");
    if (disposition == stream.end() || !disposition->is_object()) return false;
    const auto attached = disposition->find("attached_pic");
    if (attached == disposition->end() || !attached->is_number_integer()) return false;
    return attached->is_number_unsigned() ? attached->get<std::uint64_t>() == 1 : attached->get<std::int64_t>() == 1;
}

// Pixel width over pixel height: "4:3" gives 1.333. Missing text, "0:1" (ratio 0) and "1:0"
// (infinite) fall back to 1, so callers can divide by the result.
double sample_aspect_ratio(const json& stream) {
    const std::string text = string_member(stream, "sample_aspect_ratio");
    const auto colon = text.find(':');
    if (colon == std::string::npos) return 1;
    const auto width = number_in_text(text.substr(0, colon));
    const auto height = number_in_text(text.substr(colon + 1));
    if (!width || !height) return 1;
    const double ratio = *width / *height;
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1;
}

// The first numeric rotation in the side data wins. The "rotate" tag, which holds text, is read
// only when there is none.
double rotation_of(const json& stream) {
    const auto side_data = stream.find("side_data_list");
    if (side_data != stream.end() && side_data->is_array()) {
        for (const auto& item : *side_data) {
            if (!item.is_object()) continue;
            const auto rotation = item.find("rotation");
            if (rotation != item.end() && rotation->is_number()) return rotation->get<double>();
        }
    }
    const auto tags = stream.find("tags");
    if (tags != stream.end() && tags->is_object()) {
        if (auto rotate = number_member(*tags, "rotate")) return *rotate;
    }
    return 0;
}

}  // namespace

// ---- probing -------------------------------------------------------------------------

Result<VideoProbe> parse_probe_report(std::string_view report) {
    const json document = parse_json_or_discarded(report);
    if (document.is_discarded()) return fail("Could not inspect video streams.");
    const json* streams = nullptr;
    if (document.is_object()) {
        const auto found = document.find("streams");
        if (found != document.end() && found->is_array()) streams = &*found;
    }
    if (!streams) return fail("No video streams found.");

    const json* video = nullptr;
    for (const auto& stream : *streams) {
        if (is_codec_type(stream, "video") && !is_attached_picture(stream)) {
            video = &stream;
            break;
        }
    }
    if (!video) return fail("Source has no playable video stream.");

    // Static, so the reference below can bind to it when the report has no format object.
    static const json no_format = json::object();
    const auto format_found = document.find("format");
    const json& format = format_found != document.end() && format_found->is_object() ? *format_found : no_format;

    double format_start = 0;
    if (auto start = number_member(format, "start_time"); start && std::isfinite(*start)) format_start = *start;
    // A stream without a start of its own is taken to begin with the container, which makes the
    // offset below zero.
    double stream_start = format_start;
    if (auto start = number_member(*video, "start_time"); start && std::isfinite(*start)) stream_start = *start;

    std::optional<double> duration;
    if (auto stream_duration = number_member(*video, "duration");
        stream_duration && std::isfinite(*stream_duration) && *stream_duration > 0) {
        // Measures the stream's end from the container's start: a container starting at 1.0 with
        // video that starts at 1.5 and lasts 10 gives 10.5 seconds.
        duration = (stream_start - format_start) + *stream_duration;
    } else {
        duration = number_member(format, "duration");
    }
    if (!duration || !std::isfinite(*duration) || !(*duration > 0)) return fail("Source video has no valid duration.");

    const auto height = unsigned_member(*video, "height");
    const std::uint32_t width_value = static_cast<std::uint32_t>(unsigned_member(*video, "width").value_or(0));
    if (!height || width_value < 2 || static_cast<std::uint32_t>(*height) < 2)
        return fail("Source video dimensions are invalid.");
    const std::uint32_t height_value = static_cast<std::uint32_t>(*height);

    const double sar = sample_aspect_ratio(*video);
    // Makes the pixels square by shrinking one side, never by stretching: 1440x1080 at 4:3 keeps
    // width 1440 and gets height 1080 / 1.333 = 810. The first scale step in video_filter does the
    // same sum, so the two must change together.
    double display_width = width_value * std::min(sar, 1.0);
    double display_height = height_value / std::max(sar, 1.0);
    const double rotation = rotation_of(*video);
    // A quarter turn either way leaves 90 after the modulo (-90 and 270 both do), and the sides
    // swap because FFmpeg turns the picture before its filters see it.
    if (std::abs(std::fmod(std::abs(rotation), 180.0) - 90.0) < 0.1) {
        std::swap(display_width, display_height);
    } else if (std::abs(std::fmod(rotation, 180.0)) > 0.1 || !std::isfinite(rotation)) {
        return fail("Source rotation is unsupported. Use film with 0, 90, 180 or 270 degree rotation.");
    }

    const auto video_index = unsigned_member(*video, "index");
    // Fatal because clip_render_arguments selects the stream by this number.
    if (!video_index) return fail("Video stream index missing.");

    VideoProbe probe;
    probe.video_stream_index = *video_index;
    probe.video_codec = string_member(*video, "codec_name");
    probe.width = width_value;
    probe.height = height_value;
    probe.display_width = display_width;
    probe.display_height = display_height;
    probe.duration = *duration;
    for (const auto& stream : *streams) {
        if (!is_codec_type(stream, "audio")) continue;
        probe.has_audio = true;
        probe.audio_stream_index = unsigned_member(stream, "index");
        probe.audio_codec = string_member(stream, "codec_name");
        break;
    }
    return probe;
}

}  // namespace velic
