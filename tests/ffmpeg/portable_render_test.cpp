// Cut clips of a Hudl-compatible clip folder, rendered with the real FFmpeg.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "../unit/portable_test_support.h"
#include "export_locks.h"
#include "platform/process.h"
#include "portable_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using testing::RecordingChannel;
using testing::ScratchFolder;

const fs::path ffmpeg_path = "/usr/bin/ffmpeg";
const fs::path ffprobe_path = "/usr/bin/ffprobe";

// Returns standard output and discards standard error. If the program cannot start, the result is
// empty and exit_code is left untouched, so callers set it to a failing value first. A child that
// did not exit normally is reported as -1.
std::string run_tool(const fs::path& program, const std::vector<std::string>& arguments, int* exit_code = nullptr) {
    platform::ProcessOptions options;
    options.program = program;
    options.arguments = arguments;
    options.stderr_mode = platform::OutputMode::discard;
    auto child = platform::ChildProcess::start(options);
    if (!child) return {};
    // The pipe is drained before wait(), since a child blocked on a full pipe would never exit.
    // The cap is 64 MiB.
    std::string output = platform::read_all_capped(child->stdout_fd(), 64u << 20);
    const auto status = child->wait();
    if (exit_code) *exit_code = status.exited_normally ? status.code : -1;
    return output;
}

// The ffprobe options print the bare number with no key or section. Empty output becomes -1, which
// fails any comparison with a real length.
double duration_of(const fs::path& file) {
    const std::string text = run_tool(ffprobe_path, {"-v", "error", "-show_entries", "format=duration", "-of",
                                                     "default=noprint_wrappers=1:nokey=1", file.string()});
    return text.empty() ? -1 : std::stod(text);
}

// Frame checksums without the header lines.
std::vector<std::string> frame_checksums(const std::string& framemd5) {
    std::vector<std::string> lines;
    std::istringstream in(framemd5);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

class PortableRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The clips are costly to make, so one folder serves the whole suite and is freed in
        // TearDownTestSuite.
        shared = new ScratchFolder();
        // Keyframes every two seconds, so a cut inside a group of pictures must decode into it.
        int code = -1;
        run_tool(ffmpeg_path,
                 {"-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=60", "-f", "lavfi",
                  "-t", "60", "-i", "sine=frequency=440:sample_rate=48000", "-c:v", "libx264", "-preset", "ultrafast",
                  "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                  (shared->film() / "Full Game.mp4").string()},
                 &code);
        ASSERT_EQ(code, 0);
        // An odd size needs yuv444p here, because yuv420p halves the chroma in both directions and
        // libx264 rejects odd dimensions for it. The file has no audio, so it also covers a cut
        // with video alone.
        run_tool(ffmpeg_path,
                 {"-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc2=size=321x241:rate=25:duration=6", "-c:v",
                  "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", (shared->film() / "Silent.mp4").string()},
                 &code);
        ASSERT_EQ(code, 0);
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(fs::exists(ffmpeg_path)) << "FFmpeg is required";
        source = shared->film() / "Full Game.mp4";
        std::error_code ignored;
        // The output folder is shared between tests, so it is emptied first; otherwise a "Clips"
        // folder from an earlier test would still be there.
        for (const auto& entry : fs::directory_iterator(shared->out())) fs::remove_all(entry.path(), ignored);
    }

    ExportZiziArgs clip_request(std::vector<MediaOperation> files) const {
        ExportZiziArgs args;
        args.target = "hudl";
        args.source_root = shared->film().string();
        args.destination_parent = shared->out().string();
        args.folder_name = "Clips";
        args.files = std::move(files);
        args.metadata_name = "breakdown.csv";
        // The text starts with a UTF-8 byte order mark. The literal is split because a hex escape
        // takes as many hex digits as follow, and the C of "Clip" would be read as part of \xBF.
        args.metadata_contents = "\xEF\xBB\xBF" "Clip #,PLAY #\r\n1,\r\n2,";
        return args;
    }

    static ScratchFolder* shared;
    fs::path source;
};
ScratchFolder* PortableRender::shared = nullptr;

TEST_F(PortableRender, SeekingOnTheInputGivesTheSameFramesAsSeekingOnTheOutput) {
    // Only the picture is compared, scaled down to even dimensions (321 would become 320), with
    // one checksum line per frame written to standard output.
    const std::vector<std::string> picture = {"-map", "0:v:0", "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2",
                                              "-pix_fmt", "yuv420p", "-f", "framemd5", "-"};
    // Keyframes fall on even seconds, so 7.3 lies between those at 6 and 8, and 31.05 between 30
    // and 32. Neither start can be reached without decoding from an earlier keyframe.
    for (const auto& [start, length] : std::vector<std::pair<std::string, std::string>>{{"7.3", "2.5"}, {"31.05", "1"}}) {
        SCOPED_TRACE(start);
        // Before -i, -ss seeks in the file; after it, FFmpeg decodes from the beginning and drops
        // frames up to the start.
        std::vector<std::string> input_seek = {"-hide_banner", "-nostdin", "-ss", start, "-i", source.string(), "-t", length};
        std::vector<std::string> output_seek = {"-hide_banner", "-nostdin", "-i", source.string(), "-ss", start, "-t", length};
        input_seek.insert(input_seek.end(), picture.begin(), picture.end());
        output_seek.insert(output_seek.end(), picture.begin(), picture.end());
        const auto fast = frame_checksums(run_tool(ffmpeg_path, input_seek));
        const auto slow = frame_checksums(run_tool(ffmpeg_path, output_seek));
        // Two failed runs would compare equal as empty lists. The shorter range is one second at
        // 30 fps, about 30 frames, so 25 is a floor that still leaves some room.
        ASSERT_GE(fast.size(), 25u);
        EXPECT_EQ(fast, slow);
    }
}

