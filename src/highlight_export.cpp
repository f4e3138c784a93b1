/*
 * Renders a list of video clips into one MP4 and publishes it under a new name. A command takes
 * the export lock, registers the job for cancellation, resolves FFmpeg and runs the pipeline:
 * check and probe the sources, render and verify one intermediate per clip, join them, probe and
 * decode the result, publish. The external tools go through one runner that turns start failures,
 * timeouts, cancellation and bad exits into sentences. Probes and renders may overlap on threads,
 * yet their results are consumed in clip order. Those threads run under tokens linked to the
 * job's, and their owners cancel and join them on scope exit.
 */
#include "highlight_export.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "export_locks.h"
#include "ffmpeg.h"
#include "platform/files.h"
#include "text/utf8.h"

namespace velic {
namespace {

// ---- export helpers ----------------------------------------------------------------

bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix) {
    // Compares whole components, so "/films/g10" does not start with "/films/g1". Equal paths
    // count as a match.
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

std::optional<std::string> check_highlight_cancelled(const platform::CancelToken& cancel) {
    if (cancel.is_cancelled()) return std::string(export_cancelled_sentence);
    return std::nullopt;
}

// Removes the working folder with everything in it on every way out.
class WorkingFolderGuard {
public:
    explicit WorkingFolderGuard(std::filesystem::path path) : m_path(std::move(path)) {}
    WorkingFolderGuard(const WorkingFolderGuard&) = delete;
    WorkingFolderGuard& operator=(const WorkingFolderGuard&) = delete;
    ~WorkingFolderGuard() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// What rendering needs from the checks: the length is in seconds, already cut to the probed
// duration, and the source is the canonical path.
struct PlannedClip {
    VideoProbe probe;
    double length = 0;
    std::filesystem::path source;
};

// Positions count from 0 and messages from 1: position 0 with "No video." gives "Clip 1: No
// video."
std::string clip_prefixed(std::size_t position, const std::string& sentence) {
    return "Clip " + std::to_string(position + 1) + ": " + sentence;
}

// The rest follows the number directly, so it has to bring its own leading space: position 0 with
// " is not a video file." gives "Clip 1 is not a video file."
std::string clip_sentence(std::size_t position, const std::string& rest) {
    return "Clip " + std::to_string(position + 1) + rest;
}

std::filesystem::path ffprobe_beside(const std::filesystem::path& ffmpeg) { return ffmpeg.parent_path() / "ffprobe"; }

// The checks of one clip that need no ffprobe, in their order; answers the canonical source.
Result<std::filesystem::path> check_clip_source(const HighlightEntry& entry, std::size_t position,
                                                const std::filesystem::path& save_folder) {
    // The saved index has to equal the place in the list, so a reordered or incomplete list is
    // refused instead of being rendered in the wrong order.
    if (entry.index != position || entry.clip_id.empty() || entry.game_path.empty() || entry.angle.empty())
        return fail(clip_sentence(position, " has an invalid saved reference."));
    auto source = platform::canonical_path(entry.source_path);
    if (!source)
        return fail(clip_sentence(position, " is unavailable. Reconnect " + entry.game_path + " and try again."));
    if (!is_existing_regular_file(*source)) return fail(clip_sentence(position, " is not a video file."));
    auto game_folder = platform::canonical_path(entry.game_path);
    if (!game_folder) return fail(clip_sentence(position, " source film folder is unavailable."));
    // All three paths are canonical here, so a save folder reached through a link is judged by
    // where it really lies. The source's own parent is checked too, because the source need not
    // lie under the game folder.
    if (path_starts_with(save_folder, *game_folder) || path_starts_with(save_folder, source->parent_path()))
        return fail("Choose a save folder outside every source film folder.");
    return std::move(*source);
}

// Probes a list of files on a few threads at once, taking them in list order, under a token
// linked to the job's. Leaving scope cancels what still runs and waits for the workers.
// Used from one thread: the one that made it.
class ProbePool {
public:
    ProbePool(const std::filesystem::path& ffprobe, std::vector<std::filesystem::path> files,
              const platform::CancelToken& cancel)
        : m_ffprobe(ffprobe), m_files(std::move(files)), m_cancel(cancel.linked()), m_results(m_files.size()) {
        // hardware_concurrency may answer 0 when the count is unknown, hence the floor of 1. Two
        // files on an eight-core machine give two workers, and ten files give four.
        const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers = std::min({max_workers, hardware, m_files.size()});
        try {
            for (std::size_t i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
        } catch (...) {
            // A constructor that throws gets no destructor call, and destroying a thread that is
            // still joinable ends the program. The workers already started must therefore be
            // joined here.
            stop();
            throw;
        }
    }
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;
    ~ProbePool() { stop(); }

    // Blocks until the probe of files[position] has ended.
    const Result<VideoProbe>& wait(std::size_t position) {
        std::unique_lock lock(m_mutex);
        // Each slot is written once and the vector is never resized, so the reference returned
        // below stays valid after the lock is released, for as long as the pool lives. Clips that
        // share a file may wait on the same position repeatedly.
        m_done.wait(lock, [&] { return m_results[position].outcome.has_value() || m_results[position].error; });
        if (m_results[position].error) std::rethrow_exception(m_results[position].error);
        return *m_results[position].outcome;
    }

    static constexpr std::size_t max_workers = 4;

private:
    struct Slot {
        std::optional<Result<VideoProbe>> outcome;
        std::exception_ptr error;
    };

    void work() {
        for (;;) {
            // The atomic counter gives each position to exactly one worker. After a cancel the
            // workers still walk through the remaining positions, but run_video_tool then answers
            // at once without starting a process, so every slot gets filled and no waiter is left
            // hanging.
            const std::size_t position = m_next.fetch_add(1);
            if (position >= m_files.size()) return;
            Slot slot;
            try {
                slot.outcome.emplace(probe_video(m_ffprobe, m_files[position], m_cancel));
            } catch (...) {
                // An exception leaving a thread function would end the program, so it is stored
                // and rethrown by wait on the calling thread.
                slot.error = std::current_exception();
            }
            {
                std::lock_guard guard(m_mutex);
                m_results[position] = std::move(slot);
            }
            m_done.notify_all();
        }
    }

    void stop() {
        // The pool is also stopped this way after all probes succeeded, and the pipeline goes on
        // with the job's token. The cancel must therefore go to the linked token and not to the
        // job's.
        m_cancel.cancel();
        for (auto& worker : m_workers) worker.join();
        m_workers.clear();
    }

    const std::filesystem::path m_ffprobe;
    const std::vector<std::filesystem::path> m_files;
    const platform::CancelToken m_cancel;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<Slot> m_results;  // guarded by m_mutex
    std::vector<std::thread> m_workers;
};

// One video tool run on its own thread under a token linked to the job's, so that the
// pipeline can take the next independent step meanwhile. Leaving scope without `finish`
// cancels the run and waits for it. Used from one thread: the one that made it.
class BackgroundRun {
public:
    BackgroundRun(platform::ProcessOptions command, const platform::CancelToken& cancel,
                  std::chrono::nanoseconds time_limit)
        : m_cancel(cancel.linked()), m_thread([this, command = std::move(command), time_limit]() mutable {
              try {
                  m_outcome.emplace(run_video_tool(std::move(command), m_cancel, time_limit));
              } catch (...) {
                  m_error = std::current_exception();
              }
          }) {}
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun() {
        m_cancel.cancel();
        // After finish the thread is already joined, and joining it again would throw.
        if (m_thread.joinable()) m_thread.join();
    }

    // Waits for the run's end and answers what run_video_tool answered.
    Result<std::string> finish() {
        // May be called once only: a second join throws, and the outcome has been moved out. The
        // join also makes the thread's writes visible here, so the two result members need no
        // mutex.
        m_thread.join();
        if (m_error) std::rethrow_exception(m_error);
        return std::move(*m_outcome);
    }

private:
    const platform::CancelToken m_cancel;
    std::optional<Result<std::string>> m_outcome;
    std::exception_ptr m_error;
    std::thread m_thread;  // last: starts once the members it writes exist
};

}  // namespace

// ---- video tool runner ----------------------------------------------------------------

Result<std::string> run_video_tool(platform::ProcessOptions command, const platform::CancelToken& cancel,
                                   std::chrono::nanoseconds time_limit) {
    // Checked before the start so that a cancelled job launches no further process.
    if (cancel.is_cancelled()) return fail(export_cancelled_sentence);
    command.stdout_mode = platform::OutputMode::pipe;
    command.stderr_mode = platform::OutputMode::pipe;
    platform::RunLimits limits;
    limits.cancel = cancel;
    limits.time_limit = time_limit;
    limits.stdout_cap = video_tool_output_cap;
    limits.stderr_cap = video_tool_error_cap;
    platform::RunResult run = platform::run(command, limits);

    if (const auto* failed = std::get_if<platform::FailedToStart>(&run.outcome))
        return fail("Could not start the configured video tool: " + platform::os_error_text(failed->error_number));
    if (std::holds_alternative<platform::Cancelled>(run.outcome)) return fail(export_cancelled_sentence);
    if (std::holds_alternative<platform::TimedOut>(run.outcome)) return fail(video_tool_timed_out_sentence);
    // A cancel can arrive just as the tool ends by itself. Checking again before the exit status
    // makes such a run report the cancel, whether the tool succeeded or failed.
    if (cancel.is_cancelled()) return fail(export_cancelled_sentence);
    if (!run.succeeded()) {
        return fail("Video processing failed. Check the source and your FFmpeg installation. " +
                    text::lossy(run.standard_error.bytes, 500));
    }
    return std::move(run.standard_output.bytes);
}

// ---- probing -------------------------------------------------------------------------

Result<VideoProbe> probe_video(const std::filesystem::path& ffprobe, const std::filesystem::path& file,
                               const platform::CancelToken& cancel) {
    platform::ProcessOptions command = hidden_command(ffprobe);
    // Stream and container details are requested as JSON on standard output, which is what the
    // parser below receives. Logging is limited to errors, which end up in the failure sentence.
    command.arguments = {"-v", "error", "-show_streams", "-show_format", "-of", "json", ffmpeg_file_url(file)};
    auto report = run_video_tool(std::move(command), cancel, ffprobe_run_limit);
    if (!report) return Failure{report.error()};
    return parse_probe_report(*report);
}

// ---- the pipeline --------------------------------------------------------------------

Result<HighlightExportResult> run_highlight_export(const std::filesystem::path& ffmpeg, const HighlightExportArgs& args,
                                                  const platform::CancelToken& cancel,
                                                  const std::shared_ptr<ProgressChannel>& progress) {
    // 1. The request and the destination.
    if (args.entries.empty()) return fail("Add at least one clip before exporting.");
    if (args.playlist_id.empty() || args.name.empty() || args.job_id.empty())
        return fail("Choose a saved playlist before exporting.");
    const std::filesystem::path destination(args.output_path);
    // The empty test has to come before front(), which is undefined on an empty string. The NUL
    // test comes before the stat calls below, which would see only the part in front of the NUL.
    if (args.output_path.empty() || args.output_path.front() != '/' || platform::contains_nul(args.output_path) ||
        !text::has_mp4_extension(args.output_path))
        return fail("Choose an absolute MP4 save location.");
    // An early answer that spares the user a whole render. The name can still be taken while the
    // export runs, so publication has to refuse an existing file as well.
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

    // 2. Every clip is checked and probed before anything is rendered. The checks that need no
    // ffprobe come first, up to the first clip they refuse; the distinct sources of the clips
    // before it are then probed a few at once, each file once. Cancel checks, messages and the
    // answer still go clip by clip, so the first bad clip in clip order decides the sentence.
    const std::size_t count = args.entries.size();
    // Holds the canonical sources of the accepted clips only. When a clip is refused, the size of
    // this list is that clip's position.
    std::vector<std::filesystem::path> sources;
    std::vector<std::size_t> probe_of_clip;
    std::vector<std::filesystem::path> probed_files;
    std::optional<std::string> refusal;
    {
        std::map<std::filesystem::path, std::size_t> probe_of_file;
        for (std::size_t i = 0; i < count; ++i) {
            auto source = check_clip_source(args.entries[i], i, save_folder);
            if (!source) {
                refusal = source.error();
                break;
            }
            // Maps each distinct file to its place in probed_files. Clips using files A, B, A give
            // probed_files {A, B} and probe_of_clip {0, 1, 0}, so A is probed once and its result
            // is used twice.
            const auto [found, added] = probe_of_file.try_emplace(*source, probed_files.size());
            if (added) probed_files.push_back(*source);
            probe_of_clip.push_back(found->second);
            sources.push_back(std::move(*source));
        }
    }
    std::vector<PlannedClip> plan;
    plan.reserve(count);
    {
        // Scoped so that the workers have ended before rendering begins. An early return from the
        // loop also cancels the probes that are no longer needed.
        ProbePool probes(ffprobe, probed_files, cancel);
        for (std::size_t i = 0; i < count; ++i) {
            const HighlightEntry& entry = args.entries[i];
            if (auto cancelled = check_highlight_cancelled(cancel)) return fail(*cancelled);
            send_export_progress(progress, "preparing", i, count);
            // Reached only when the first loop stopped early, so refusal is set. Without a refusal
            // sources holds count items and i stays below that.
            if (i == sources.size()) return fail(*refusal);
            const Result<VideoProbe>& probe = probes.wait(probe_of_clip[i]);
            if (!probe) return fail(clip_prefixed(i, probe.error()));
            const double duration = probe->duration;
            const double start = entry.start_seconds;
            const double end = entry.end_seconds.value_or(duration);
            // Mark Out may pass the probed duration by up to 0.025 s to absorb rounding. For a 10
            // s film an end of 10.02 is accepted and cut to 10 below, while 10.03 is refused.
            // Because start is below both end and duration, the resulting length is always
            // positive.
            if (!std::isfinite(start) || !std::isfinite(end) || start >= duration || start < 0 ||
                end > duration + 0.025 || start >= end)
                return fail(
                    clip_sentence(i, " has invalid time boundaries. Correct Mark In / Mark Out in its source film."));
            plan.push_back(PlannedClip{*probe, std::min(end, duration) - start, sources[i]});
        }
    }

    // 3. One frame for the whole video, from the first clip.
    const FrameSize frame = output_frame_size(plan[0].probe.display_width, plan[0].probe.display_height, args.quality);

    // 4. The working folder beside the destination.
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) return fail("Clock error.");
    const std::string folder_name = ".velic-highlight-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    const std::filesystem::path working_path = save_folder / folder_name;
    // mkdir fails on a name that exists, so the guard below only ever owns a folder this run
    // created. Constructing the guard first could delete a folder belonging to something else.
    if (::mkdir(working_path.c_str(), 0777) != 0) return fail("Could not create export temporary files in this folder.");
    // Declared before next_render and decode_check, so it is destroyed after them. On an early
    // return a background FFmpeg is first cancelled and joined, and only then is the folder it
    // works in removed.
    const WorkingFolderGuard working(working_path);

    // 5. One uniform intermediate file per clip, rendered one after another. While ffprobe
    // checks clip k, FFmpeg already renders clip k + 1; its result is only looked at once clip
    // k has passed, and a failure of clip k drops it.
    const auto render_command = [&](std::size_t k) {
        const PlannedClip& clip = plan[k];
        // The length is rounded up to whole frames at 30 per second: 2.51 s is 75.3 frames, so 76
        // frames or about 2.533 s are rendered. The loop below computes the same value for its
        // verification, so the two formulas must stay equal.
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = clip_render_arguments(ClipRender{args.entries[k].start_seconds, clip.source, clip.probe,
                                                             clip.length, std::ceil(clip.length * 30) / 30, frame,
                                                             args.quality, working.path() / clip_file_name(k)});
        return command;
    };
    double expected_total = 0;
    std::string join_list;
    std::optional<BackgroundRun> next_render;
    for (std::size_t k = 0; k < count; ++k) {
        if (auto cancelled = check_highlight_cancelled(cancel)) return fail(*cancelled);
        send_export_progress(progress, "rendering", k, count);
        const PlannedClip& clip = plan[k];
        const std::filesystem::path clip_path = working.path() / clip_file_name(k);
        const double frames = std::ceil(clip.length * 30);
        const double rendered_duration = frames / 30;

        // The first clip has no render started ahead and runs directly. Later clips collect the
        // run begun in the previous round.
        auto rendered = next_render ? next_render->finish() : run_video_tool(render_command(k), cancel, ffmpeg_run_limit);
        // Emptied at once because finish works only once; a finished run left here could be joined
        // a second time.
        next_render.reset();
        if (!rendered) return fail(clip_prefixed(k, rendered.error()));
        // At most one render runs ahead. If the check below fails, returning destroys next_render,
        // which cancels that run and waits for it.
        if (k + 1 < count && !cancel.is_cancelled()) next_render.emplace(render_command(k + 1), cancel, ffmpeg_run_limit);

        auto check = probe_video(ffprobe, clip_path, cancel);
        if (!check) return Failure{check.error()};
        // The intermediates have to share codec and frame size for the join. The duration test is
        // written as a negated "<=" so that a NaN is refused too. For 76 frames, durations from
        // about 2.413 to 2.653 s pass.
        if (check->video_codec != "h264" || !check->has_audio || check->width != frame.width ||
            check->height != frame.height || !(std::abs(check->duration - rendered_duration) <= 0.12))
            return fail(clip_sentence(k, " failed rendered-media verification."));

        join_list += join_list_line(k);
        send_export_progress(progress, "rendering", k + 1, count);
        // Adds the rounded duration rather than the marked length, since the joined file is made
        // from the rounded clips.
        expected_total += rendered_duration;
    }

    // 6. The join.
    {
        std::ofstream list(working.path() / "concat.txt", std::ios::binary | std::ios::trunc);
        list << join_list;
        // Closed before the test because buffered text may reach the disk only now, and a full
        // disk would otherwise go unnoticed.
        list.close();
        if (!list) return fail("Could not prepare the combined video.");
    }
    send_export_progress(progress, "combining", count, count);
    const std::filesystem::path complete = working.path() / "complete.mp4";
    {
        platform::ProcessOptions command = hidden_command(ffmpeg);
        // join_arguments is given the output path but not the list's, so the run takes place in
        // the folder that holds concat.txt and the clips.
        command.working_directory = working.path();
        command.arguments = join_arguments(args.quality, complete);
        auto joined = run_video_tool(std::move(command), cancel, ffmpeg_run_limit);
        if (!joined) return Failure{joined.error()};
    }

    // 7, 8. The joined file is probed and decoded completely; both only read it, so the decode
    // runs while ffprobe reads, and its result counts after the probe's checks.
    send_export_progress(progress, "finishing", count, count);
    std::optional<BackgroundRun> decode_check;
    // When the job is already cancelled no decode is started, and the missing run is turned into
    // the cancelled sentence further down.
    if (!cancel.is_cancelled()) {
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = decode_check_arguments(complete);
        decode_check.emplace(std::move(command), cancel, ffmpeg_run_limit);
    }
    auto final_probe = probe_video(ffprobe, complete, cancel);
    if (!final_probe) return Failure{final_probe.error()};
    struct stat info {};
    if (::stat(complete.c_str(), &info) != 0) return fail("Output is missing.");
    // Each clip may add one frame of drift, on top of a fixed 0.15 s. Three clips allow 3/30 +
    // 0.15 = 0.25 s of difference from the expected total.
    if (!(info.st_size > 0) || final_probe->video_codec != "h264" || final_probe->audio_codec != "aac" ||
        !(std::abs(final_probe->duration - expected_total) <= static_cast<double>(count) / 30 + 0.15))
        return fail("Completed video failed stream/duration verification. No output was published.");
    {
        // Waits for the complete decode, so nothing is published until FFmpeg has read the joined
        // file to its end without failing.
        auto decoded = decode_check ? decode_check->finish() : Result<std::string>(fail(export_cancelled_sentence));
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
    // Capturing app by reference works because the resolver is called before this call returns.
    return export_highlight_video_with(std::move(args), std::move(progress),
                                       [&app] { return resolve_ffmpeg_for_export(app); });
}

Result<HighlightExportResult> export_highlight_video_with(
    HighlightExportArgs args, std::shared_ptr<ProgressChannel> progress,
    const std::function<Result<std::filesystem::path>()>& resolve_ffmpeg) {
    // Does not wait: a second export is turned away while one is running. The guard has to stay a
    // named local, since it holds the lock until the function returns.
    auto [state, export_guard] = export_lock().try_lock();
    if (state != BreakableLock::TryState::acquired) return fail(export_busy_sentence);

    // Registered before FFmpeg is resolved, so a cancel arriving during that step is already seen
    // by the pipeline's first check.
    auto registered = highlight_job_registry().register_job(args.job_id);
    if (!registered) return Failure{registered.error()};
    const platform::CancelToken cancel = registered.value();
    // Destroyed first: the job is cleared before the flag is let go and the lock released.
    struct JobClearer {
        std::string job_id;
        ~JobClearer() { highlight_job_registry().clear(job_id); }
    } clearer{args.job_id};

    auto ffmpeg = resolve_ffmpeg();
    if (!ffmpeg) return Failure{ffmpeg.error()};
    return run_highlight_export(*ffmpeg, args, cancel, progress);
}

Status cancel_highlight_video(const std::string& job_id) { return highlight_job_registry().cancel(job_id); }

Status reveal_highlight_video(const std::string& path, const AppEnvironment& app) {
    // stat would read only the part before a NUL and could find a different file.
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
            // readdir answers null both at the end and on failure, and only errno tells them
            // apart. It is cleared before each call and read before closedir can change it.
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (!entry) {
                read_failed = errno != 0;
                break;
            }
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            // Copied into a string because the entry's memory belongs to the open folder. This is
            // the first name the system lists, not the first in alphabetical order.
            first = entry->d_name;
            break;
        }
        ::closedir(folder);
        if (read_failed) return fail("Could not read export folder.");
        if (!first) return fail("Export folder is empty.");
        item = std::filesystem::path(path) / *first;
    } else if (exists && S_ISREG(info.st_mode) && text::has_mp4_extension(path)) {
        item = path;
    } else {
        return fail("Exported MP4 is no longer available.");
    }
    auto canonical = platform::canonical_path(item);
    // The desktop pointer may be null, and that case gets the same sentence as a failed reveal.
    if (!canonical || !app.desktop) return fail("Could not open the destination folder.");
    if (!app.desktop->reveal_item(*canonical)) return fail("Could not open the destination folder.");
    return success();
}

}  // namespace velic
