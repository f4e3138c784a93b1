#include "highlight_records.h"

#include <cmath>

#include "json_reading.h"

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

}  // namespace velic
