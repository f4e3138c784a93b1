/*
 * Converts the page's JSON request into HighlightExportArgs and the finished export back into
 * JSON. Reading is driven by two static tables that pair each member name with a field and a
 * reader, and the entry reader is plugged into the request's table to read the list. The result
 * can be written as ordered text or as a JSON value, and the two must carry the same members.
 */
#include "highlight_records.h"

#include <cmath>

#include "command_arguments.h"

namespace velic {
namespace {

// The match is exact and case-sensitive, so "High" is refused with the same message as any unknown
// word.
Result<Quality> quality_word(const std::string& word) {
    if (word == "standard") return Quality::standard;
    if (word == "high") return Quality::high;
    return fail("unknown variant `" + word + "`, expected `standard` or `high`");
}

// A quality is a word, or a map of one word to null.
Result<Quality> read_quality(const json& value) {
    if (value.is_string()) return quality_word(value.get<std::string>());
    if (value.is_object()) {
        // Both "high" and {"high": null} are accepted; an empty map or one with two keys stops
        // here.
        if (value.size() != 1) return fail("invalid value: map, expected map with a single key");
        const auto item = value.begin();
        auto quality = quality_word(item.key());
        if (!quality) return quality;
        // Checked after the word, so {"low": 1} reports the unknown word and {"high": 1} reports
        // the value.
        if (!item.value().is_null()) return fail(mismatch_reason(item.value(), "unit"));
        return quality;
    }
    return fail(mismatch_reason(value, "string or map"));
}

}  // namespace

// ---- records -----------------------------------------------------------------------

// Both records skip members they do not know (the page sends its own, such as
// `durationSeconds`) and read the known ones in name order.
Result<HighlightEntry> read_highlight_entry(const json& value) {
    // Built on the first call and shared by later ones. A new member needs a line here as well as
    // a field in the struct.
    static const RecordShape<HighlightEntry> shape{
        "Entry",
        {
            {"index", Presence::required, into(&HighlightEntry::index, read_u64)},
            {"gamePath", Presence::required, into(&HighlightEntry::game_path, read_string)},
            {"clipId", Presence::required, into(&HighlightEntry::clip_id, read_string)},
            {"sourcePath", Presence::required, into(&HighlightEntry::source_path, read_string)},
            {"angle", Presence::required, into(&HighlightEntry::angle, read_string)},
            {"startSeconds", Presence::required, into(&HighlightEntry::start_seconds, read_f64)},
            {"endSeconds", Presence::optional_in_object, into(&HighlightEntry::end_seconds, optional_of(read_f64))},
        },
        UnknownFields::ignore,
    };
    return read_record(value, shape);
}

Result<HighlightExportArgs> read_highlight_export_args(const json& value) {
    static const RecordShape<HighlightExportArgs> shape{
        "Args",
        {
            {"quality", Presence::optional, into(&HighlightExportArgs::quality, read_quality)},
            {"playlistId", Presence::required, into(&HighlightExportArgs::playlist_id, read_string)},
            {"name", Presence::required, into(&HighlightExportArgs::name, read_string)},
            {"entries", Presence::required, into(&HighlightExportArgs::entries, sequence_of(read_highlight_entry))},
            {"outputPath", Presence::required, into(&HighlightExportArgs::output_path, read_string)},
            {"jobId", Presence::required, into(&HighlightExportArgs::job_id, read_string)},
        },
        UnknownFields::ignore,
    };
    return read_record(value, shape);
}

// Put together by hand because a JSON object would sort its keys and place clipCount first. The
// path still goes through dump, which adds the quotes and escapes backslashes.
std::string highlight_export_result_text(const HighlightExportResult& result) {
    return "{\"outputPath\":" + json(result.output_path).dump() + ",\"clipCount\":" + std::to_string(result.clip_count) +
           ",\"durationSeconds\":" + json(result.duration_seconds).dump() + "}";
}

json highlight_export_result_json(const HighlightExportResult& result) {
    // A duration that isn't finite is stored as a real null, so the value already agrees with the
    // text form before it is written out.
    return json{{"outputPath", result.output_path},
                {"clipCount", result.clip_count},
                {"durationSeconds", std::isfinite(result.duration_seconds) ? json(result.duration_seconds) : json()}};
}

}  // namespace velic
