// Highlight and playlist videos rendered with Debian's real FFmpeg on small clips made once
// for the suite with FFmpeg's test sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "export_locks.h"
#include "highlight_export.h"
#include "output_publication.h"
#include "video_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The export calls are handed these absolute paths, while the fixture's own shell commands find
// ffmpeg and ffprobe through PATH.
const fs::path ffmpeg_path = "/usr/bin/ffmpeg";
const fs::path ffprobe_path = "/usr/bin/ffprobe";

// std::system returns a wait status rather than an exit code, so WEXITSTATUS means something only
// once WIFEXITED holds. The function returns void because ASSERT_TRUE leaves through a bare
// return.
void run_or_fail(const std::string& command) {
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

// Single quotes keep a name with spaces, such as "Wide - Clip 001.mp4", as one shell word. The
// path itself must not contain a single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Messages arrive on the exporting thread while the test thread waits or reads, so the mutex
// guards each access to the list.
class RecordingChannel : public ProgressChannel {
public:
    void send(const json& message) override {
        {
            std::lock_guard guard(m_mutex);
            m_messages.push_back(message);
        }
        // Notifying after the lock is released means a woken waiter does not immediately block on
        // the mutex.
        m_changed.notify_all();
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<json> messages() {
        std::lock_guard guard(m_mutex);
        return m_messages;
    }
    // Waits until a message with this phase and count has been sent.
    bool wait_for(const std::string& phase, std::uint64_t completed, std::chrono::seconds limit = 60s) {
        std::unique_lock guard(m_mutex);
        // The predicate runs before the first wait and scans the whole list, so a message sent
        // before the call still counts. A timeout returns false, which callers must assert on.
        return m_changed.wait_for(guard, limit, [&] {
            for (const auto& message : m_messages)
                if (message["phase"] == phase && message["completed"] == completed) return true;
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<json> m_messages;
};

class HighlightExportWithFfmpeg : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline fs::path game;

    static void SetUpTestSuite() {
        // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable string that
        // outlives the call.
        std::string pattern = (fs::temp_directory_path() / "velic-ffmpeg-export-XXXXXX").string();
        root = fs::canonical(::mkdtemp(pattern.data()));
        game = root / "Game 1";
        fs::create_directories(game);
        const std::string ff = "ffmpeg -v error -nostdin -y ";
        // Two seconds at 30 fps with a tone. Later fixture files are made from this one, so it
        // must be created first.
        run_or_fail(ff +
                    "-f lavfi -i testsrc2=size=320x240:rate=30:duration=2 -f lavfi -t 2 -i "
                    "sine=frequency=440:sample_rate=48000 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest " +
                    quoted(game / "Wide - Clip 001.mp4"));
        // No audio input at all, which gives the suite a silent source at 25 fps.
        run_or_fail(ff + "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p " +
                    quoted(game / "Tight - Clip 002.mp4"));
        // With 4:3 pixels, 640x480 is shown as 853.3x480, which is 16:9. Keeping the width of 640
        // gives the 640x360 display size that the probe test expects.
        run_or_fail(ff +
                    "-f lavfi -i smptebars=size=640x480:rate=25:duration=2,setsar=4/3 -f lavfi -t 2 -i "
                    "anullsrc=channel_layout=stereo:sample_rate=48000 -c:v libx264 -pix_fmt yuv420p -c:a aac " +
                    quoted(game / "Sideline - Clip 003.mp4"));
        // The streams are copied and only rotation metadata is added: the coded picture stays
        // 320x240 but is displayed as 240x320.
        run_or_fail(ff + "-i " + quoted(game / "Wide - Clip 001.mp4") + " -c copy -metadata:s:v:0 rotate=90 " +
                    quoted(game / "Endzone - Clip 004.mp4"));
        // Twelve seconds at a larger size keeps a render busy long enough for the cancel and lock
        // tests to act during it. The ultrafast preset only shortens the fixture's own encode.
        run_or_fail(ff +
                    "-f lavfi -i testsrc2=size=640x360:rate=30:duration=12 -f lavfi -t 12 -i sine -c:v libx264 "
                    "-preset ultrafast -crf 35 -c:a aac " +
                    quoted(game / "Full Game.mp4"));
        // FFmpeg writes the MP4 index (moov) at the end by default, so the first 3000 bytes have a
        // valid start but cannot be opened.
        run_or_fail("head -c 3000 " + quoted(game / "Wide - Clip 001.mp4") + " > " + quoted(game / "Wide - Clip 005.mp4"));
    }

    static void TearDownTestSuite() {
        // The error_code overload keeps a failed cleanup from throwing out of the suite's
        // teardown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void SetUp() override {
        // A folder named after the running test keeps its output apart from that of other tests,
        // so names_in_exports can demand an exact listing.
        exports = root / ("Exports " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(exports);
    }
#ifdef VELIC_TEST_HOOKS
    // A hook may capture locals of its test by reference, so it must not stay installed after the
    // test ends.
    void TearDown() override { set_publication_test_hook(nullptr); }
#endif

    // The index counts from zero and the clip id from one: index 0 becomes "clip-1". Without an
    // end, the entry runs to the end of its source.
    static HighlightEntry entry(std::uint64_t index, const std::string& file, double start,
                                std::optional<double> end = std::nullopt) {
        HighlightEntry e;
        e.index = index;
        e.game_path = game.string();
        e.clip_id = "clip-" + std::to_string(index + 1);
        e.source_path = (game / file).string();
        e.angle = "Wide";
        e.start_seconds = start;
        e.end_seconds = end;
        return e;
    }

    HighlightExportArgs request(std::vector<HighlightEntry> entries, Quality quality = Quality::standard) const {
        HighlightExportArgs args;
        args.quality = quality;
        args.playlist_id = "current-film";
        args.name = "Game 1";
        // The id depends only on the process, so two requests from one test share it unless the
        // test sets its own.
        args.job_id = "job-" + std::to_string(::getpid());
        args.entries = std::move(entries);
        args.output_path = (exports / "Highlights.mp4").string();
        return args;
    }

    std::vector<std::string> names_in_exports() const {
        std::vector<std::string> names;
        // Directory order is unspecified, so the result is fit for exact comparison only with an
        // empty list or a single name.
        for (const auto& item : fs::directory_iterator(exports)) names.push_back(item.path().filename().string());
        return names;
    }

    json probe_output(const fs::path& file) const {
        std::string command = "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate,codec_name"
                              " -show_entries format=duration -of json '" + file.string() + "'";
        // The loop reads until fread returns zero, so output longer than the buffer is collected
        // whole before it is parsed.
        std::string text;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, count);
        ::pclose(pipe);
        return json::parse(text);
    }

    fs::path exports;
};

TEST_F(HighlightExportWithFfmpeg, AFullExportRendersJoinsVerifiesAndPublishes) {
    // Sound at 30 fps, silence at 25 fps, non-square pixels, a rotated clip.
    auto args = request({entry(0, "Wide - Clip 001.mp4", 0.5, 1.5), entry(1, "Tight - Clip 002.mp4", 0),
                         entry(2, "Sideline - Clip 003.mp4", 0, 1.01), entry(3, "Endzone - Clip 004.mp4", 1.0)});
    platform::CancelToken cancel;
    auto channel = std::make_shared<RecordingChannel>();
    auto result = run_highlight_export(ffmpeg_path, args, cancel, channel);
    ASSERT_TRUE(result.ok()) << result.error();

    // 1.0 + 2.0 + 31 frames + 1.0 seconds of video.
    const double expected_total = 1.0 + 2.0 + 31.0 / 30 + 1.0;
    EXPECT_EQ(result->output_path, args.output_path);
    EXPECT_EQ(result->clip_count, 4u);
    // The third clip asks for 1.01 s, which is 30.3 frames at 30 fps and rounds up to 31. The
    // tolerance allows one frame for each of the four clips plus 0.15 s for the container.
    EXPECT_NEAR(result->duration_seconds, expected_total, 4.0 / 30 + 0.15);

    const json probed = probe_output(args.output_path);
    const json& stream = probed["streams"][0];
    EXPECT_EQ(stream["codec_name"], "h264");
    // The first clip decides size and frame rate, so the 640x480 and 25 fps sources are fitted to
    // 320x240 at 30 fps.
    EXPECT_EQ(stream["width"], 320);
    EXPECT_EQ(stream["height"], 240);
    EXPECT_EQ(stream["r_frame_rate"], "30/1");
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), expected_total, 4.0 / 30 + 0.15);

    // Exactly 3N + 2 messages, in order.
    std::vector<json> expected;
    // Preparation covers all clips before the first render starts, so its four messages come as
    // one block.
    for (int i = 0; i < 4; ++i) expected.push_back({{"phase", "preparing"}, {"completed", i}, {"total", 4}});
    // Each render reports its start and its end, so a count between clips appears twice: 1 ends
    // the first clip and also starts the second. With four clips that makes 4 + 8 + 2 = 14
    // messages.
    for (int k = 0; k < 4; ++k) {
        expected.push_back({{"phase", "rendering"}, {"completed", k}, {"total", 4}});
        expected.push_back({{"phase", "rendering"}, {"completed", k + 1}, {"total", 4}});
    }
    expected.push_back({{"phase", "combining"}, {"completed", 4}, {"total", 4}});
    expected.push_back({{"phase", "finishing"}, {"completed", 4}, {"total", 4}});
    EXPECT_EQ(channel->messages(), expected);

    // Only the published file is left; the sources are untouched.
    EXPECT_EQ(names_in_exports(), std::vector<std::string>{"Highlights.mp4"});
    EXPECT_TRUE(fs::exists(game / "Wide - Clip 001.mp4"));
}

TEST_F(HighlightExportWithFfmpeg, ARotatedFirstClipMakesTheVideoPortrait) {
    auto args = request({entry(0, "Endzone - Clip 004.mp4", 0, 1.0), entry(1, "Wide - Clip 001.mp4", 0, 1.0)},
                        Quality::high);
    platform::CancelToken cancel;
    // A null channel is accepted, and the export simply runs without progress reports.
    auto result = run_highlight_export(ffmpeg_path, args, cancel, nullptr);
    ASSERT_TRUE(result.ok()) << result.error();
    const json probed = probe_output(args.output_path);
    EXPECT_EQ(probed["streams"][0]["width"], 240);
    EXPECT_EQ(probed["streams"][0]["height"], 320);
}

TEST_F(HighlightExportWithFfmpeg, ProbesReadRealClips) {
    platform::CancelToken cancel;
    auto sar = probe_video(ffprobe_path, game / "Sideline - Clip 003.mp4", cancel);
    ASSERT_TRUE(sar.ok()) << sar.error();
    // The width is the coded one, while the display sizes below take pixel shape and rotation into
    // account.
    EXPECT_EQ(sar->width, 640u);
    EXPECT_DOUBLE_EQ(sar->display_width, 640);
    EXPECT_DOUBLE_EQ(sar->display_height, 360);
    auto rotated = probe_video(ffprobe_path, game / "Endzone - Clip 004.mp4", cancel);
    ASSERT_TRUE(rotated.ok()) << rotated.error();
    EXPECT_DOUBLE_EQ(rotated->display_width, 240);
    EXPECT_DOUBLE_EQ(rotated->display_height, 320);
    auto silent = probe_video(ffprobe_path, game / "Tight - Clip 002.mp4", cancel);
    ASSERT_TRUE(silent.ok()) << silent.error();
    EXPECT_FALSE(silent->has_audio);
    EXPECT_NEAR(silent->duration, 2.0, 0.05);
    auto broken = probe_video(ffprobe_path, game / "Wide - Clip 005.mp4", cancel);
    ASSERT_FALSE(broken.ok());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with this prefix.
    EXPECT_EQ(broken.error().rfind("Video processing failed. Check the source and your FFmpeg installation. ", 0), 0u);
    EXPECT_NE(broken.error().find("moov atom not found"), std::string::npos);
}

TEST_F(HighlightExportWithFfmpeg, ATruncatedClipFailsBeforeAnythingIsRendered) {
    auto args = request({entry(0, "Wide - Clip 001.mp4", 0), entry(1, "Wide - Clip 005.mp4", 0)});
    platform::CancelToken cancel;
    auto channel = std::make_shared<RecordingChannel>();
    auto result = run_highlight_export(ffmpeg_path, args, cancel, channel);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("Clip 2: Video processing failed. Check the source and your FFmpeg installation. ", 0),
              0u)
        << result.error();
    // The two messages are one per clip in the preparing phase: the failure comes at the second
    // clip, before a rendering message is sent.
    EXPECT_EQ(channel->messages().size(), 2u);
    EXPECT_TRUE(names_in_exports().empty());
}

TEST_F(HighlightExportWithFfmpeg, CancelDuringARenderLeavesNoWorkingFolderAndNoVideo) {
    auto args = request({entry(0, "Wide - Clip 001.mp4", 0), entry(1, "Full Game.mp4", 0)}, Quality::high);
    platform::CancelToken cancel;
    auto channel = std::make_shared<RecordingChannel>();
    // The lambda captures locals by reference. If an assertion returns early, the future from
    // std::async blocks in its destructor until the export ends, and being declared last it is
    // destroyed before them.
    auto running = std::async(std::launch::async, [&] { return run_highlight_export(ffmpeg_path, args, cancel, channel); });
    ASSERT_TRUE(channel->wait_for("rendering", 1));  // the second clip's render has begun
    // Count 1 is sent as the first clip ends and again as the second starts, so the pause lets the
    // second FFmpeg process get under way.
    std::this_thread::sleep_for(300ms);
    const auto cancelled_at = std::chrono::steady_clock::now();
    cancel.cancel();
    auto result = running.get();
    // The clock is read after get() returns, so the limit covers stopping FFmpeg and removing the
    // working files.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 2s);
    EXPECT_EQ(result.error(), "Clip 2: Export cancelled. No completed video was published.");
    EXPECT_TRUE(names_in_exports().empty());
}

TEST_F(HighlightExportWithFfmpeg, TheLockRefusesASecondExportAndACancelStopsTheFirst) {
    auto first = request({entry(0, "Full Game.mp4", 0)}, Quality::high);
    // Distinct ids are needed because request() would give both exports the same one.
    first.job_id = "first-job";
    auto channel = std::make_shared<RecordingChannel>();
    auto resolve = []() -> Result<fs::path> { return ffmpeg_path; };
    auto running = std::async(std::launch::async, [&] { return export_highlight_video_with(first, channel, resolve); });
    // A rendering message shows that the first export is past taking the lock, so the second is
    // certain to meet it.
    ASSERT_TRUE(channel->wait_for("rendering", 0));

    auto second = request({entry(0, "Wide - Clip 001.mp4", 0)});
    second.job_id = "second-job";
    // With a different output path, the refusal can come only from the lock and not from a clash
    // of file names.
    second.output_path = (exports / "Second.mp4").string();
    auto refused = export_highlight_video_with(second, nullptr, resolve);
    EXPECT_EQ(refused.error(), "Another export is running. Wait for it to finish.");

    EXPECT_TRUE(cancel_highlight_video("FIRST-JOB").ok());  // ids are case-sensitive
    EXPECT_TRUE(cancel_highlight_video("second-job").ok());
    std::this_thread::sleep_for(200ms);
    // Cancelling an id that is not running reports success but must leave the first export alone.
    // A zero wait that times out shows it is still going.
    EXPECT_EQ(running.wait_for(0s), std::future_status::timeout);
    EXPECT_TRUE(cancel_highlight_video("first-job").ok());
    auto result = running.get();
    EXPECT_EQ(result.error(), "Clip 1: Export cancelled. No completed video was published.");
    EXPECT_TRUE(names_in_exports().empty());
    // The lock must be free again once the result is available, even after a cancelled export.
    EXPECT_EQ(export_lock().try_lock().first, BreakableLock::TryState::acquired);
}

#ifdef VELIC_TEST_HOOKS  // a hook just before the final move
TEST_F(HighlightExportWithFfmpeg, AFileThatAppearsBeforeTheMoveIsKept) {
    auto args = request({entry(0, "Wide - Clip 001.mp4", 0, 1.0)});
    // The hook creates the file at the last moment before the move, when earlier checks for an
    // existing output have already passed.
    set_publication_test_hook([&](std::string_view stage) {
        if (stage == "before-move") std::ofstream(args.output_path) << "another program's file";
    });
    platform::CancelToken cancel;
    auto result = run_highlight_export(ffmpeg_path, args, cancel, nullptr);
    // Error 17 is EEXIST on Linux: the move itself has to refuse an existing target instead of
    // replacing it.
    EXPECT_EQ(result.error(),
              "Could not publish the video: File exists (os error 17). Check free space, file-size limits and folder "
              "permissions, or choose a new file name.");
    std::stringstream kept;
    kept << std::ifstream(args.output_path).rdbuf();
    EXPECT_EQ(kept.str(), "another program's file");
    EXPECT_EQ(names_in_exports(), std::vector<std::string>{"Highlights.mp4"});
}
#endif

TEST_F(HighlightExportWithFfmpeg, ThePlaylistVideoJoinsFilesIntoOneMp4) {
    const fs::path output = exports / "Playlist.mp4";
    auto result = run_playlist_video_export(
        {{(game / "Wide - Clip 001.mp4").string(), (game / "Endzone - Clip 004.mp4").string()}, output.string()},
        []() -> Result<fs::path> { return ffmpeg_path; });
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->clip_count, 2u);
    EXPECT_EQ(result->ffmpeg_path, ffmpeg_path.string());
    const json probed = probe_output(output);
    EXPECT_EQ(probed["streams"][0]["codec_name"], "h264");
    // Two whole clips of two seconds each give four seconds.
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 4.0, 0.2);

    // This relies on the first export having left Playlist.mp4 in place.
    auto again = run_playlist_video_export({{(game / "Wide - Clip 001.mp4").string()}, output.string()},
                                           []() -> Result<fs::path> { return ffmpeg_path; });
    EXPECT_EQ(again.error(), "Choose a new file name. Video export does not overwrite existing files.");
}

}  // namespace
}  // namespace velic
