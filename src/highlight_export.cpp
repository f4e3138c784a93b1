#include "highlight_export.h"
#include "json_reading.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <thread>

#include "export_locks.h"
#include "ffmpeg.h"
#include "platform/files.h"

namespace velic {
namespace {

// ---- reading JSON records -------------------------------------------------------------

Failure invalid_type(const json& value, const std::string& expected) {
    return fail(mismatch_reason(value, expected));
}
Failure missing_field(const char* key) { return fail(missing_field_reason(key)); }
Failure invalid_length(std::size_t length, const std::string& expected) {
    return fail(invalid_length_reason(length, expected));
}

Result<std::string> read_string(const json& value) {
    if (!value.is_string()) return invalid_type(value, "a string");
    return value.get<std::string>();
}

Result<std::uint64_t> read_u64(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0) return static_cast<std::uint64_t>(number);
        return fail("invalid value: " + json_value_description(value) + ", expected u64");
    }
    return invalid_type(value, "u64");
}

Result<double> read_f64(const json& value) {
    if (!value.is_number()) return invalid_type(value, "f64");
    return value.get<double>();
}

Result<std::optional<double>> read_optional_f64(const json& value) {
    if (value.is_null()) return std::optional<double>();
    auto number = read_f64(value);
    if (!number) return Failure{number.error()};
    return std::optional<double>(*number);
}

Result<Quality> quality_word(const std::string& word) {
    if (word == "standard") return Quality::standard;
    if (word == "high") return Quality::high;
    return fail("unknown variant `" + word + "`, expected `standard` or `high`");
}

Result<Quality> read_quality(const json& value) {
    if (value.is_string()) return quality_word(value.get<std::string>());
    if (value.is_object()) {
        if (value.size() != 1) return fail("invalid value: map, expected map with a single key");
        const auto item = value.begin();
        auto quality = quality_word(item.key());
        if (!quality) return quality;
        if (!item.value().is_null()) return invalid_type(item.value(), "unit");
        return quality;
    }
    return invalid_type(value, "string or map");
}

Result<std::vector<HighlightEntry>> read_entries(const json& value) {
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<HighlightEntry> entries;
    entries.reserve(value.size());
    for (const auto& element : value) {
        auto entry = read_highlight_entry(element);
        if (!entry) return Failure{entry.error()};
        entries.push_back(std::move(entry.value()));
    }
    return entries;
}

template <class T, class Target>
bool take(Result<T> read, Target& target, std::optional<std::string>& error) {
    if (!read) {
        error = read.error();
        return false;
    }
    target = std::move(read.value());
    return true;
}

// ---- text --------------------------------------------------------------------------

constexpr const char* replacement_character = "\xEF\xBF\xBD";

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `at` in valid UTF-8 and its byte length; (U+FFFD, 1) otherwise.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
    char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// ---- numbers in ffprobe's report ---------------------------------------------------

// A text that is wholly a decimal number: optional sign, digits with an optional fraction,
// an optional exponent.
std::optional<double> number_in_text(const std::string& text) {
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
    return std::strtod(text.c_str(), nullptr);
}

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

bool is_codec_type(const json& stream, const char* type) {
    if (!stream.is_object()) return false;
    const auto found = stream.find("codec_type");
    return found != stream.end() && found->is_string() && found->get<std::string>() == type;
}

bool is_attached_picture(const json& stream) {
    const auto disposition = stream.find("disposition");
    if (disposition == stream.end() || !disposition->is_object()) return false;
    const auto attached = disposition->find("attached_pic");
    if (attached == disposition->end() || !attached->is_number_integer()) return false;
    return attached->is_number_unsigned() ? attached->get<std::uint64_t>() == 1 : attached->get<std::int64_t>() == 1;
}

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

// ---- export helpers ----------------------------------------------------------------

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix) {
    auto part = path.begin();
    for (const auto& prefix_part : prefix) {
        if (part == path.end() || *part != prefix_part) return false;
        ++part;
    }
    return true;
}

// Something (a file, a folder, a link even when it leads nowhere) has this name.
bool name_exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 || ::lstat(path.c_str(), &info) == 0;
}

