// Benchmark driver for bench/highlight-export.sh: renders a highlight export from the given
// clips and, as its reference, the same clip renders run alone with the same command lines,
// in turns, ROUNDS times. Prints, for the wall time and for the peak resident memory of this
// process with all its children (FFmpeg and ffprobe included, sampled every 10 ms), our
// value, the reference's and their ratio (median and range over the runs).
//
// usage: highlight_export_bench ROUNDS FFMPEG QUALITY OUTPUT.mp4 GAME_FOLDER SOURCE:START:END...
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ffmpeg.h"
#include "highlight_export.h"

using namespace velic;
namespace fs = std::filesystem;

namespace {

// Resident kilobytes of `root` and every process below it, read from /proc.
long tree_resident_kilobytes(pid_t root) {
    // One pass over /proc collects each process's parent, as a process's stat line names its
    // parent and not its children. The tree is then built from this one picture.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only entries whose name is all digits are processes; the rest of /proc is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The command name stands in parentheses and may itself hold spaces or ")", so the last
        // ")" is taken as its end. In "12 (a b) S 7" close + 2 lands on "S", and the parent read
        // next is 7.
        const auto close = text.rfind(')');
        // A process that ended after the listing leaves the text empty, and so is passed over.
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    std::vector<pid_t> tree{root};
    // The list grows while it is walked: first the root's children, then theirs. The loop goes by
    // index because push_back may move the elements, which would break an iterator.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[i]) tree.push_back(pid);
        }
    }
    long kilobytes = 0;
    for (pid_t pid : tree) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // The 6 skips "VmRSS:"; atol passes over the blanks and stops at the unit, so "VmRSS:
            // 2048 kB" adds 2048. A process that has ended by now adds nothing.
            if (line.rfind("VmRSS:", 0) == 0) kilobytes += std::atol(line.c_str() + 6);
        }
    }
    return kilobytes;
}

