#pragma once
// Film packages and Hudl-compatible clip folders: `export_portable_zizi` and
// `cancel_portable_zizi`. The package path rules are in package_rules.h, the reader of a
// package (`read_zizi_package`) in package_reader.h.
//
// Threads: the export body and the package reader block and run on the blocking
// worker pool; `cancel_portable_zizi` answers at once and may run on the main
// thread. Every function here is thread-safe; only one export runs at a time
// (the export lock of export_locks.h).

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
#include "package_reader.h"
#include "package_rules.h"
#include "result.h"

namespace velic {

// ---- argument and result records ---------------------------------------------

// One media file of an export: copied whole, or cut when both times are given.
struct MediaOperation {
    std::string source_path;
    std::string relative_path;
    std::optional<double> start_seconds;
    std::optional<double> end_seconds;
};

struct ExportZiziArgs {
    bool include_breakdown = true;
    std::optional<std::string> job_id;
    std::string target;  // "velic" or "hudl"
    std::string source_root;
    std::string destination_parent;
    std::string folder_name;
    std::vector<MediaOperation> files;
    std::string metadata_name;
    std::string metadata_contents;
};

struct ExportResult {
    std::string output_path;
    std::uint64_t file_count = 0;
};

// Reads the value found under "args". The error is the mismatch reason (the dispatcher
// puts "invalid args `args` for command `export_portable_zizi`: " in front of it).
Result<ExportZiziArgs> read_export_zizi_args(const json& value);
Result<MediaOperation> read_media_operation(const json& value);

// {"fileCount": n, "outputPath": "..."}
json export_result_json(const ExportResult& result);
// The command's answer as sent: "outputPath" first, then "fileCount".
std::string export_result_text(const ExportResult& result);

// ---- command bodies and their abnormal-end sentences ---------------------------

inline constexpr const char* export_portable_zizi_abnormal_sentence =
    "Zizi export could not finish. No source files were changed.";
inline constexpr const char* package_export_cancelled_sentence = "Export cancelled.";

// The body of `export_portable_zizi` (blocking): export lock, job registration, FFmpeg
// only when a clip must be cut, then the export. Answers the ExportResult as JSON.
Result<json> export_portable_zizi(const AppEnvironment& app, const ExportZiziArgs& args,
                                  std::shared_ptr<ProgressChannel> channel);
// `cancel_portable_zizi`: sets the cancel flag of the running package export with this id.
// Never blocks for long (the registry's lock is only held for a compare and a store).
Status cancel_portable_zizi(const std::string& job_id);

// ---- the parts of an export ----------------------------------------------------

// "Export cancelled." once the job's flag is set; never touches the registry without a job id.
Status check_portable_cancelled(const std::optional<std::string>& job_id);
// Queues one {"completed", "phase", "total"} message; never fails, never waits.
void send_export_progress(ProgressChannel* channel, std::string_view phase, std::uint64_t completed,
                          std::uint64_t total);
// Validation, the hidden working folder, filling it and moving it into place.
Result<ExportResult> run_portable_export(const ExportZiziArgs& args, ProgressChannel* channel,
                                         const std::optional<std::filesystem::path>& ffmpeg,
                                         const std::optional<std::string>& job_id);
// Cuts one segment with FFmpeg (seeking on the input) through platform::run, stopped at once
// when the job's token is cancelled.
Status render_segment(const std::filesystem::path& ffmpeg, const MediaOperation& segment,
                      const std::filesystem::path& output, const std::optional<std::string>& job_id);
// The FFmpeg arguments render_segment uses.
std::vector<std::string> render_segment_arguments(const std::string& source, double start_seconds,
                                                  double end_seconds, const std::string& output);
// True when FFmpeg's progress report shows frames and an output time covering the length.
bool rendered_range_complete(std::string_view progress, double requested_seconds);
// The number on the last line beginning with `key` that holds one.
std::optional<double> last_progress_value(std::string_view text, std::string_view key);
// Shortest decimal text that reads back as the same double, never in exponent form.
std::string seconds_argument(double value);

#ifdef VELIC_TEST_HOOKS
// Called before every block of a whole-file copy with the file's index and the bytes copied so far.
void set_portable_copy_block_hook(std::function<void(std::size_t file_index, std::uint64_t copied)> hook);
#endif

}  // namespace velic