bool is_existing_regular_file(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void send_export_progress(const std::shared_ptr<ProgressChannel>& channel, const char* phase, std::uint64_t completed,
                          std::uint64_t total) {
    if (!channel) return;
    try {
        channel->send(json{{"phase", phase}, {"completed", completed}, {"total", total}});
    } catch (...) {
        // A page that went away never stops the export.
    }
}

std::optional<std::string> check_highlight_cancelled(const std::atomic<bool>& cancel) {
    if (cancel.load()) return std::string(export_cancelled_sentence);
    return std::nullopt;
}

// Removes the working folder with everything in it on every way out.
class WorkingFolderGuard {
public:
    explicit WorkingFolderGuard(std::filesystem::path path) : m_path(std::move(path)) {}
    WorkingFolderGuard(const WorkingFolderGuard&) = delete;
    WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;
    ~WorkingFolderGuard() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct PlannedClip {
    VideoProbe probe;
    double length = 0;
    std::filesystem::path source;
};

std::string clip_prefixed(std::size_t position, const std::string& sentence) {
    return "Clip " + std::to_string(position + 1) + ": " + sentence;
}

std::string clip_sentence(std::size_t position, const std::string& rest) {
    return "Clip " + std::to_string(position + 1) + rest;
}

std::filesystem::path ffprobe_beside(const std::filesystem::path& ffmpeg) { return ffmpeg.parent_path() / "ffprobe"; }

}  // namespace

// ---- records -----------------------------------------------------------------------

Result<HighlightEntry> read_highlight_entry(const json& value) {
    HighlightEntry entry;
    std::optional<std::string> error;
    bool has_index = false, has_game = false, has_clip = false, has_source = false, has_angle = false,
         has_start = false;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "angle") {
                if (!take(read_string(item), entry.angle, error)) return fail(*error);
                has_angle = true;
            } else if (key == "clipId") {
                if (!take(read_string(item), entry.clip_id, error)) return fail(*error);
                has_clip = true;
            } else if (key == "endSeconds") {
                if (!take(read_optional_f64(item), entry.end_seconds, error)) return fail(*error);
            } else if (key == "gamePath") {
                if (!take(read_string(item), entry.game_path, error)) return fail(*error);
                has_game = true;
            } else if (key == "index") {
                if (!take(read_u64(item), entry.index, error)) return fail(*error);
                has_index = true;
            } else if (key == "sourcePath") {
                if (!take(read_string(item), entry.source_path, error)) return fail(*error);
                has_source = true;
            } else if (key == "startSeconds") {
                if (!take(read_f64(item), entry.start_seconds, error)) return fail(*error);
                has_start = true;
            }
        }
        if (!has_index) return missing_field("index");
        if (!has_game) return missing_field("gamePath");
        if (!has_clip) return missing_field("clipId");
        if (!has_source) return missing_field("sourcePath");
        if (!has_angle) return missing_field("angle");
        if (!has_start) return missing_field("startSeconds");
        return entry;
    }
    if (value.is_array()) {
        const std::string expected = "struct Entry with 7 elements";
        const std::size_t size = value.size();
        if (size < 1) return invalid_length(0, expected);
        if (!take(read_u64(value[0]), entry.index, error)) return fail(*error);
        if (size < 2) return invalid_length(1, expected);
        if (!take(read_string(value[1]), entry.game_path, error)) return fail(*error);
        if (size < 3) return invalid_length(2, expected);
        if (!take(read_string(value[2]), entry.clip_id, error)) return fail(*error);
        if (size < 4) return invalid_length(3, expected);
        if (!take(read_string(value[3]), entry.source_path, error)) return fail(*error);
        if (size < 5) return invalid_length(4, expected);
        if (!take(read_string(value[4]), entry.angle, error)) return fail(*error);
        if (size < 6) return invalid_length(5, expected);
        if (!take(read_f64(value[5]), entry.start_seconds, error)) return fail(*error);
        if (size < 7) return invalid_length(6, expected);
        if (!take(read_optional_f64(value[6]), entry.end_seconds, error)) return fail(*error);
        if (size > 7) return invalid_length(size, "fewer elements in array");
        return entry;
    }
    return invalid_type(value, "struct Entry");
}

