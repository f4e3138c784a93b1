/*
 * Joins clips into one MP4: it checks the request, writes a temporary concat list and runs FFmpeg
 * over that list once. export_playlist_video takes the export lock and hands over to
 * run_playlist_video_export, which refuses bad input before it resolves FFmpeg or writes anything.
 * Clip paths travel as trimmed text into the list file, while the output path goes on the command
 * line. Each failure comes back as one sentence for the user, and FFmpeg's own last error line is
 * worked into it when the run itself fails.
 */
#include "video_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "command_arguments.h"
#include "export_locks.h"
#include "ffmpeg.h"
#include "highlight_export.h"
#include "output_publication.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text/utf8.h"

namespace velic {
namespace {

// The end of FFmpeg's standard error kept while it runs: far more than a last line needs.
constexpr std::size_t playlist_video_error_tail = 1u << 20;

// A path FFmpeg may be given: absolute, and nothing in it that could end a list line
// or cut it short before the system sees it.
bool is_plain_absolute_path(const std::string& path) {
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end
    // there and only CR and LF would be looked for. A NUL matters because c_str() callers would
    // see a shorter path than the one checked.
    return !path.empty() && path.front() == '/' && path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Follows links, so a link to a clip is judged by its target. `info` holds usable values only when
// this returns true.
bool properties_readable(const std::filesystem::path& path, struct stat* info) {
    return ::stat(path.c_str(), info) == 0;
}

// Deletes the list file on every way out of the scope that holds it. Copying is off because a copy
// going away would delete the file while FFmpeg still needs it.
class ListFileRemover {
public:
    explicit ListFileRemover(std::filesystem::path path) : m_path(std::move(path)) {}
    ListFileRemover(const ListFileRemover&) = delete;
    ListFileRemover& operator=(const ListFileRemover&) = delete;
    ~ListFileRemover() { ::unlink(m_path.c_str()); }

private:
    std::filesystem::path m_path;
};

// Creates the list file anew (never through an existing name or link) and writes it whole.
bool write_list_file(const std::filesystem::path& path, const std::string& contents) {
    // Mode 0600 keeps the user's clip paths from other accounts, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = contents.data();
    std::size_t left = contents.size();
    bool ok = true;
    // One write may take only part of the data: of 100 bytes it may take 60, and the next round
    // offers the remaining 40. An interrupted call wrote nothing and is simply repeated.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Closing can report a write error that was held back until then, so it counts as a failed
    // write. The partial file is removed here because the caller sets up its remover only after
    // success.
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

// Members it does not know are skipped.
Result<ExportPlaylistVideoArgs> read_export_playlist_video_args(const json& value) {
    static const RecordShape<ExportPlaylistVideoArgs> shape{
        "ExportPlaylistVideoArgs",
        {
            {"inputPaths", Presence::required, into(&ExportPlaylistVideoArgs::input_paths, sequence_of(read_string))},
            {"outputPath", Presence::required, into(&ExportPlaylistVideoArgs::output_path, read_string)},
        },
        UnknownFields::ignore,
    };
    return read_record(value, shape);
}

// Assembled by hand so that the member order is fixed whatever order the json type keeps; the
// strings still go through dump() for their quotes and escapes.
std::string playlist_video_export_result_text(const PlaylistVideoExportResult& result) {
    return "{\"outputPath\":" + json(result.output_path).dump() + ",\"clipCount\":" + std::to_string(result.clip_count) +
           ",\"ffmpegPath\":" + json(result.ffmpeg_path).dump() + "}";
}

json playlist_video_export_result_json(const PlaylistVideoExportResult& result) {
    return json{{"outputPath", result.output_path}, {"clipCount", result.clip_count}, {"ffmpegPath", result.ffmpeg_path}};
}

// Nothing can be escaped inside the single quotes, so a quote closes them, adds an escaped quote
// and opens them again: /a/it's.mp4 gives file 'file:/a/it'\''s.mp4'. Line breaks are not handled
// here; callers must have refused them, as is_plain_absolute_path does.
std::string playlist_list_line(const std::string& path) {
    std::string line = "file 'file:";
    for (char c : path) {
        if (c == '\'')
            line += "'\\''";
        else
            line += c;
    }
    return line + "'\n";
}

// Walks backwards line by line. For "x\nError\r\n\n" it passes two empty lines, then takes
// "Error\r" and returns "Error".
std::string last_ffmpeg_error_line(std::string_view standard_error) {
    const std::string decoded = text::lossy(standard_error);
    std::size_t end = decoded.size();
    for (;;) {
        // When the text begins with a line feed, `end` reaches 0. Then `end - 1` would wrap round
        // to a search of the whole text, and the loop would never finish.
        const std::size_t start = end == 0 ? std::string::npos : decoded.rfind('\n', end - 1);
        const std::size_t line_start = start == std::string::npos ? 0 : start + 1;
        std::string_view line(decoded.data() + line_start, end - line_start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string trimmed = text::trim_white_space(line);
        if (!trimmed.empty()) {
            bool cut = false;
            std::string detail = text::lossy(trimmed, 500, &cut);
            return cut ? detail + "..." : detail;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return "Export failed without an FFmpeg error message.";
}

Result<PlaylistVideoExportResult> run_playlist_video_export(
    const ExportPlaylistVideoArgs& args, const std::function<Result<std::filesystem::path>()>& resolve_ffmpeg) {
    if (args.input_paths.empty()) return fail("Choose a saved playlist with at least one clip before exporting video.");
    std::vector<std::string> inputs;
    // Clips are numbered from 1 in the messages, and the first bad one ends the export. A path
    // listed twice is kept twice, so that clip plays twice.
    for (std::size_t i = 0; i < args.input_paths.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string path = text::trim_white_space(args.input_paths[i]);
        if (path.empty()) return fail("Playlist clip " + number + " does not have a video file path.");
        struct stat info {};
        // The plain-path check must come first, since stat would see a path with a NUL cut short.
        if (!is_plain_absolute_path(path) || !properties_readable(path, &info))
            return fail("Playlist clip " + number + " could not be found: " + path);
        if (!S_ISREG(info.st_mode)) return fail("Playlist clip " + number + " is not a video file: " + path);
        inputs.push_back(path);
    }

    const std::string output = text::trim_white_space(args.output_path);
    if (!is_plain_absolute_path(output) || !text::has_mp4_extension(output))
        return fail("Choose an .mp4 file name for the exported playlist video.");
    struct stat info {};
    // lstat catches a dangling link: stat fails on its missing target, yet the name is taken.
    if (::stat(output.c_str(), &info) == 0 || ::lstat(output.c_str(), &info) == 0)
        return fail("Choose a new file name. Video export does not overwrite existing files.");
    const std::filesystem::path parent = std::filesystem::path(output).parent_path();
    if (!parent.empty() && !properties_readable(parent, &info))
        return fail("Choose an existing folder for the exported playlist video.");

    auto ffmpeg = resolve_ffmpeg();
    if (!ffmpeg) return Failure{ffmpeg.error()};

    std::string contents;
    for (const auto& input : inputs) contents += playlist_list_line(input);
    std::error_code temp_error;
    const std::filesystem::path temp_folder = std::filesystem::temp_directory_path(temp_error);
    // Process id and time make the name distinct; should it exist all the same, the exclusive open
    // fails and the export stops.
    const std::filesystem::path list_path =
        temp_folder / ("morvane-playlist-export-" + std::to_string(::getpid()) + "-" + nanos_since_epoch_text() + ".txt");
    // `temp_error` is tested first, so nothing is written when there is no temporary folder.
    if (temp_error || !write_list_file(list_path, contents))
        return fail("Velic Zizi could not prepare the playlist video export. Try another output location.");
    // Built only after the write succeeded, so a file that already had this name is never deleted.
    const ListFileRemover remover(list_path);

    platform::ProcessOptions command = hidden_command(*ffmpeg);
    // -n makes FFmpeg itself refuse an output that appeared after the check above. -safe 0 admits
    // absolute paths in the list, and "0:a?" lets clips without sound through. The scale filter
    // rounds both sides down to even numbers, which yuv420p needs: 853x481 becomes 852x480.
    command.arguments = {"-hide_banner", "-n", "-nostdin", "-f", "concat", "-safe", "0", "-i", ffmpeg_file_url(list_path),
                         "-map", "0:v:0", "-map", "0:a?", "-c:v", "libx264", "-preset", "veryfast", "-crf", "22",
                         "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                         "160k", "-movflags", "+faststart", ffmpeg_file_url(output)};
    command.stdout_mode = platform::OutputMode::discard;
    command.stderr_mode = platform::OutputMode::pipe;
    // No cancel and no time limit; only the end of standard error is kept, for its last line.
    std::string error_tail;
    platform::RunLimits limits;
    limits.stderr_cap = 0;
    limits.on_output = [&error_tail](platform::OutputStream, std::string_view chunk) {
        error_tail.append(chunk);
        // Trims only past 2 MiB, back to the last 1 MiB, so the costly move happens at most once
        // per MiB received instead of at every chunk.
        if (error_tail.size() > 2 * playlist_video_error_tail) error_tail.erase(0, error_tail.size() - playlist_video_error_tail);
    };
    const platform::RunResult run = platform::run(command, limits);
    if (const auto* failed = std::get_if<platform::FailedToStart>(&run.outcome)) {
        // ENOENT means there is no program at that path, so the user is sent to the setting; other
        // start errors ask for the path to be checked.
        if (failed->error_number == ENOENT) return fail("Configure FFmpeg in Settings > Export to render video.");
        return fail(
            "Velic Zizi could not start FFmpeg for video export. Check the configured FFmpeg path and try again.");
    }
    if (!run.succeeded())
        return fail("Velic Zizi could not export the playlist video. FFmpeg reported: " +
                    last_ffmpeg_error_line(error_tail));

    // The path may hold bytes that are not UTF-8, on which dump() would throw, hence the lossy
    // conversion.
    return PlaylistVideoExportResult{output, inputs.size(), text::lossy(ffmpeg->string())};
}

Result<PlaylistVideoExportResult> export_playlist_video(const AppEnvironment& app, const ExportPlaylistVideoArgs& args) {
    // Does not wait: a running export gets the busy sentence at once. The guard lives until the
    // return, so the lock also covers resolving FFmpeg.
    auto [state, export_guard] = export_lock().try_lock();
    if (state != BreakableLock::TryState::acquired) return fail(export_busy_sentence);
    return run_playlist_video_export(args, [&app] { return resolve_ffmpeg_for_export(app); });
}

}  // namespace velic
