// Benchmark driver for bench/highlight-export.sh: renders a highlight export from the given
// clips, then the same clip renders alone, and prints both wall times and the peak memory
// of this process.
//
// usage: highlight_export_bench FFMPEG QUALITY OUTPUT.mp4 GAME_FOLDER SOURCE:START:END...
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ffmpeg.h"
#include "highlight_export.h"

using namespace velic;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s FFMPEG QUALITY OUTPUT.mp4 GAME_FOLDER SOURCE:START:END...\n", argv[0]);
        return 2;
    }
    const fs::path ffmpeg = argv[1];
    const Quality quality = std::string(argv[2]) == "high" ? Quality::high : Quality::standard;
    HighlightExportArgs args;
    args.quality = quality;
    args.playlist_id = "bench";
    args.name = "Bench";
    args.job_id = "bench";
    args.output_path = argv[3];
    for (int i = 5; i < argc; ++i) {
        const std::string clip_text = argv[i];
        const auto last = clip_text.rfind(':');
        const auto middle = clip_text.rfind(':', last - 1);
        HighlightEntry entry;
        entry.index = static_cast<std::uint64_t>(i - 5);
        entry.game_path = argv[4];
        entry.clip_id = "clip-" + std::to_string(i - 4);
        entry.source_path = clip_text.substr(0, middle);
        entry.angle = "Wide";
        entry.start_seconds = std::stod(clip_text.substr(middle + 1, last - middle - 1));
        entry.end_seconds = std::stod(clip_text.substr(last + 1));
        args.entries.push_back(entry);
    }

    std::atomic<bool> cancel{false};
    const auto export_start = std::chrono::steady_clock::now();
    auto result = run_highlight_export(ffmpeg, args, cancel, nullptr);
    const double export_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - export_start).count();
    if (!result) {
        std::fprintf(stderr, "export failed: %s\n", result.error().c_str());
        return 1;
    }

    // The same renders alone, with the same command lines, into a scratch folder.
    const fs::path scratch = fs::path(args.output_path).parent_path() / ".bench-renders";
    fs::create_directories(scratch);
    const fs::path ffprobe = ffmpeg.parent_path() / "ffprobe";
    auto first = probe_video(ffprobe, args.entries[0].source_path, cancel);
    if (!first) return 1;
    const FrameSize frame = output_frame_size(first->display_width, first->display_height, quality);
    double renders_seconds = 0;
    for (std::size_t k = 0; k < args.entries.size(); ++k) {
        const auto& entry = args.entries[k];
        auto probe = probe_video(ffprobe, entry.source_path, cancel);
        if (!probe) return 1;
        const double length = std::min(*entry.end_seconds, probe->duration) - entry.start_seconds;
        const double rendered = std::ceil(length * 30) / 30;
        platform::ProcessOptions command = hidden_command(ffmpeg);
        command.arguments = clip_render_arguments(
            ClipRender{entry.start_seconds, entry.source_path, *probe, length, rendered, frame, quality, scratch / clip_file_name(k)});
        const auto started = std::chrono::steady_clock::now();
        auto rendered_ok = run_video_tool(command, cancel, ffmpeg_run_limit);
        renders_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!rendered_ok) {
            std::fprintf(stderr, "render failed: %s\n", rendered_ok.error().c_str());
            return 1;
        }
    }
    fs::remove_all(scratch);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("quality=%s clips=%zu duration=%.3fs\n", argv[2], args.entries.size(), result->duration_seconds);
    std::printf("export wall time      %8.2f s\n", export_seconds);
    std::printf("clip renders alone    %8.2f s\n", renders_seconds);
    std::printf("export overhead       %8.1f %% (target at most 25 %%)\n", (export_seconds / renders_seconds - 1) * 100);
    std::printf("peak memory (native)  %8.1f MB (target under 100 MB)\n", usage.ru_maxrss / 1024.0);
    return 0;
}