Result<HighlightExportArgs> read_highlight_export_args(const json& value) {
    HighlightExportArgs args;
    std::optional<std::string> error;
    bool has_playlist = false, has_name = false, has_entries = false, has_output = false, has_job = false;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "entries") {
                if (!take(read_entries(item), args.entries, error)) return fail(*error);
                has_entries = true;
            } else if (key == "jobId") {
                if (!take(read_string(item), args.job_id, error)) return fail(*error);
                has_job = true;
            } else if (key == "name") {
                if (!take(read_string(item), args.name, error)) return fail(*error);
                has_name = true;
            } else if (key == "outputPath") {
                if (!take(read_string(item), args.output_path, error)) return fail(*error);
                has_output = true;
            } else if (key == "playlistId") {
                if (!take(read_string(item), args.playlist_id, error)) return fail(*error);
                has_playlist = true;
            } else if (key == "quality") {
                if (!take(read_quality(item), args.quality, error)) return fail(*error);
            }
        }
        if (!has_playlist) return missing_field("playlistId");
        if (!has_name) return missing_field("name");
        if (!has_entries) return missing_field("entries");
        if (!has_output) return missing_field("outputPath");
        if (!has_job) return missing_field("jobId");
        return args;
    }
    if (value.is_array()) {
        const std::string expected = "struct Args with 6 elements";
        const std::size_t size = value.size();
        if (size >= 1 && !take(read_quality(value[0]), args.quality, error)) return fail(*error);
        if (size < 2) return invalid_length(1, expected);
        if (!take(read_string(value[1]), args.playlist_id, error)) return fail(*error);
        if (size < 3) return invalid_length(2, expected);
        if (!take(read_string(value[2]), args.name, error)) return fail(*error);
        if (size < 4) return invalid_length(3, expected);
        if (!take(read_entries(value[3]), args.entries, error)) return fail(*error);
        if (size < 5) return invalid_length(4, expected);
        if (!take(read_string(value[4]), args.output_path, error)) return fail(*error);
        if (size < 6) return invalid_length(5, expected);
        if (!take(read_string(value[5]), args.job_id, error)) return fail(*error);
        if (size > 6) return invalid_length(size, "fewer elements in array");
        return args;
    }
    return invalid_type(value, "struct Args");
}

std::string highlight_export_result_text(const HighlightExportResult& result) {
    return "{\"outputPath\":" + json(result.output_path).dump() + ",\"clipCount\":" + std::to_string(result.clip_count) +
           ",\"durationSeconds\":" + json(result.duration_seconds).dump() + "}";
}

json highlight_export_result_json(const HighlightExportResult& result) {
    return json{{"outputPath", result.output_path},
                {"clipCount", result.clip_count},
                {"durationSeconds", std::isfinite(result.duration_seconds) ? json(result.duration_seconds) : json()}};
}

// ---- text helpers --------------------------------------------------------------------

std::string decode_utf8_lossy(std::string_view bytes, std::size_t max_characters, bool* was_cut) {
    std::string out;
    out.reserve(std::min(bytes.size(), max_characters == std::string::npos ? bytes.size() : max_characters * 4));
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (characters == max_characters) {
            if (was_cut) *was_cut = true;
            return out;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        ++characters;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        int needed = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out += replacement_character;
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        int taken = 0;
        while (taken < needed && next < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[next]);
            if (byte < (taken == 0 ? low : 0x80) || byte > (taken == 0 ? high : 0xBF)) break;
            ++next;
            ++taken;
        }
        if (taken == needed)
            out.append(bytes.substr(i, next - i));
        else
            out += replacement_character;
        i = next;
    }
    if (was_cut) *was_cut = false;
    return out;
}

