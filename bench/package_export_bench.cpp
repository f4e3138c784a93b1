// Times the package export on real files: whole-file copies into a film package (prints
// seconds), or cut clips of a long source into a Hudl-compatible clip folder, in turns with the
// same FFmpeg cut commands run alone (prints one line per run: export seconds, then the
// commands' seconds). Never a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ffmpeg.h"
#include "highlight_export.h"
#include "portable_export.h"

namespace fs = std::filesystem;
using namespace velic;

namespace {

// Answers the exit code, so that main can return it directly for a missing mode, an unknown mode
// or a wrong number of arguments.
int usage() {
    std::fprintf(stderr,
                 "usage: package_export_bench copy <film folder> <destination parent> <folder name>\n"
                 "       package_export_bench cut <film folder> <source.mp4> <destination parent> <folder name>"
                 " <ffmpeg> <clips> <clip seconds> <source seconds> <rounds>\n");
    return 2;
}

// The export runs while this call's arguments are evaluated, so it is over when the body starts.
// The clock is therefore read first, before any printing.
int report(const Result<ExportResult>& result, std::chrono::steady_clock::time_point started) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!result) {
        std::fprintf(stderr, "export failed: %s\n", result.error().c_str());
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    ExportZiziArgs args;
    // The count is exact: program, mode and three values.
    if (mode == "copy" && argc == 5) {
        args.target = "velic";
        args.source_root = argv[2];
        args.destination_parent = argv[3];
        args.folder_name = argv[4];
        std::vector<fs::path> sources;
        // Looks only at the folder itself, not below it, and takes only the lower-case extension
        // ".mp4". The order is whatever the file system yields, and the numbers below follow it.
        for (const auto& entry : fs::directory_iterator(argv[2])) {
            if (entry.path().extension() == ".mp4") sources.push_back(entry.path());
        }
        json media = json::array();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            char number[24];
            // Pads the number to four digits: the second source, "b.mp4", goes to
            // "media/0002/b.mp4". The buffer has room for the longest size_t.
            std::snprintf(number, sizeof number, "%04zu", i + 1);
            const std::string relative = "media/" + std::string(number) + "/" + sources[i].filename().string();
            // The two empty values are the start and end that the cut mode fills in; here the
            // whole file is copied. The same relative path goes into the metadata, so both lists
            // agree.
            args.files.push_back({sources[i].string(), relative, {}, {}});
            media.push_back({{"path", relative}});
        }
        args.metadata_name = "velic-film-package.json";
        args.metadata_contents = json{{"format", "velic-film-package"}, {"formatVersion", 1}, {"media", media}}.dump(2);
        // Started only after the folder was read and the metadata built, so the time covers the
        // export alone.
        const auto started = std::chrono::steady_clock::now();
        return report(run_portable_export(args, nullptr, std::nullopt, std::nullopt), started);
    }
    if (mode == "cut" && argc == 11) {
        args.target = "hudl";
        args.source_root = argv[2];
        args.destination_parent = argv[4];
        args.folder_name = argv[5];
        const fs::path ffmpeg = argv[6];
        const int clips = std::stoi(argv[7]);
        const double clip_seconds = std::stod(argv[8]);
        const double source_seconds = std::stod(argv[9]);
        // At least one round, even when 0 or a negative number is given.
        const int rounds = std::max(1, std::stoi(argv[10]));
        std::string csv = "Clip #,PLAY #";
        // The reference cuts get a folder of their own beside the export folder, so that clearing
        // one leaves the other alone.
        const fs::path alone = fs::path(argv[4]) / "cuts-alone";
        std::vector<platform::ProcessOptions> commands;
        for (int i = 0; i < clips; ++i) {
            // Spreads the clips evenly, the first at 0 and the last ending with the source: 100 s
            // of source and 4 clips of 10 s start at 0, 30, 60 and 90. The max avoids a division
            // by zero for a single clip, which then starts at 0.
            const double start = (source_seconds - clip_seconds) * i / std::max(1, clips - 1);
            char name[64];
            std::snprintf(name, sizeof name, "Virtual - clip %04d.mp4", i + 1);
            args.files.push_back({argv[3], name, start, start + clip_seconds});
            // The line break comes before each row, so the text ends without one. The second
            // column stays empty: the first row is "1,".
            csv += "\r\n" + std::to_string(i + 1) + ",";
            platform::ProcessOptions command = hidden_command(ffmpeg);
            // Built from the same source, start and end as the export's entry above, so both sides
            // cut the same ranges; only the output folder differs.
            command.arguments = render_segment_arguments(argv[3], start, start + clip_seconds, (alone / name).string());
            commands.push_back(command);
        }
        args.metadata_name = "breakdown.csv";
        args.metadata_contents = csv;
        const auto seconds_since = [](std::chrono::steady_clock::time_point started) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        };
        for (int round = 0; round < rounds; ++round) {
            // Declared outside the lambdas so that the line printed below has the export first,
            // whichever side ran first.
            double export_seconds = 0;
            double alone_seconds = 0;
            const auto run_export = [&] {
                // Clears the previous round's export before the clock starts, so the removal is
                // not timed. The last round's export stays on the disk.
                fs::remove_all(fs::path(argv[4]) / argv[5]);
                const auto started = std::chrono::steady_clock::now();
                auto result = run_portable_export(args, nullptr, ffmpeg, std::nullopt);
                export_seconds = seconds_since(started);
                if (!result) {
                    std::fprintf(stderr, "export failed: %s\n", result.error().c_str());
                    return false;
                }
                return true;
            };
            const auto run_alone = [&] {
                // Emptied and made anew before the clock starts, so that no cut finds an earlier
                // file in its place.
                fs::remove_all(alone);
                fs::create_directories(alone);
                const platform::CancelToken cancel;
                const auto started = std::chrono::steady_clock::now();
                for (const auto& command : commands) {
                    auto ran = run_video_tool(command, cancel, ffmpeg_run_limit);
                    if (!ran) {
                        std::fprintf(stderr, "cut failed: %s\n", ran.error().c_str());
                        return false;
                    }
                }
                alone_seconds = seconds_since(started);
                return true;
            };
            // The sides swap places every round, so neither always profits from a source that the
            // other has just read into the cache. If the first one fails, && skips the second and
            // the program ends without a line for that round.
            const bool ok = round % 2 == 0 ? run_export() && run_alone() : run_alone() && run_export();
            if (!ok) return 1;
            std::printf("%.3f %.3f\n", export_seconds, alone_seconds);
        }
        fs::remove_all(alone);
        return 0;
    }
    return usage();
}
