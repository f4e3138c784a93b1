// Times the package export on real files: whole-file copies into a film package, or cut
// clips of a long source into a Hudl-compatible clip folder. Prints seconds; never a test.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "portable_export.h"

namespace fs = std::filesystem;
using namespace velic;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: package_export_bench copy <film folder> <destination parent> <folder name>\n"
                 "       package_export_bench cut <film folder> <source.mp4> <destination parent> <folder name>"
                 " <ffmpeg> <clips> <clip seconds> <source seconds>\n");
    return 2;
}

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
    if (mode == "copy" && argc == 5) {
        args.target = "velic";
        args.source_root = argv[2];
        args.destination_parent = argv[3];
        args.folder_name = argv[4];
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(argv[2])) {
            if (entry.path().extension() == ".mp4") sources.push_back(entry.path());
        }
        json media = json::array();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%04zu", i + 1);
            const std::string relative = "media/" + std::string(number) + "/" + sources[i].filename().string();
            args.files.push_back({sources[i].string(), relative, {}, {}});
            media.push_back({{"path", relative}});
        }
        args.metadata_name = "velic-film-package.json";
        args.metadata_contents = json{{"format", "velic-film-package"}, {"formatVersion", 1}, {"media", media}}.dump(2);
        const auto started = std::chrono::steady_clock::now();
        return report(run_portable_export(args, nullptr, std::nullopt, std::nullopt), started);
    }
    if (mode == "cut" && argc == 10) {
        args.target = "hudl";
        args.source_root = argv[2];
        args.destination_parent = argv[4];
        args.folder_name = argv[5];
        const int clips = std::stoi(argv[7]);
        const double clip_seconds = std::stod(argv[8]);
        const double source_seconds = std::stod(argv[9]);
        std::string csv = "Clip #,PLAY #";
        for (int i = 0; i < clips; ++i) {
            const double start = (source_seconds - clip_seconds) * i / std::max(1, clips - 1);
            char name[64];
            std::snprintf(name, sizeof name, "Virtual - clip %04d.mp4", i + 1);
            args.files.push_back({argv[3], name, start, start + clip_seconds});
            csv += "\r\n" + std::to_string(i + 1) + ",";
        }
        args.metadata_name = "breakdown.csv";
        args.metadata_contents = csv;
        const auto started = std::chrono::steady_clock::now();
        return report(run_portable_export(args, nullptr, fs::path(argv[6]), std::nullopt), started);
    }
    return usage();
}