std::string trim_unicode_whitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto [code_point, length] = code_point_at(text, begin);
        if (!is_unicode_white_space(code_point)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        auto [code_point, length] = code_point_at(text, start);
        if (start + length != end || !is_unicode_white_space(code_point)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

bool has_mp4_extension(const std::filesystem::path& path) {
    const std::string extension = path.filename().extension().string();
    if (extension.size() != 4) return false;
    std::string lower;
    for (char c : extension) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == ".mp4";
}

std::string ffmpeg_file_url(const std::filesystem::path& path) { return "file:" + path.string(); }

// ---- render commands -------------------------------------------------------------------

std::string seconds_text(double seconds) {
    if (seconds == 0) return "0";
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string clip_file_name(std::uint64_t position) {
    std::string digits = std::to_string(position);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return "clip-" + digits + ".mkv";
}

std::string join_list_line(std::uint64_t position) { return "file '" + clip_file_name(position) + "'\n"; }

std::string video_filter(double length, FrameSize frame) {
    const std::string width = std::to_string(frame.width);
    const std::string height = std::to_string(frame.height);
    return "trim=start=0:end=" + seconds_text(length) +
           ",scale=w='trunc(min(iw,iw*sar)/2)*2':h='trunc(min(ih,ih/sar)/2)*2',setsar=1,scale=w='min(iw," + width +
           ")':h='min(ih," + height + ")':force_original_aspect_ratio=decrease:force_divisible_by=2,pad=" + width + ":" +
           height + ":(ow-iw)/2:(oh-ih)/2,setsar=1,fps=fps=30:start_time=0,tpad=stop_mode=clone:stop_duration=0.05";
}

std::string audio_filter(double length) {
    return "atrim=start=0:end=" + seconds_text(length) + ",aresample=48000:async=1:first_pts=0,apad";
}

namespace {
const char* rate_factor(Quality quality) { return quality == Quality::standard ? "24" : "20"; }
const char* audio_bit_rate(Quality quality) { return quality == Quality::standard ? "128k" : "192k"; }
}  // namespace

std::vector<std::string> clip_render_arguments(const ClipRender& clip) {
    std::vector<std::string> arguments{"-hide_banner", "-loglevel", "error", "-nostdin", "-n",
                                       "-ss",          seconds_text(clip.start), "-i", ffmpeg_file_url(clip.source)};
    if (!clip.probe.has_audio) {
        for (const char* argument : {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000"})
            arguments.emplace_back(argument);
    }
    arguments.emplace_back("-map");
    arguments.push_back("0:" + std::to_string(clip.probe.video_stream_index));
    arguments.emplace_back("-map");
    arguments.push_back(clip.probe.audio_stream_index ? "0:" + std::to_string(*clip.probe.audio_stream_index)
                                                      : std::string("1:a:0"));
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

std::vector<std::string> join_arguments(Quality quality, const std::filesystem::path& joined_file) {
    return {"-hide_banner", "-loglevel", "error", "-nostdin", "-n", "-f", "concat", "-safe", "1", "-i",
            "file:concat.txt", "-map", "0:v:0", "-map", "0:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a",
            audio_bit_rate(quality), "-map_metadata", "-1", "-map_chapters", "-1", "-movflags", "+faststart",
            ffmpeg_file_url(joined_file)};
}

std::vector<std::string> decode_check_arguments(const std::filesystem::path& joined_file) {
    return {"-hide_banner", "-loglevel", "error", "-xerror", "-nostdin", "-i", ffmpeg_file_url(joined_file),
            "-map",         "0:v:0",     "-map",  "0:a:0",   "-f",       "null", "-"};
}

FrameSize quality_box(Quality quality) {
    return quality == Quality::standard ? FrameSize{1280, 720} : FrameSize{1920, 1080};
}

FrameSize output_frame_size(double display_width, double display_height, Quality quality) {
    const FrameSize box = quality_box(quality);
    const double by_width = box.width / display_width;
    const double by_height = box.height / display_height;
    double scale = (std::isnan(by_width) || std::isnan(by_height)) ? by_width : std::min(by_width, by_height);
    if (!(scale <= 1)) scale = 1;  // NaN too: the smaller of nothing and 1 is 1
    auto side = [scale](double display) -> std::uint32_t {
        double value = display * scale;
        if (!(value > 0)) value = 0;  // NaN and negatives
        value = std::min(value, 4294967295.0);
        auto whole = static_cast<std::uint32_t>(value) & ~std::uint32_t{1};
        return whole < 3 ? 2 : whole;
    };
    return FrameSize{side(display_width), side(display_height)};
}

// ---- video tool runner ----------------------------------------------------------------

namespace {

// Joins both reader threads on every way out; terminates the process first when it runs.
class ReaderThreads {
public:
    explicit ReaderThreads(platform::ChildProcess& process) : m_process(process) {}
    ReaderThreads(const ReaderThreads&) = delete;
    ReaderThreads& operator=(const ReaderThreads&) = delete;
    ~ReaderThreads() {
        if (m_output.joinable() || m_errors.joinable()) {
            m_process.kill();
            m_process.wait();
            join();
        }
    }
    void start() {
        m_output = std::thread([this] { m_output_bytes = platform::read_all_capped(m_process.stdout_fd(), SIZE_MAX); });
        m_errors = std::thread([this] { m_error_bytes = platform::read_all_capped(m_process.stderr_fd(), SIZE_MAX); });
    }
    void join() {
        if (m_output.joinable()) m_output.join();
        if (m_errors.joinable()) m_errors.join();
        m_process.close_stdout();
        m_process.close_stderr();
    }
    std::string& output() { return m_output_bytes; }
    std::string& errors() { return m_error_bytes; }

private:
    platform::ChildProcess& m_process;
    std::thread m_output;
    std::thread m_errors;
    std::string m_output_bytes;
    std::string m_error_bytes;
};

}  // namespace

Result<std::string> run_video_tool(platform::ProcessOptions command, const std::atomic<bool>& cancel,
                                   std::chrono::nanoseconds time_limit) {
    if (cancel.load()) return fail(export_cancelled_sentence);
    command.stdout_mode = platform::OutputMode::pipe;
    command.stderr_mode = platform::OutputMode::pipe;
    auto started = platform::ChildProcess::start(command);
    if (!started) return fail("Could not start the configured video tool: " + started.error());
    platform::ChildProcess process = std::move(started.value());

    ReaderThreads readers(process);
    try {
        readers.start();
    } catch (const std::system_error& error) {
        // The readers' destructor terminates the process and joins a reader that did start.
        return fail("Could not start the configured video tool: " + platform::os_error_text(error.code().value()));
    }

    const auto started_at = std::chrono::steady_clock::now();
    std::optional<platform::ExitStatus> exit;
    for (;;) {
        if (cancel.load()) break;
        if (std::chrono::steady_clock::now() - started_at > time_limit) break;
        exit = process.try_wait();
        if (exit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }

    if (!exit) {
        process.kill();
        process.wait();
        readers.join();
        return fail(cancel.load() ? export_cancelled_sentence : video_tool_timed_out_sentence);
    }
    readers.join();
    if (cancel.load()) return fail(export_cancelled_sentence);
    if (!exit->success()) {
        return fail("Video processing failed. Check the source and your FFmpeg installation. " +
                    decode_utf8_lossy(readers.errors(), 500));
    }
    return std::move(readers.output());
}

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

    static const json no_format = json::object();
    const auto format_found = document.find("format");
    const json& format = format_found != document.end() && format_found->is_object() ? *format_found : no_format;

    double format_start = 0;
    if (auto start = number_member(format, "start_time"); start && std::isfinite(*start)) format_start = *start;
    double stream_start = format_start;
    if (auto start = number_member(*video, "start_time"); start && std::isfinite(*start)) stream_start = *start;

    std::optional<double> duration;
    if (auto stream_duration = number_member(*video, "duration");
        stream_duration && std::isfinite(*stream_duration) && *stream_duration > 0) {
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
    double display_width = width_value * std::min(sar, 1.0);
    double display_height = height_value / std::max(sar, 1.0);
    const double rotation = rotation_of(*video);
    if (std::abs(std::fmod(std::abs(rotation), 180.0) - 90.0) < 0.1) {
        std::swap(display_width, display_height);
    } else if (std::abs(std::fmod(rotation, 180.0)) > 0.1 || !std::isfinite(rotation)) {
        return fail("Source rotation is unsupported. Use film with 0, 90, 180 or 270 degree rotation.");
    }

    const auto video_index = unsigned_member(*video, "index");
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

Result<VideoProbe> probe_video(const std::filesystem::path& ffprobe, const std::filesystem::path& file,
                               const std::atomic<bool>& cancel) {
    platform::ProcessOptions command = hidden_command(ffprobe);
    command.arguments = {"-v", "error", "-show_streams", "-show_format", "-of", "json", ffmpeg_file_url(file)};
    auto report = run_video_tool(std::move(command), cancel, ffprobe_run_limit);
    if (!report) return Failure{report.error()};
    return parse_probe_report(*report);
}

// ---- the pipeline --------------------------------------------------------------------

Result<HighlightExportResult> run_highlight_export(const std::filesystem::path& ffmpeg, const HighlightExportArgs& args,
                                                  const std::atomic<bool>& cancel,
                                                  const std::shared_ptr<ProgressChannel>& progress) {
    // 1. The request and the destination.
    if (args.entries.empty()) return fail("Add at least one clip before exporting.");
    if (args.playlist_id.empty() || args.name.empty() || args.job_id.empty())
        return fail("Choose a saved playlist before exporting.");
    const std::filesystem::path destination(args.output_path);
    if (args.output_path.empty() || args.output_path.front() != '/' || platform::contains_nul(args.output_path) ||
        !has_mp4_extension(destination))
        return fail("Choose an absolute MP4 save location.");
    if (name_exists(destination))
        return fail("That output already exists. Choose a new file name; existing files are never overwritten.");
    if (destination.parent_path().empty()) return fail("Choose a save folder.");
    auto save_folder_found = platform::canonical_path(destination.parent_path());
    if (!save_folder_found) return fail("Save folder is unavailable.");
    const std::filesystem::path save_folder = *save_folder_found;
    const std::filesystem::path ffprobe = ffprobe_beside(ffmpeg);
    if (!is_existing_regular_file(ffprobe))
        return fail(
            "Video inspection requires ffprobe beside FFmpeg. Choose FFmpeg from a complete build in Settings > Export.");

    // 2. Every clip is checked and probed before anything is rendered.
    const std::size_t count = args.entries.size();
    std::vector<PlannedClip> plan;
    plan.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const HighlightEntry& entry = args.entries[i];
        if (auto cancelled = check_highlight_cancelled(cancel)) return fail(*cancelled);
        send_export_progress(progress, "preparing", i, count);
        if (entry.index != i || entry.clip_id.empty() || entry.game_path.empty() || entry.angle.empty())
            return fail(clip_sentence(i, " has an invalid saved reference."));
        auto source = platform::canonical_path(entry.source_path);
        if (!source) return fail(clip_sentence(i, " is unavailable. Reconnect " + entry.game_path + " and try again."));
        if (!is_existing_regular_file(*source)) return fail(clip_sentence(i, " is not a video file."));
        auto game_folder = platform::canonical_path(entry.game_path);
        if (!game_folder) return fail(clip_sentence(i, " source film folder is unavailable."));
        if (path_starts_with(save_folder, *game_folder) || path_starts_with(save_folder, source->parent_path()))
            return fail("Choose a save folder outside every source film folder.");
        auto probe = probe_video(ffprobe, *source, cancel);
        if (!probe) return fail(clip_prefixed(i, probe.error()));
        const double duration = probe->duration;
        const double start = entry.start_seconds;
        const double end = entry.end_seconds.value_or(duration);
        if (!std::isfinite(start) || !std::isfinite(end) || start >= duration || start < 0 || end > duration + 0.025 ||
            start >= end)
            return fail(clip_sentence(i, " has invalid time boundaries. Correct Mark In / Mark Out in its source film."));
        plan.push_back(PlannedClip{*probe, std::min(end, duration) - start, *source});
    }

    // 3. One frame for the whole video, from the first clip.
    const FrameSize frame = output_frame_size(plan[0].probe.display_width, plan[0].probe.display_height, args.quality);

    // 4. The working folder beside the destination.
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return fail("Clock error.");
    const std::string folder_name = ".velic-highlight-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    const std::filesystem::path working_path = save_folder / folder_name;
    if (::mkdir(working_path.c_str(), 0777) != 0) return fail("Could not create export temporary files in this folder.");
    const WorkingFolderGuard working(working_path);

    // 5. One uniform intermediate file per clip.
    double expected_total = 0;
    std::string join_list;
    for (std::size_t k = 0; k < count; ++k) {
        if (auto cancelled = check_highlight_cancelled(cancel)) return fail(*cancelled);
        send_export_progress(progress, "rendering", k, count);
        const PlannedClip& clip = plan[k];
        const std::filesystem::path clip_path = working.path() / clip_file_name(k);
        const double frames = std::ceil(clip.length * 30);
        const double rendered_duration = frames / 30;

        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = clip_render_arguments(ClipRender{args.entries[k].start_seconds, clip.source, clip.probe,
                                                             clip.length, rendered_duration, frame, args.quality,
                                                             clip_path});
        auto rendered = run_video_tool(std::move(command), cancel, ffmpeg_run_limit);
        if (!rendered) return fail(clip_prefixed(k, rendered.error()));

        auto check = probe_video(ffprobe, clip_path, cancel);
        if (!check) return Failure{check.error()};
        if (check->video_codec != "h264" || !check->has_audio || check->width != frame.width ||
            check->height != frame.height || !(std::abs(check->duration - rendered_duration) <= 0.12))
            return fail(clip_sentence(k, " failed rendered-media verification."));

        join_list += join_list_line(k);
        send_export_progress(progress, "rendering", k + 1, count);
        expected_total += rendered_duration;
    }

    // 6. The join.
    {
        std::ofstream list(working.path() / "concat.txt", std::ios::binary | std::ios::trunc);
        list << join_list;
        list.close();
        if (!list) return fail("Could not prepare the combined video.");
    }
    send_export_progress(progress, "combining", count, count);
    const std::filesystem::path complete = working.path() / "complete.mp4";
    {
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.working_directory = working.path();
        command.arguments = join_arguments(args.quality, complete);
        auto joined = run_video_tool(std::move(command), cancel, ffmpeg_run_limit);
        if (!joined) return Failure{joined.error()};
    }

    // 7, 8. The joined file is probed and decoded completely.
    send_export_progress(progress, "finishing", count, count);
    auto final_probe = probe_video(ffprobe, complete, cancel);
    if (!final_probe) return Failure{final_probe.error()};
    struct stat info {};
    if (::stat(complete.c_str(), &info) != 0) return fail("Output is missing.");
    if (!(info.st_size > 0) || final_probe->video_codec != "h264" || final_probe->audio_codec != "aac" ||
        !(std::abs(final_probe->duration - expected_total) <= static_cast<double>(count) / 30 + 0.15))
        return fail("Completed video failed stream/duration verification. No output was published.");
    {
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = decode_check_arguments(complete);
        auto decoded = run_video_tool(std::move(command), cancel, ffmpeg_run_limit);
        if (!decoded) return Failure{decoded.error()};
    }

    // 9. Publication beside the destination, never replacing anything.
    if (auto cancelled = check_highlight_cancelled(cancel)) return fail(*cancelled);
    auto published = publish_verified_output(complete, destination, cancel);
    if (!published) return Failure{published.error()};

    return HighlightExportResult{args.output_path, count, final_probe->duration};
}

// ---- commands ------------------------------------------------------------------------

Result<HighlightExportResult> export_highlight_video(const AppEnvironment& app, HighlightExportArgs args,
                                                     std::shared_ptr<ProgressChannel> progress) {
    return export_highlight_video_with(std::move(args), std::move(progress),
                                       [&app] { return resolve_ffmpeg_for_export(app); });
}

Result<HighlightExportResult> export_highlight_video_with(
    HighlightExportArgs args, std::shared_ptr<ProgressChannel> progress,
    const std::function<Result<std::filesystem::path>()>& resolve_ffmpeg) {
    auto [state, export_guard] = export_lock().try_lock();
    if (state != BreakableLock::TryState::acquired) return fail(export_busy_sentence);

    auto registered = highlight_job_registry().register_job(args.job_id);
    if (!registered) return Failure{registered.error()};
    JobRegistry::CancelFlag cancel = registered.value();
    // Destroyed first: the job is cleared before the flag is let go and the lock released.
    struct JobClearer {
        std::string job_id;
        ~JobClearer() { highlight_job_registry().clear(job_id); }
    } clearer{args.job_id};

    auto ffmpeg = resolve_ffmpeg();
    if (!ffmpeg) return Failure{ffmpeg.error()};
    return run_highlight_export(*ffmpeg, args, *cancel, progress);
}

Status cancel_highlight_video(const std::string& job_id) { return highlight_job_registry().cancel(job_id); }

Status reveal_highlight_video(const std::string& path, const AppEnvironment& app) {
    if (platform::contains_nul(path)) return fail("Exported MP4 is no longer available.");
    std::filesystem::path item;
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        DIR* folder = ::opendir(path.c_str());
        if (!folder) return fail("Could not read export folder.");
        std::optional<std::string> first;
        bool read_failed = false;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (!entry) {
                read_failed = errno != 0;
                break;
            }
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            first = entry->d_name;
            break;
        }
        ::closedir(folder);
        if (read_failed) return fail("Could not read export folder.");
        if (!first) return fail("Export folder is empty.");
        item = std::filesystem::path(path) / *first;
    } else if (exists && S_ISREG(info.st_mode) && has_mp4_extension(path)) {
        item = path;
    } else {
        return fail("Exported MP4 is no longer available.");
    }
    auto canonical = platform::canonical_path(item);
    if (!canonical || !app.desktop) return fail("Could not open the destination folder.");
    if (!app.desktop->reveal_item(*canonical)) return fail("Could not open the destination folder.");
    return success();
}

}  // namespace velic
