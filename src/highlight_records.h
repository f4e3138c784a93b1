#pragma once
// The records of `export_highlight_video`: the request (object or array form), its entries
// and quality, and the result as the page receives it. Pure and thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "result.h"

namespace velic {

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

}  // namespace velic