// Samples the tree's resident memory while `work` runs; answers {seconds, peak MB}.
template <typename Work>
std::pair<double, double> measure(Work&& work) {
    // Both are shared with the sampler thread. Only that thread writes the peak, so a plain load
    // and store is enough to keep the maximum.
    std::atomic<bool> running{true};
    std::atomic<long> peak{0};
    std::thread sampler([&] {
        while (running) {
            peak = std::max(peak.load(), tree_resident_kilobytes(::getpid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const bool ok = work();
    // The time is taken before the sampler is told to stop, so the wait for its last sample is not
    // counted.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    running = false;
    // The sampler uses this function's locals, and destroying a thread that was not joined would
    // end the program, so the join comes before both ways out.
    sampler.join();
    if (!ok) std::exit(1);
    // Kilobytes to megabytes: 2048 becomes 2.0.
    return {seconds, peak / 1024.0};
}

// Sorts its own copy, since print_line pairs the callers' values by run and needs their order
// kept. An even count takes the mean of the middle two: {9, 1, 4, 2} gives (2 + 4) / 2 = 3. There
// must be at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// With two digits, {1.1, 1.3, 1.2} becomes "1.20 (1.10-1.30)". Like median, it needs at least one
// value.
std::string spread(const std::vector<double>& values, int digits) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", digits, median(values), digits,
                  *std::min_element(values.begin(), values.end()), digits, *std::max_element(values.begin(), values.end()));
    return text;
}

// Prints the figure's line; a reference that yielded nothing (zero, negative, not finite) gets
// no ratio: the line says FAILED with the figure's name and the answer is false.
bool print_line(const char* label, const char* unit, const std::vector<double>& ours, const std::vector<double>& reference,
                const char* target) {
    // Ratios are formed run by run and the median is taken of them, so it can differ from the
    // ratio of the two medians. Ours {2, 3, 10} against {1, 3, 4} gives ratios 2, 1 and 2.5 with
    // median 2, though both medians are 3.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!std::isfinite(reference[i]) || reference[i] <= 0) {
            std::printf("FAILED %s: the reference yielded %g in run %zu, so there is no ratio to give\n", label, reference[i], i + 1);
            return false;
        }
        ratios.push_back(ours[i] / reference[i]);
    }
    // An empty target drops the ", target" part. The target is printed for the reader and has no
    // effect on the answer.
    std::printf("%s: ours %s %s, reference %s %s, ratio %s%s%s (median (range) of %zu runs)\n", label, spread(ours, 2).c_str(),
                unit, spread(reference, 2).c_str(), unit, spread(ratios, 2).c_str(), *target ? ", target " : "", target,
                ours.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Seven counts the program name, the five fixed arguments and at least one clip; the first
    // clip is needed below to fix the frame size.
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s ROUNDS FFMPEG QUALITY OUTPUT.mp4 GAME_FOLDER SOURCE:START:END...\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number; the floor of 1 makes sure that median has a value
    // to work on.
    const int rounds = std::max(1, std::atoi(argv[1]));
    const fs::path ffmpeg = argv[2];
    const Quality quality = std::string(argv[3]) == "high" ? Quality::high : Quality::standard;
    HighlightExportArgs args;
    args.quality = quality;
    args.playlist_id = "bench";
    args.name = "Bench";
    args.job_id = "bench";
    args.output_path = argv[4];
    for (int i = 6; i < argc; ++i) {
        const std::string clip_text = argv[i];
        // Splitting from the right keeps colons inside the source path: "a:b.mp4:5:12.5" gives the
        // source "a:b.mp4", start 5 and end 12.5.
        const auto last = clip_text.rfind(':');
        const auto middle = clip_text.rfind(':', last - 1);
        HighlightEntry entry;
        // The index counts from 0 and the clip id from 1: the first clip, argv[6], gets index 0
        // and "clip-1".
        entry.index = static_cast<std::uint64_t>(i - 6);
        entry.game_path = argv[5];
        entry.clip_id = "clip-" + std::to_string(i - 5);
        entry.source_path = clip_text.substr(0, middle);
        entry.angle = "Wide";
        entry.start_seconds = std::stod(clip_text.substr(middle + 1, last - middle - 1));
        entry.end_seconds = std::stod(clip_text.substr(last + 1));
        args.entries.push_back(entry);
    }

    const platform::CancelToken cancel;
    double duration = 0;
    const auto export_once = [&] {
        // Removed before and after the export, so that each round starts without an output file;
        // removing a file that is not there is no error.
        fs::remove(args.output_path);
        auto result = run_highlight_export(ffmpeg, args, cancel, nullptr);
        if (!result) {
            std::fprintf(stderr, "export failed: %s\n", result.error().c_str());
            return false;
        }
        // Kept outside the lambda for the summary line, which shows the value of the last round.
        duration = result->duration_seconds;
        fs::remove(args.output_path);
        return true;
    };

    // The same renders alone, with the same command lines, into a scratch folder; the probes
    // that give their arguments are made once, before any timing.
    const fs::path scratch = fs::path(args.output_path).parent_path() / "bench-renders";
    // ffprobe is expected in the same folder as the given FFmpeg.
    const fs::path ffprobe = ffmpeg.parent_path() / "ffprobe";
    std::vector<platform::ProcessOptions> commands;
    auto first = probe_video(ffprobe, args.entries[0].source_path, cancel);
    if (!first) return 1;
    // The first clip fixes the frame size for all renders, whatever the size of the later sources.
    const FrameSize frame = output_frame_size(first->display_width, first->display_height, quality);
    for (std::size_t k = 0; k < args.entries.size(); ++k) {
        const auto& entry = args.entries[k];
        auto probe = probe_video(ffprobe, entry.source_path, cancel);
        if (!probe) return 1;
        // An end beyond the source is cut back to its duration: start 10, end 20 and a source of
        // 18 seconds give a length of 8.
        const double length = std::min(*entry.end_seconds, probe->duration) - entry.start_seconds;
        // Rounds the length up to whole frames at 30 a second: 1.01 s is 30.3 frames, so 31 frames
        // or about 1.033 s.
        const double rendered = std::ceil(length * 30) / 30;
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = clip_render_arguments(
            ClipRender{entry.start_seconds, entry.source_path, *probe, length, rendered, frame, quality, scratch / clip_file_name(k)});
        commands.push_back(command);
    }
    const auto renders_once = [&] {
        // Has to be made anew each round because a finished round removes the folder. Both steps
        // lie inside the measured time.
        fs::create_directories(scratch);
        for (const auto& command : commands) {
            auto rendered = run_video_tool(command, cancel, ffmpeg_run_limit);
            if (!rendered) {
                std::fprintf(stderr, "render failed: %s\n", rendered.error().c_str());
                return false;
            }
        }
        fs::remove_all(scratch);
        return true;
    };

    // The same index in all four vectors means the same round, which print_line relies on when it
    // divides.
    std::vector<double> export_seconds, export_memory, render_seconds, render_memory;
    for (int round = 0; round < rounds; ++round) {
        const auto run_export = [&] {
            const auto [seconds, memory] = measure(export_once);
            export_seconds.push_back(seconds);
            export_memory.push_back(memory);
        };
        const auto run_renders = [&] {
            const auto [seconds, memory] = measure(renders_once);
            render_seconds.push_back(seconds);
            render_memory.push_back(memory);
        };
        // The order changes every round, so that a warm file cache or a slow drift of the machine
        // does not always favour the same side.
        if (round % 2 == 0) {
            run_export();
            run_renders();
        } else {
            run_renders();
            run_export();
        }
    }
    std::printf("quality=%s clips=%zu duration=%.3fs; reference: the same clip renders run alone\n", argv[3],
                args.entries.size(), duration);
    const bool smoke = std::getenv("BENCH_SMOKE") != nullptr && std::string(std::getenv("BENCH_SMOKE")) == "1";
    // Both results are stored before they are combined; calling print_line inside the && would
    // drop the memory line whenever the wall time line failed.
    const bool wall = print_line("wall time", "s", export_seconds, render_seconds, smoke ? "" : "<= 1.25");
    const bool memory = print_line("peak memory of the process tree (FFmpeg included)", "MB", export_memory, render_memory, "");
    return wall && memory ? 0 : 1;
}
