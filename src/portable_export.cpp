/*
 * Turns a checked list of video files and a metadata document into one finished export folder,
 * copying whole files and having FFmpeg cut partial ones. A request enters through
 * export_portable_zizi, which holds the export lock and the job slot while run_portable_export
 * validates everything. Only then is a temporary folder made beside the destination;
 * fill_export_folder writes the media first and the metadata last, then renames the folder into
 * place. A failure while filling passes through remove_temporary_folder. Cancellation is polled
 * through the shared package job registry, and a running FFmpeg also gets the job's token.
 */
#include "portable_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>

#include "command_arguments.h"
#include "export_locks.h"
#include "ffmpeg.h"
#include "platform/files.h"
#include "platform/process.h"
#include "package_reader.h"
#include "package_rules.h"
#include "text/utf8.h"

namespace velic {
namespace fs = std::filesystem;

namespace {

// ---- small helpers -------------------------------------------------------------

struct FileStamp {
    // Fingerprint of a source file, taken during validation and compared after its copy or render.
    // Size alone would miss a rewrite of equal length, so the modification time is kept down to
    // the nanosecond.
    std::uint64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    // Memberwise comparison: a difference in any one of the three values counts as a changed
    // source.
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const struct stat& info) {
    return FileStamp{static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// The error value is kept apart from absent so that a failed lookup is not taken as permission to
// create the folder.
enum class Existence { absent, present, error };

// Whether anything stands at the path, links followed. A link pointing nowhere still
// occupies the name, so it counts as present.
Existence existence_of(const fs::path& path) {
    struct stat info {};
    // stat follows links, so a failure with ENOENT can still mean a dangling link. lstat then
    // looks at the last name itself: it succeeds for such a link and fails when nothing is there.
    if (::stat(path.c_str(), &info) == 0) return Existence::present;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        return ::lstat(path.c_str(), &info) == 0 ? Existence::present : Existence::absent;
    }
    // Without permission to look, the name is treated as occupied, so the export asks for another
    // name rather than assuming this one is free.
    if (error == EACCES || error == EPERM) return Existence::present;
    return Existence::error;
}

using text::ascii_lower;
using text::has_mp4_extension;
using text::unicode_lower;

// ---- cancellation and progress --------------------------------------------------------

#ifdef VELIC_TEST_HOOKS
std::mutex copy_block_hook_mutex;
// Guarded by copy_block_hook_mutex; an empty function means no hook is set.
std::function<void(std::size_t, std::uint64_t)> copy_block_hook;
// Copies the hook under the lock and calls it after the lock is released, so a hook that blocks,
// or that replaces itself through set_portable_copy_block_hook, does not deadlock on the mutex.
void run_copy_block_hook(std::size_t file_index, std::uint64_t copied) {
    std::function<void(std::size_t, std::uint64_t)> hook;
    {
        std::lock_guard guard(copy_block_hook_mutex);
        hook = copy_block_hook;
    }
    if (hook) hook(file_index, copied);
}
#else
void run_copy_block_hook(std::size_t, std::uint64_t) {}
#endif

// ---- filling the export folder ----------------------------------------------------------

constexpr std::size_t copy_block_size = 1'048'576;

// One validated entry. The vector of these runs parallel to the request's files:
// fill_export_folder uses the same index for both, so entries must be neither skipped nor
// reordered.
struct PreparedExportFile {
    // Canonical path, with links already resolved when the file was validated.
    fs::path source;
    std::string output;  // the checked relative path, "/" between components
    FileStamp source_stamp;
    // True for a clip with both boundaries, which FFmpeg cuts; false for a file copied byte for
    // byte.
    bool render = false;
};

// Bundles references to the locals and arguments of run_portable_export. It owns nothing, so it
// must not outlive that call. The manifest pointer is null for the "hudl" target, and channel may
// be null as well.
struct FillInputs {
    const std::vector<PreparedExportFile>& prepared;
    const ExportZiziArgs& request;
    const std::optional<std::string>& job_id;
    json* manifest;  // target "velic" only
    const fs::path& temporary_folder;
    const fs::path& final_folder;
    const std::string& metadata_file_name;
    ProgressChannel* channel;
    std::uint64_t total;
    const std::optional<fs::path>& ffmpeg;
};

// write may accept fewer bytes than asked, so the loop continues from the first unwritten byte: if
// 300 of 1000 bytes go out, the next call offers 700 from offset 300. A signal before any byte was
// written only repeats the call. A size of zero succeeds without writing.
Status write_all(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, data + written, size - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return fail("write");
        written += static_cast<std::size_t>(count);
    }
    return success();
}

// Copies in blocks of 1 MiB, asking for cancellation before each read, so a cancel waits for at
// most the block in progress. A failure leaves the partial target behind; the caller removes the
// whole temporary folder.
Status copy_whole_file(const PreparedExportFile& file, std::size_t index, const fs::path& output,
                       const std::optional<std::string>& job_id) {
    platform::FileDescriptor source(::open(file.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return fail("Could not open source media.");
    // O_EXCL makes an existing target an error, so two entries that lead to the same file cannot
    // overwrite each other.
    platform::FileDescriptor target(::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!target) return fail("Could not create media output.");
    ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::vector<char> buffer(copy_block_size, 0);
    std::uint64_t copied = 0;
    for (;;) {
        // Runs before each read, the one that finds end of file included. For a 2.5 MiB source
        // read in full blocks, copied is 0, 1048576, 2097152 and then 2621440.
        run_copy_block_hook(index, copied);
        if (auto cancelled = check_portable_cancelled(job_id); !cancelled) return cancelled;
        ssize_t count = 0;
        do {
            count = ::read(source.get(), buffer.data(), buffer.size());
        } while (count < 0 && errno == EINTR);
        if (count < 0) return fail("Could not read source media.");
        // Zero bytes is the end of the file. The loop runs to the real end rather than to the
        // stamped size, so that growth or shrinkage shows up in the comparison below.
        if (count == 0) break;
        if (!write_all(target.get(), buffer.data(), static_cast<std::size_t>(count))) {
            return fail("Could not copy media. Check free space and permissions.");
        }
        // Starts writing the block to the disk at once, so the flush below has little left to wait for.
        ::sync_file_range(target.get(), static_cast<off64_t>(copied), count, SYNC_FILE_RANGE_WRITE);
        copied += static_cast<std::uint64_t>(count);
    }
    // The data and the size that finds it; the last-write time need not reach the disk first.
    if (::fdatasync(target.get()) != 0) return fail("Could not finish media output.");
    // Compares the bytes actually read with the size recorded during validation. A source still
    // being recorded would give more bytes than stamped, a truncated one fewer.
    if (copied != file.source_stamp.size) return fail("Source size changed while copying. Export was not completed.");
    // Closed by hand because some file systems report a write error only at close, and a
    // destructor could not pass that on.
    if (target.close() != 0) return fail("Could not finish media output.");
    return success();
}

// The manifest as written into the package: two-space indentation, members sorted, no final line break.
Result<std::string> encode_manifest(const json& manifest) {
    try {
        // The strict handler throws on text that is not valid UTF-8 instead of replacing it, so
        // names in the manifest are never silently altered; the exception becomes an ordinary
        // failure here.
        return manifest.dump(2, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return fail("Cannot encode package metadata.");
    }
}

// Expects a new temporary folder and leaves its removal to the caller. Each file is written, its
// source is compared with the stamp, and its output size is checked before the next begins. The
// rename is the last step that can return a failure, so the final name appears only once the media
// and metadata are complete.
Result<ExportResult> fill_export_folder(const FillInputs& in) {
    for (std::size_t i = 0; i < in.prepared.size(); ++i) {
        const PreparedExportFile& file = in.prepared[i];
        if (auto cancelled = check_portable_cancelled(in.job_id); !cancelled) return fail(cancelled.error());

        // The relative path may hold subfolders, which are created on demand; create_directories
        // reports no error when they already exist from an earlier file.
        const fs::path output = in.temporary_folder / fs::path(file.output);
        std::error_code error;
        fs::create_directories(output.parent_path(), error);
        if (error) return fail("Cannot prepare media output folder.");

        // The count sent is the number of files already finished: with three files the loop sends
        // 0, 1 and 2, and the closing phases send 3.
        send_export_progress(in.channel, file.render ? "rendering" : "copying", i, in.total);
        if (file.render) {
            if (!in.ffmpeg) return fail("Configure FFmpeg in Settings > Export.");
            // Works on a copy of the request's entry so that the boundaries are kept while the
            // path is replaced by the canonical one that was validated and stamped.
            MediaOperation segment = in.request.files[i];
            segment.source_path = file.source.string();
            if (auto rendered = render_segment(*in.ffmpeg, segment, output, in.job_id); !rendered) {
                return fail(rendered.error());
            }
        } else if (auto copied = copy_whole_file(file, i, output, in.job_id); !copied) {
            return fail(copied.error());
        }

        struct stat source_info {};
        // Looked up after the copy or render, so a change at any moment since validation is
        // caught, including a rewrite in place that left the size as it was.
        if (::stat(file.source.c_str(), &source_info) != 0) return fail("Source became unavailable during export.");
        if (!(stamp_of(source_info) == file.source_stamp)) {
            return fail("Source changed during export. Try again when it is no longer being written.");
        }
        struct stat output_info {};
        if (::stat(output.c_str(), &output_info) != 0) return fail("No output media was produced.");
        const auto output_size = static_cast<std::uint64_t>(output_info.st_size);
        // A copy must match its source to the byte. A rendered clip is encoded anew and has no
        // size to compare with, so it only has to be non-empty; its length was already checked by
        // render_segment.
        if (output_size == 0 || (!file.render && output_size != static_cast<std::uint64_t>(source_info.st_size))) {
            return fail("Exported media failed its size check.");
        }

        // Writes the real size into the manifest entry whose path matches. This changes the parsed
        // copy held by run_portable_export, not the request, and it must happen before the
        // manifest is encoded below.
        if (in.manifest) {
            auto media = in.manifest->find("media");
            if (media != in.manifest->end() && media->is_array()) {
                for (auto& entry : *media) {
                    if (!entry.is_object()) continue;
                    auto path = entry.find("path");
                    if (path != entry.end() && path->is_string() &&
                        path->get_ref<const std::string&>() == in.request.files[i].relative_path) {
                        entry["byteLength"] = output_size;
                    }
                }
            }
        }
    }

    if (auto cancelled = check_portable_cancelled(in.job_id); !cancelled) return fail(cancelled.error());

    // Only the "hudl" target can get here with this switched off, since run_portable_export
    // refuses a "velic" package without metadata; the folder then holds media alone.
    if (in.request.include_breakdown) {
        send_export_progress(in.channel, "writing_metadata", in.total, in.total);
        std::string bytes;
        if (in.manifest) {
            auto encoded = encode_manifest(*in.manifest);
            if (!encoded) return fail(encoded.error());
            bytes = std::move(encoded.value());
            // A package is only useful when it can be opened again, and reading accepts 32 MiB.
            if (bytes.size() > package_manifest_limit) {
                return fail(
                    "The package manifest would be larger than 32 MiB with its media sizes, and Velic Zizi could "
                    "not read it back. Export fewer files.");
            }
        } else {
            // Without a manifest the text is written exactly as received, including a leading byte
            // order mark that validation skipped over.
            bytes = in.request.metadata_contents;
        }
        const fs::path metadata_path = in.temporary_folder / in.metadata_file_name;
        platform::FileDescriptor metadata(::open(metadata_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!metadata) return fail("Cannot create export metadata.");
        // The checks run in order and stop at the first failure: all bytes written, flushed to
        // disk, then closed. All three must succeed before the folder may take its final name.
        if (!write_all(metadata.get(), bytes.data(), bytes.size()) || ::fsync(metadata.get()) != 0 ||
            metadata.close() != 0) {
            return fail("Cannot finish writing export metadata.");
        }
    }

    // The name was free during validation, but copying can take long. This second look gives a
    // precise message; the rename below still covers a folder that appears between the two calls.
    switch (existence_of(in.final_folder)) {
        case Existence::error:
            return fail("Cannot inspect final destination.");
        case Existence::present:
            return fail("Export destination appeared while copying. Choose a new name.");
        case Existence::absent:
            break;
    }
    // Last point at which a cancel is noticed. After the rename nothing asks again, so a finished
    // export is reported as complete.
    if (auto cancelled = check_portable_cancelled(in.job_id); !cancelled) return fail(cancelled.error());
    // renameat2 with RENAME_NOREPLACE: never replaces anything, an empty folder included.
    if (!platform::move_no_replace(in.temporary_folder, in.final_folder)) {
        return fail("Could not finalize export folder. Check destination permissions.");
    }
    send_export_progress(in.channel, "complete", in.total, in.total);

    // Paths on Linux are arbitrary bytes while JSON needs valid UTF-8, so the reported path is
    // converted here; the folder on disk keeps its exact name.
    return ExportResult{text::make_valid(in.final_folder.native()), in.total};
}

// Collects the declared paths in lower case, the same form run_portable_export uses for its output
// names, so the two sets can be compared directly. Entries without a string path are left out, and
// repeated paths collapse into one; the caller compares the entry count separately to notice both.
std::set<std::string> manifest_media_paths(const json& media) {
    std::set<std::string> paths;
    for (const auto& entry : media) {
        if (!entry.is_object()) continue;
        auto path = entry.find("path");
        if (path != entry.end() && path->is_string()) paths.insert(unicode_lower(path->get_ref<const std::string&>()));
    }
    return paths;
}

// Removes the working folder after a failure, but only after proving it is this export's.
std::string remove_temporary_folder(const fs::path& destination_parent, const fs::path& temporary_folder,
                                    std::string sentence) {
    // Three conditions guard the recursive delete: the folder sits directly in the destination,
    // its name has the export's temporary form, and its resolved path still has that same parent.
    // If one fails, the folder stays and the original failure is returned unchanged.
    if (!parent_equals(destination_parent, temporary_folder)) return sentence;
    const std::string name = temporary_folder.filename().string();
    if (name.empty() || !is_export_temp_name(name)) return sentence;
    auto canonical = platform::canonical_path(temporary_folder);
    if (!canonical || !parent_equals(destination_parent, canonical.value())) return sentence;
    std::error_code error;
    // Uses the error-code form, so a failed removal does not throw. Its text is added after the
    // original sentence, which remains the main reason shown.
    fs::remove_all(canonical.value(), error);
    if (error) return sentence + " Temporary output could not be removed: " + platform::os_error_text(error.value());
    return sentence;
}

}  // namespace

// ---- records ----------------------------------------------------------------------------

// Both records refuse members they do not know, and an array longer than the record
// before reading any of it.
Result<MediaOperation> read_media_operation(const json& value) {
    // Built on the first call and reused by later ones. The two boundaries are optional on their
    // own here; that they must come as a pair is enforced later by run_portable_export.
    static const RecordShape<MediaOperation> shape{
        "MediaOperation",
        {
            {"sourcePath", Presence::required, into(&MediaOperation::source_path, read_string)},
            {"relativePath", Presence::required, into(&MediaOperation::relative_path, read_string)},
            {"startSeconds", Presence::optional_in_object, into(&MediaOperation::start_seconds, optional_of(read_f64))},
            {"endSeconds", Presence::optional_in_object, into(&MediaOperation::end_seconds, optional_of(read_f64))},
        },
        UnknownFields::refuse,
        MemberOrder::by_name,
        LongArrays::before_fields,
    };
    return read_record(value, shape);
}

// Checks only the shape of the request, with each element of files going through
// read_media_operation. Limits, known targets and path rules are left to run_portable_export.
Result<ExportZiziArgs> read_export_zizi_args(const json& value) {
    static const RecordShape<ExportZiziArgs> shape{
        "ExportZiziArgs",
        {
            {"includeBreakdown", Presence::optional_in_object, into(&ExportZiziArgs::include_breakdown, read_bool)},
            {"jobId", Presence::optional_in_object, into(&ExportZiziArgs::job_id, optional_of(read_string))},
            {"target", Presence::required, into(&ExportZiziArgs::target, read_string)},
            {"sourceRoot", Presence::required, into(&ExportZiziArgs::source_root, read_string)},
            {"destinationParent", Presence::required, into(&ExportZiziArgs::destination_parent, read_string)},
            {"folderName", Presence::required, into(&ExportZiziArgs::folder_name, read_string)},
            {"files", Presence::required, into(&ExportZiziArgs::files, sequence_of(read_media_operation))},
            {"metadataName", Presence::required, into(&ExportZiziArgs::metadata_name, read_string)},
            {"metadataContents", Presence::required, into(&ExportZiziArgs::metadata_contents, read_string)},
        },
        UnknownFields::refuse,
        MemberOrder::by_name,
        LongArrays::before_fields,
    };
    return read_record(value, shape);
}

json export_result_json(const ExportResult& result) {
    return json{{"outputPath", result.output_path}, {"fileCount", result.file_count}};
}

// Assembled by hand to fix the member order, outputPath before fileCount, where a sorted JSON
// object would put fileCount first. The path still goes through the JSON encoder for quoting and
// escaping. Two files in /out/Game give {"outputPath":"/out/Game","fileCount":2}.
std::string export_result_text(const ExportResult& result) {
    return "{\"outputPath\":" + json(result.output_path).dump() + ",\"fileCount\":" + std::to_string(result.file_count) +
           "}";
}

// ---- cancellation and progress ----------------------------------------------------------------

Status check_portable_cancelled(const std::optional<std::string>& job_id) {
    if (!job_id) return success();
    auto cancelled = package_job_registry().is_cancelled(*job_id);
    if (!cancelled) return fail(cancelled.error());
    if (cancelled.value()) return fail(package_export_cancelled_sentence);
    return success();
}

// Progress is best effort: a null channel is ignored and anything thrown while building or sending
// the message is swallowed, so the caller needs no error path.
void send_export_progress(ProgressChannel* channel, std::string_view phase, std::uint64_t completed,
                          std::uint64_t total) {
    if (!channel) return;
    try {
        channel->send(json{{"phase", phase}, {"completed", completed}, {"total", total}});
    } catch (...) {
        // A page that has gone never stops an export.
    }
}

// Only marks the job in the registry. The export stops at its next check, or when the token ends a
// running FFmpeg.
Status cancel_portable_zizi(const std::string& job_id) { return package_job_registry().cancel(job_id); }

#ifdef VELIC_TEST_HOOKS
// Takes effect from the next block; a hook already copied out by run_copy_block_hook still
// finishes. An empty function removes it.
void set_portable_copy_block_hook(std::function<void(std::size_t, std::uint64_t)> hook) {
    std::lock_guard guard(copy_block_hook_mutex);
    copy_block_hook = std::move(hook);
}
#endif

// ---- segment rendering ------------------------------------------------------------------------

namespace {
// FFmpeg's progress report kept per cut clip.
constexpr std::size_t segment_progress_cap = 64u << 20;
}  // namespace

// Fixed notation avoids exponents, and to_chars ignores the locale, so the decimal sign is always
// a point. It gives the shortest digits that read back to the same value: 12.5 becomes "12.5" and
// 10.0 becomes "10".
std::string seconds_argument(double value) {
    std::array<char, 512> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc()) return std::to_string(value);
    return std::string(buffer.data(), end);
}

// "-t" takes a length, not an end time: a clip from 12.5 to 20 becomes "-ss 12.5 -t 7.5". The
// question mark in "0:a?" lets a source without sound through. The scale filter rounds each side
// down to an even number, as yuv420p with libx264 needs: 1279x721 becomes 1278x720. "-n" refuses
// to overwrite, and "-progress pipe:1" sends the report that render_segment reads from standard
// output.
std::vector<std::string> render_segment_arguments(const std::string& source, double start_seconds, double end_seconds,
                                                  const std::string& output) {
    // "-ss" before "-i" seeks on the input: the same frames as seeking on the output when
    // re-encoding, without decoding the source from its beginning.
    return {"-hide_banner", "-nostdin", "-n", "-progress", "pipe:1", "-ss", seconds_argument(start_seconds),
            "-i", source, "-t", seconds_argument(end_seconds - start_seconds), "-map", "0:v:0", "-map", "0:a?",
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "22", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart", output};
}

// FFmpeg repeats its report while it works, so the last usable value wins. A line that does not
// parse leaves the earlier value standing: "frame=10", "frame= 25", "frame=N/A" gives 25. No
// usable line gives nullopt.
std::optional<double> last_progress_value(std::string_view text, std::string_view key) {
    std::optional<double> current;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(key)) {
            std::string_view rest = line.substr(key.size());
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
            double value = 0;
            const auto [last, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
            // The whole remainder must be a finite number. "25x" is refused because parsing stops
            // before its end, and "inf" because it is not finite.
            if (!rest.empty() && error == std::errc() && last == rest.data() + rest.size() && std::isfinite(value)) {
                current = value;
            }
        }
        // A last line without a line break has been examined by now, so a report cut off there
        // still counts.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return current;
}

// An exit code of 0 does not prove the length, since FFmpeg also ends normally when the source
// runs out early. A quarter second of shortfall is allowed: for 5 seconds requested, 4800000
// microseconds passes (4.8 + 0.25 = 5.05) and 4700000 fails (4.95). Missing values count as
// failure.
bool rendered_range_complete(std::string_view progress, double requested_seconds) {
    const std::string valid = text::make_valid(progress);
    const auto frames = last_progress_value(valid, "frame=");
    const auto microseconds = last_progress_value(valid, "out_time_us=");
    const double output_seconds = microseconds ? *microseconds / 1'000'000.0 : 0.0;
    return frames && *frames > 0 && output_seconds > 0 && requested_seconds <= output_seconds + 0.25;
}

// Blocks until FFmpeg has ended. Both boundaries must be present; their order and range were
// checked by run_portable_export. No time limit is set, so only a cancel ends a long render early.
Status render_segment(const fs::path& ffmpeg, const MediaOperation& segment, const fs::path& output,
                      const std::optional<std::string>& job_id) {
    if (!segment.start_seconds) return fail("Missing segment start.");
    if (!segment.end_seconds) return fail("Missing segment end.");
    platform::ProcessOptions options = hidden_command(ffmpeg);
    options.arguments = render_segment_arguments(segment.source_path, *segment.start_seconds, *segment.end_seconds,
                                                 output.string());
    options.stdout_mode = platform::OutputMode::pipe;
    // The error stream is dropped because the failure sentences here are fixed and nothing reads
    // FFmpeg's own messages.
    options.stderr_mode = platform::OutputMode::discard;
    // The job's own token, so a cancel stops FFmpeg at once; a run without a job is never cancelled.
    std::optional<platform::CancelToken> token;
    if (job_id) token = package_job_registry().token(*job_id);
    platform::RunLimits limits;
    if (token) limits.cancel = *token;
    // Once the cap is reached the rest is dropped, yet the closing report is the part that matters
    // here. The default of 1 MiB could lose it on a long clip, hence the much larger limit.
    limits.stdout_cap = segment_progress_cap;
    const platform::RunResult run = platform::run(options, limits);
    if (std::holds_alternative<platform::FailedToStart>(run.outcome))
        return fail("Could not start verified FFmpeg. Check Settings > Export.");
    // Asked before the exit status is judged, so a child killed by a cancel is reported as
    // cancelled and not as a rendering failure. A cancel that arrives just as FFmpeg succeeds also
    // counts.
    if (auto cancelled = check_portable_cancelled(job_id); !cancelled) return cancelled;
    // Covers the case where the token stopped the child although the registry check above passed.
    if (std::holds_alternative<platform::Cancelled>(run.outcome)) return fail(package_export_cancelled_sentence);
    if (!run.succeeded()) {
        return fail(
            "FFmpeg could not render a source-video clip. Check its boundaries and that the source video plays "
            "correctly.");
    }
    const std::string& progress = run.standard_output.bytes;
    if (!rendered_range_complete(progress, *segment.end_seconds - *segment.start_seconds)) {
        return fail(
            "The rendered clip is empty or shorter than its requested range. Check the source-video boundaries.");
    }
    return success();
}

// ---- the export --------------------------------------------------------------------------------

Result<ExportResult> run_portable_export(const ExportZiziArgs& args, ProgressChannel* channel,
                                         const std::optional<fs::path>& ffmpeg,
                                         const std::optional<std::string>& job_id) {
    // Validation runs from cheap checks on the request to checks on disk, and nothing is created
    // until all have passed. Returns before the mkdir below therefore need no cleanup.
    if (args.target == "velic" && !args.include_breakdown) return fail("Velic Zizi Package requires its metadata.");
    if (auto cancelled = check_portable_cancelled(job_id); !cancelled) return fail(cancelled.error());
    const std::uint64_t total = args.files.size();
    send_export_progress(channel, "preparing", 0, total);

    if (args.files.empty() || args.files.size() > package_file_limit ||
        args.metadata_contents.size() > package_manifest_limit) {
        return fail("Invalid export size.");
    }
    std::string expected_metadata_name;
    if (args.target == "hudl") {
        expected_metadata_name = "breakdown.csv";
    } else if (args.target == "velic") {
        expected_metadata_name = package_manifest_file_name;
    } else {
        return fail("Unknown export target.");
    }
    if (args.metadata_name != expected_metadata_name) return fail("Invalid export metadata file.");

    auto source_root = canonical_existing_folder(args.source_root);
    if (!source_root) return fail(source_root.error());
    auto destination_parent = canonical_existing_folder(args.destination_parent);
    if (!destination_parent) return fail(destination_parent.error());
    // An export written inside the film folder would mix its output with the sources, so the
    // destination must lie outside it.
    if (is_inside_folder(destination_parent.value(), source_root.value())) {
        return fail("Choose a destination outside the source film folder.");
    }
    auto folder_name = safe_package_relative_path(args.folder_name);
    if (!folder_name) return fail(folder_name.error());
    // The path rule accepts several components because media paths need them; the export folder
    // has to be a single name directly under the destination.
    if (args.folder_name.find('/') != std::string::npos) return fail("Choose a single folder name.");
    const fs::path final_folder = destination_parent.value() / folder_name.value();
    switch (existence_of(final_folder)) {
        case Existence::error:
            return fail("Cannot inspect the export destination.");
        case Existence::present:
            return fail("That export folder already exists. Choose a new folder name.");
        case Existence::absent:
            break;
    }

    std::vector<PreparedExportFile> prepared;
    prepared.reserve(args.files.size());
    std::unordered_set<std::string> output_names;
    output_names.reserve(args.files.size());
    for (const MediaOperation& file : args.files) {
        auto relative = safe_package_relative_path(file.relative_path);
        if (!relative) return fail(relative.error());
        if (!has_mp4_extension(file.relative_path)) return fail("Duplicate or invalid output media name.");
        // Names are compared in lower case, so "Clips/A.mp4" and "clips/a.mp4" count as
        // duplicates. They would be one file on a file system that ignores case.
        if (!output_names.insert(unicode_lower(file.relative_path)).second) {
            return fail("Duplicate or invalid output media name.");
        }
        // A relative source would resolve against the program's working folder: refused as missing.
        const fs::path source_text(file.source_path);
        auto source = platform::canonical_path(source_text);
        if (file.source_path.empty() || !source_text.is_absolute() || !source) {
            return fail("Source media is missing: " + file.source_path);
        }
        struct stat info {};
        if (::stat(source->c_str(), &info) != 0) return fail("Cannot read source media.");
        // The extension is tested on the resolved path, so a link named clip.mp4 that leads to
        // another kind of file is refused. The request's output name was tested separately above.
        if (!S_ISREG(info.st_mode) || info.st_size == 0 || !has_mp4_extension(source->filename().string())) {
            return fail("Source media must be a non-empty MP4 file.");
        }
        // Media may be stored outside the source root, so each file's own folder is checked as
        // well.
        if (is_inside_folder(destination_parent.value(), source->parent_path())) {
            return fail("Choose a destination outside all source media folders.");
        }
        // Exactly two forms are accepted: no boundary at all, or both. A lone start or end matches
        // neither. A range of 12.5 to 20 is valid for "hudl", while 20 to 20, a negative start or
        // a non-finite value is not.
        const bool whole = !file.start_seconds && !file.end_seconds;
        const bool segment = file.start_seconds && file.end_seconds && args.target == "hudl" &&
                             std::isfinite(*file.start_seconds) && std::isfinite(*file.end_seconds) &&
                             *file.start_seconds >= 0 && *file.start_seconds < *file.end_seconds;
        if (!whole && !segment) return fail("Invalid source-video boundaries or rendering target.");
        prepared.push_back(PreparedExportFile{source.value(), file.relative_path, stamp_of(info), segment});
    }

    // Stays empty for "hudl", which makes the manifest pointer passed to fill_export_folder null.
    std::optional<json> manifest;
    if (args.target == "hudl") {
        std::string_view text = args.metadata_contents;
        while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        // Checked even when the metadata file will not be written. Only the first two column names
        // are fixed; further columns may follow.
        if (!text.starts_with("Clip #,PLAY #")) return fail("Missing Hudl-compatible row mapping headers.");
    } else {
        json parsed = parse_json_or_discarded(args.metadata_contents);
        if (parsed.is_discarded()) return fail("Invalid export manifest JSON.");
        if (!is_package_format_valid(parsed)) return fail("Invalid export manifest format.");
        auto media = parsed.find("media");
        if (media == parsed.end() || !media->is_array()) return fail("Missing manifest media.");
        const std::set<std::string> declared = manifest_media_paths(*media);
        const std::set<std::string> outputs(output_names.begin(), output_names.end());
        // Equal sets alone are not enough, because a set hides repeats: two manifest entries for
        // the same path and one exported file give equal sets, but 2 differs from 1. The count
        // also catches entries that have no path.
        if (declared != outputs || media->size() != args.files.size()) {
            return fail("Manifest and exported media do not match.");
        }
        manifest = std::move(parsed);
    }

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    if (now.count() < 0) return fail("Cannot prepare export folder.");
    // Created next to the final folder so that the finishing step is a plain rename within one
    // directory. The name must keep the form is_export_temp_name accepts, or
    // remove_temporary_folder will leave the folder behind.
    const fs::path temporary_folder = destination_parent.value() / platform::temporary_name(".velic-export");
    // mkdir fails on an existing name, so from here on the folder is known to have been created by
    // this call, which the cleanup relies on.
    if (::mkdir(temporary_folder.c_str(), 0755) != 0) {
        return fail("Cannot create temporary export folder. Check destination permissions and free space.");
    }

    const FillInputs inputs{prepared,
                            args,
                            job_id,
                            manifest ? &manifest.value() : nullptr,
                            temporary_folder,
                            final_folder,
                            expected_metadata_name,
                            channel,
                            total,
                            ffmpeg};
    auto result = fill_export_folder(inputs);
    // Cleanup belongs to this function because it made the folder. After success the temporary
    // name no longer exists, so there is nothing to remove.
    if (!result) return fail(remove_temporary_folder(destination_parent.value(), temporary_folder, result.error()));
    return result;
}

// Entry point for one export at a time; blocks until it is done. The request's job id is
// registered before any work, so that a cancel can find it.
Result<json> export_portable_zizi(const AppEnvironment& app, const ExportZiziArgs& args,
                                  std::shared_ptr<ProgressChannel> channel) {
    // Does not wait: a second export is refused with the busy sentence while one is running. The
    // guard must stay in scope to the end of the function to hold the lock.
    auto [state, export_guard] = export_lock().try_lock();
    if (state != BreakableLock::TryState::acquired) return fail(export_busy_sentence);

    JobRegistry& registry = package_job_registry();
    if (args.job_id) {
        if (auto registered = registry.register_job(*args.job_id); !registered) return fail(registered.error());
    } else if (auto probe = registry.is_cancelled(std::string()); !probe) {
        // An export without a job id still asks the registry once, so a registry that returns an
        // error stops it just as it would stop one with an id.
        return fail(probe.error());
    }
    // The job slot is emptied on every way out, before the export lock is released.
    struct ClearJob {
        JobRegistry& registry;
        const std::optional<std::string>& job_id;
        // Declared after the export guard and so destroyed before it. It exists only once
        // registration has succeeded, so a refused registration does not clear a slot this call
        // never took.
        ~ClearJob() {
            if (job_id) registry.clear(*job_id);
        }
    } clear_job{registry, args.job_id};

    std::optional<fs::path> ffmpeg;
    // One boundary is enough to count as a cut here; whether the pair is valid is decided later by
    // run_portable_export.
    const bool cuts_clips = std::any_of(args.files.begin(), args.files.end(), [](const MediaOperation& file) {
        return file.start_seconds.has_value() || file.end_seconds.has_value();
    });
    if (cuts_clips) {
        if (args.target != "hudl") return fail("Velic Zizi packages never render media.");
        // FFmpeg is looked up only when a clip must be cut, so an export of whole files works
        // without it being configured.
        auto resolved = resolve_ffmpeg_for_export(app);
        if (!resolved) return fail(resolved.error());
        ffmpeg = resolved.value();
    }

    auto result = run_portable_export(args, channel.get(), ffmpeg, args.job_id);
    if (!result) return fail(result.error());
    return export_result_json(result.value());
}

}  // namespace velic