TEST_F(PortableRender, CutsClipsAndCopiesWholeFilesIntoAClipFolder) {
    const fs::path silent = shared->film() / "Silent.mp4";
    // A start and end ask for a cut; leaving both empty asks for a copy of the whole file.
    ExportZiziArgs args = clip_request({{source.string(), "Virtual - clip 0001.mp4", 12.5, 15.0},
                                        {silent.string(), "Wide - clip 0002.mp4", {}, {}},
                                        {silent.string(), "Virtual - clip 0003.mp4", 1.0, 3.0}});
    RecordingChannel channel;
    auto result = run_portable_export(args, &channel, ffmpeg_path, std::nullopt);
    ASSERT_TRUE(result.ok()) << result.error();
    // The phases follow the order of the files: cut, copy, cut. Metadata is written only after all
    // the clips are in place.
    EXPECT_EQ(channel.phases(), (std::vector<std::string>{"preparing", "rendering", "copying", "rendering",
                                                          "writing_metadata", "complete"}));
    const fs::path folder = result->output_path;
    EXPECT_NEAR(duration_of(folder / "Virtual - clip 0001.mp4"), 2.5, 0.1);
    EXPECT_NEAR(duration_of(folder / "Virtual - clip 0003.mp4"), 2.0, 0.1);  // video alone, odd size made even
    // An equal size shows the whole file was copied and not encoded again.
    EXPECT_EQ(fs::file_size(folder / "Wide - clip 0002.mp4"), fs::file_size(silent));
    EXPECT_TRUE(shared->leftovers().empty());
}

TEST_F(PortableRender, AStartBeyondTheEndOfTheSourceIsRefused) {
    // The source lasts 60 seconds, so a range from 70 to 72 has no frames.
    ExportZiziArgs args = clip_request({{source.string(), "Virtual - clip 0001.mp4", 70.0, 72.0}});
    auto result = run_portable_export(args, nullptr, ffmpeg_path, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              "The rendered clip is empty or shorter than its requested range. Check the source-video boundaries.");
    EXPECT_TRUE(shared->leftovers().empty());
    EXPECT_FALSE(fs::exists(shared->out() / "Clips"));
}

TEST_F(PortableRender, ACancelStopsFfmpegPromptly) {
    // Nearly the whole source is requested, so FFmpeg is still working when the cancel arrives.
    ExportZiziArgs args = clip_request({{source.string(), "Virtual - clip 0001.mp4", 0.0, 59.0}});
    args.job_id = "render-cancel";
    // The id is registered before the export starts, passed to it below and cleared afterwards;
    // the cancel names the same id.
    ASSERT_TRUE(package_job_registry().register_job("render-cancel").ok());
    RecordingChannel channel;
    std::chrono::steady_clock::time_point cancelled_at;
    std::thread canceller;
    channel.on_message = [&](const json& message) {
        if (message["phase"] != "rendering") return;
        // The delay runs on its own thread so the callback can return and the export can go on.
        // Assigning to a std::thread that is still joinable ends the program, so this relies on
        // the single clip sending one rendering message.
        canceller = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            cancelled_at = std::chrono::steady_clock::now();
            ASSERT_TRUE(cancel_portable_zizi("render-cancel").ok());
        });
    };
    auto result = run_portable_export(args, &channel, ffmpeg_path, args.job_id);
    // Taken before the join, so the time spent waiting for the canceller is not counted.
    const auto answered_at = std::chrono::steady_clock::now();
    // Joining also makes the other thread's write to cancelled_at visible before it is read below.
    canceller.join();
    package_job_registry().clear("render-cancel");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Export cancelled.");
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(answered_at - cancelled_at).count();
    EXPECT_LT(delay, 500) << "cancel took " << delay << " ms";
    EXPECT_TRUE(shared->leftovers().empty());
    EXPECT_FALSE(fs::exists(shared->out() / "Clips"));
}

TEST_F(PortableRender, AnFfmpegThatFailsIsReported) {
    const fs::path fake = shared->root() / "fake-ffmpeg";
    // The script starts normally and then exits with a failure, which separates a failed render
    // from a program that cannot be started.
    std::ofstream(fake) << "#!/bin/sh\nexec /bin/false\n";
    fs::permissions(fake, fs::perms::owner_all);
    ExportZiziArgs args = clip_request({{source.string(), "Virtual - clip 0001.mp4", 1.0, 2.0}});
    auto failed = run_portable_export(args, nullptr, fake, std::nullopt);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(),
              "FFmpeg could not render a source-video clip. Check its boundaries and that the source video plays "
              "correctly.");
    // Nothing exists at this path, so starting the process fails and a different message is
    // expected.
    auto missing = run_portable_export(args, nullptr, shared->root() / "no-ffmpeg", std::nullopt);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Could not start verified FFmpeg. Check Settings > Export.");
    EXPECT_TRUE(shared->leftovers().empty());
}

}  // namespace
}  // namespace velic
