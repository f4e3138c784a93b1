// The export command's lock, job registry and request checks, and revealing a result.
// FFmpeg and ffprobe are small shell scripts here; real renders are in the ffmpeg suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "export_locks.h"
#include "highlight_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;

// Owns a unique temporary folder for the length of one test and deletes it with its contents when
// it goes out of scope.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "velic-export-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and returns
        // that same buffer.
        m_path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        // Cleanup errors are swallowed, because an exception leaving a destructor would end the
        // process.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Keeps every progress message in arrival order. The mutex covers senders on other threads; tests
// read the list without it, after the export call has returned.
class RecordingChannel : public ProgressChannel {
public:
    void send(const json& message) override {
        std::lock_guard guard(m_mutex);
        messages.push_back(message);
    }
    std::vector<json> messages;

private:
    std::mutex m_mutex;
};

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

fs::path write_script(const fs::path& path, const std::string& body) {
    // The shebang line and the execute permission let the file be started directly, like a real
    // program.
    write_file(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A game folder with one clip file, an exports folder, and an FFmpeg folder whose ffprobe
// answers a fixed report of a 10-second 1920x1080 clip with sound.
struct ExportSetup {
    Folder root;
    fs::path game, clip, exports, ffmpeg;
    ExportSetup() {
        game = root.path() / "Game 1";
        exports = root.path() / "Exports";
        fs::create_directories(game);
        fs::create_directories(exports);
        fs::create_directories(root.path() / "tools");
        clip = game / "Wide - Clip 001.mp4";
        write_file(clip, "not really a video");
        // Fails every time and prints nothing, so no export in this setup can get past its first
        // render.
        ffmpeg = write_script(root.path() / "tools" / "ffmpeg", "exit 1");
        // Sits beside ffmpeg, where the export looks for it. It ignores its arguments, so any
        // source file is reported as 10 seconds long, and the time cases below rely on that.
        write_script(root.path() / "tools" / "ffprobe",
                     "printf '%s' '{\"streams\":[{\"index\":0,\"codec_type\":\"video\",\"codec_name\":\"h264\","
                     "\"width\":1920,\"height\":1080,\"duration\":\"10.0\"},{\"index\":1,\"codec_type\":\"audio\","
                     "\"codec_name\":\"aac\"}],\"format\":{\"duration\":\"10.0\"}}'");
    }
    // Builds a new valid request on each call, so a test can spoil one field without affecting the
    // next. The entry leaves end_seconds at its default.
    HighlightExportArgs args() const {
        HighlightExportArgs args;
        args.quality = Quality::standard;
        args.playlist_id = "current-film";
        args.name = "Game 1";
        args.job_id = "job-1";
        args.output_path = (exports / "Game 1.mp4").string();
        HighlightEntry entry;
        entry.index = 0;
        entry.game_path = game.string();
        entry.clip_id = "clip-1";
        entry.source_path = clip.string();
        entry.angle = "Wide";
        entry.start_seconds = 0;
        args.entries.push_back(entry);
        return args;
    }
};

// Finds work folders an export left beside its output; the tests expect none after a refusal or a
// failed render.
std::vector<std::string> hidden_export_folders(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (name.rfind(".velic-highlight-", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST(HighlightExportRequest, RefusalsComeBeforeAnyProgressOrFolder) {
    ExportSetup setup;
    write_file(setup.exports / "taken.mp4", "x");
    fs::create_directory(setup.exports / "folder.mp4");
    struct Case {
        const char* what;
        std::function<void(HighlightExportArgs&)> change;
        std::string sentence;
    };
    const std::string absolute = "Choose an absolute MP4 save location.";
    // Each case spoils one part of a valid request, so the sentence points at that check alone. A
    // bare ".mp4" counts as having no file name. Times are measured against the 10-second report:
    // an end of 10.03 is refused here, while a later test accepts 10.025. Sentences number clips
    // from 1, though index starts at 0.
    const std::vector<Case> cases{
        {"no entries", [](auto& a) { a.entries.clear(); }, "Add at least one clip before exporting."},
        {"empty name", [](auto& a) { a.name = ""; }, "Choose a saved playlist before exporting."},
        {"empty job id", [](auto& a) { a.job_id = ""; }, "Choose a saved playlist before exporting."},
        {"relative", [](auto& a) { a.output_path = "Game 3.mp4"; }, absolute},
        {"mov", [&](auto& a) { a.output_path = (setup.exports / "Game 3.mov").string(); }, absolute},
        {"only .mp4", [&](auto& a) { a.output_path = (setup.exports / ".mp4").string(); }, absolute},
        {"NUL", [&](auto& a) { a.output_path = (setup.exports / "a").string() + std::string("\0.mp4", 5); }, absolute},
        {"existing file", [&](auto& a) { a.output_path = (setup.exports / "taken.mp4").string(); },
         "That output already exists. Choose a new file name; existing files are never overwritten."},
        {"existing folder", [&](auto& a) { a.output_path = (setup.exports / "folder.mp4").string(); },
         "That output already exists. Choose a new file name; existing files are never overwritten."},
        {"missing save folder", [&](auto& a) { a.output_path = (setup.root.path() / "gone" / "a.mp4").string(); },
         "Save folder is unavailable."},
        {"invalid index", [](auto& a) { a.entries[0].index = 1; }, "Clip 1 has an invalid saved reference."},
        {"empty angle", [](auto& a) { a.entries[0].angle = ""; }, "Clip 1 has an invalid saved reference."},
        {"source gone", [&](auto& a) { a.entries[0].source_path = (setup.root.path() / "X:" / "a.mp4").string(); },
         "Clip 1 is unavailable. Reconnect " + setup.game.string() + " and try again."},
        {"source is a folder", [&](auto& a) { a.entries[0].source_path = setup.exports.string(); },
         "Clip 1 is not a video file."},
        {"game folder gone", [&](auto& a) { a.entries[0].game_path = (setup.root.path() / "gone").string(); },
         "Clip 1 source film folder is unavailable."},
        {"inside the game folder", [&](auto& a) { a.output_path = (setup.game / "out.mp4").string(); },
         "Choose a save folder outside every source film folder."},
        {"beside a source outside its game folder", [&](auto& a) {
             // The source now lies in the save folder but outside its game folder, so checking
             // game_path alone would miss it. The file has to exist, or the request would stop
             // earlier at the unavailable clip.
             a.entries[0].source_path = (setup.exports / "source.mp4").string();
             write_file(setup.exports / "source.mp4", "x");
         },
         "Choose a save folder outside every source film folder."},
        {"start at the end", [](auto& a) { a.entries[0].start_seconds = 10; },
         "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film."},
        {"negative start", [](auto& a) { a.entries[0].start_seconds = -0.5; },
         "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film."},
        {"end 0.03 s past the source", [](auto& a) { a.entries[0].end_seconds = 10.03; },
         "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film."},
        {"start equals end", [](auto& a) {
             a.entries[0].start_seconds = 4;
             a.entries[0].end_seconds = 4;
         },
         "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film."},
        {"infinite end", [](auto& a) { a.entries[0].end_seconds = INFINITY; },
         "Clip 1 has invalid time boundaries. Correct Mark In / Mark Out in its source film."},
        {"second clip bad", [&](auto& a) {
             a.entries.push_back(a.entries[0]);
             // The second entry should carry index 1, its position in the list; the sentence still
             // says "Clip 2", from the position and not from the bad index.
             a.entries[1].index = 5;
         },
         "Clip 2 has an invalid saved reference."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto args = setup.args();
        c.change(args);
        platform::CancelToken cancel;
        auto channel = std::make_shared<RecordingChannel>();
        auto result = run_highlight_export(setup.ffmpeg, args, cancel, channel);
        // Fatal, because error() is read next.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.sentence);
        EXPECT_TRUE(hidden_export_folders(setup.exports).empty());
        // Some refusals come while clips are being inspected, so "preparing" messages may already
        // have gone out; a "rendering" one would mean the check came too late.
        for (const auto& message : channel->messages) EXPECT_EQ(message["phase"], "preparing");
    }
}

TEST(HighlightExportRequest, WithoutFfprobeNothingIsSent) {
    ExportSetup setup;
    // ffmpeg itself stays in place, so only the missing companion can cause the refusal.
    fs::remove(setup.root.path() / "tools" / "ffprobe");
    platform::CancelToken cancel;
    auto channel = std::make_shared<RecordingChannel>();
    auto result = run_highlight_export(setup.ffmpeg, setup.args(), cancel, channel);
    EXPECT_EQ(result.error(),
              "Video inspection requires ffprobe beside FFmpeg. Choose FFmpeg from a complete build in Settings > Export.");
    EXPECT_TRUE(channel->messages.empty());
}

TEST(HighlightExportRequest, AnEndJustPastTheSourceIsAcceptedAndAFailedRenderIsNumbered) {
    ExportSetup setup;
    auto args = setup.args();
    args.entries.push_back(args.entries[0]);
    args.entries[1].index = 1;
    args.entries[1].start_seconds = 2;
    // Past the 10-second source by 0.025, inside the tolerance that 10.03 exceeds.
    args.entries[1].end_seconds = 10.025;
    platform::CancelToken cancel;
    auto channel = std::make_shared<RecordingChannel>();
    auto result = run_highlight_export(setup.ffmpeg, args, cancel, channel);
    // The fake FFmpeg fails every render: the first clip's render is where it stops.
    EXPECT_EQ(result.error(), "Clip 1: Video processing failed. Check the source and your FFmpeg installation. ");
    // One message before each of the two clips is prepared, then one as rendering begins. The
    // count restarts at 0 with the new phase.
    ASSERT_EQ(channel->messages.size(), 3u);
    EXPECT_EQ(channel->messages[0], json::parse(R"({"phase":"preparing","completed":0,"total":2})"));
    EXPECT_EQ(channel->messages[1], json::parse(R"({"phase":"preparing","completed":1,"total":2})"));
    EXPECT_EQ(channel->messages[2], json::parse(R"({"phase":"rendering","completed":0,"total":2})"));
    // Rendering had begun by then, so this covers cleanup after a failure and not just an early
    // refusal.
    EXPECT_TRUE(hidden_export_folders(setup.exports).empty());
}

TEST(HighlightExportCommand, ASecondExportIsRefusedWhileTheLockIsHeld) {
    ExportSetup setup;
    // The guard holds the lock until it is reset at the end, so the export call below meets a lock
    // already taken.
    auto [state, guard] = export_lock().try_lock();
    ASSERT_EQ(state, BreakableLock::TryState::acquired);
    bool resolved = false;
    auto channel = std::make_shared<RecordingChannel>();
    auto result = export_highlight_video_with(setup.args(), channel, [&]() -> Result<fs::path> {
        // Set only if the resolver runs; it stays false because the lock is tried before FFmpeg is
        // looked up.
        resolved = true;
        return setup.ffmpeg;
    });
    EXPECT_EQ(result.error(), "Another export is running. Wait for it to finish.");
    EXPECT_FALSE(resolved);
    EXPECT_TRUE(channel->messages.empty());
    // Nothing was registered: a cancel for the job finds nothing and a later registration works.
    guard.reset();
}

TEST(HighlightExportCommand, ACancelDuringFfmpegResolutionStopsAtTheFirstCheck) {
    ExportSetup setup;
    auto channel = std::make_shared<RecordingChannel>();
    auto args = setup.args();
    args.job_id = "Job-A";
    // The resolver doubles as a hook into the middle of the command: the job must be registered
    // before it is called, or the cancel inside would find nothing to mark.
    auto result = export_highlight_video_with(args, channel, [&]() -> Result<fs::path> {
        // Differs from "Job-A" only in case, and ids are compared exactly. Cancelling an unknown
        // id still answers success.
        EXPECT_TRUE(cancel_highlight_video("job-a").ok());  // another id: no effect
        EXPECT_TRUE(cancel_highlight_video("Job-A").ok());
        return setup.ffmpeg;
    });
    EXPECT_EQ(result.error(), "Export cancelled. No completed video was published.");
    // The cancel is noticed before the first "preparing" message goes out.
    EXPECT_TRUE(channel->messages.empty());
    // The job is gone and the lock free again.
    EXPECT_FALSE(highlight_job_registry().is_cancelled("Job-A").value());
    // The returned pair is a temporary, so its guard is gone by the end of the statement and later
    // tests find the lock free.
    EXPECT_EQ(export_lock().try_lock().first, BreakableLock::TryState::acquired);
}

TEST(HighlightExportCommand, AFailedResolutionAnswersItsSentenceAndFreesEverything) {
    ExportSetup setup;
    // A null channel will do here, since resolution fails before there is any progress to send.
    auto result = export_highlight_video_with(setup.args(), nullptr, []() -> Result<fs::path> {
        return fail("Configure FFmpeg in Settings → Export to render video.");
    });
    EXPECT_EQ(result.error(), "Configure FFmpeg in Settings → Export to render video.");
    EXPECT_EQ(export_lock().try_lock().first, BreakableLock::TryState::acquired);
    EXPECT_TRUE(cancel_highlight_video("job-1").ok());  // finds nothing, still succeeds
}

// Stands in for the desktop and notes each reveal request. The path is recorded before the refusal
// is considered, so refused calls are listed too.
class FakeDesktop : public DesktopServices {
public:
    std::optional<std::string> choose_file(const std::string&, const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
    Status open_url(const std::string&) override { return success(); }
    Status reveal_item(const fs::path& path) override {
        revealed.push_back(path);
        if (refuse) return fail("no file manager");
        return success();
    }
    std::vector<fs::path> revealed;
    bool refuse = false;
};

TEST(RevealHighlightVideo, SelectsTheVideoOrTheFirstEntryOfAnExportFolder) {
    Folder folder;
    FakeDesktop desktop;
    AppEnvironment app;
    // The environment holds only a pointer, so the fake is declared first and outlives it.
    app.desktop = &desktop;
    // Resolved up front so that the expected paths match even if the temporary folder is reached
    // through a link.
    const fs::path root = fs::canonical(folder.path());
    // The upper-case extension has to be accepted as an MP4.
    write_file(root / "Game 3.MP4", "v");
    fs::create_directories(root / "Package" / "media");
    fs::create_directory(root / "Empty");
    write_file(root / "clip.mov", "v");
    write_file(root / ".mp4", "v");

    ASSERT_TRUE(reveal_highlight_video((root / "Game 3.MP4").string(), app).ok());
    // A folder is given with a trailing slash, and the item revealed is its entry "media", not the
    // folder itself.
    ASSERT_TRUE(reveal_highlight_video((root / "Package").string() + "/", app).ok());
    ASSERT_EQ(desktop.revealed.size(), 2u);
    EXPECT_EQ(desktop.revealed[0], root / "Game 3.MP4");
    EXPECT_EQ(desktop.revealed[1], root / "Package" / "media");

    struct Case {
        fs::path path;
        std::string sentence;
    };
    // "clip.mov" and ".mp4" do exist, but neither counts as an exported MP4: one has another
    // extension, the other is all extension and no name. They get the same sentence as a deleted
    // file.
    const std::vector<Case> cases{
        {root / "Empty", "Export folder is empty."},
        {root / "clip.mov", "Exported MP4 is no longer available."},
        {root / "deleted.mp4", "Exported MP4 is no longer available."},
        {root / "gone-folder", "Exported MP4 is no longer available."},
        {root / ".mp4", "Exported MP4 is no longer available."},
    };
    for (const auto& c : cases) EXPECT_EQ(reveal_highlight_video(c.path.string(), app).error(), c.sentence) << c.path;

    desktop.refuse = true;
    // The desktop's own "no file manager" text is replaced by a fixed sentence.
    EXPECT_EQ(reveal_highlight_video((root / "Game 3.MP4").string(), app).error(),
              "Could not open the destination folder.");
}

}  // namespace
}  // namespace velic
