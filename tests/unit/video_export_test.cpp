// export_playlist_video: its checks, its list file and FFmpeg's last error line.
// FFmpeg is a shell script here; a real join is in the ffmpeg suite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "export_locks.h"
#include "video_export.h"

namespace velic {
namespace {

namespace fs = std::filesystem;

// Owns a fresh temporary directory for one test and deletes the whole tree when it goes out of
// scope, so keep one object per directory. mkdtemp fills in the X characters in place, which is
// why the pattern is a mutable string. The canonical path has no symbolic links, so the texts the
// tests build from it are already resolved.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "velic-playlist-XXXXXX").string();
        m_path = fs::canonical(::mkdtemp(pattern.data()));
    }
    ~Folder() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The temporary stream closes at the end of the statement, so the file is complete before a test
// reads it or runs it as a script.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string read_file(const fs::path& path) {
    std::stringstream buffer;
    buffer << std::ifstream(path, std::ios::binary).rdbuf();
    return buffer.str();
}

// Looks for playlist files left by this process: the process id in the prefix keeps a parallel
// test run from counting. The prefix has to follow the exporter's own naming, or the checks for an
// empty result would hold whatever was left behind.
std::vector<fs::path> list_files_in_temp() {
    std::vector<fs::path> found;
    const std::string prefix = "morvane-playlist-export-" + std::to_string(::getpid()) + "-";
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

// Gives each test two clips, one with a single quote in its name, a directory that is no clip, and
// a script in place of FFmpeg. The script leaves its evidence in the same folder, as "arguments"
// and "list".
struct PlaylistSetup {
    Folder folder;
    fs::path ffmpeg;
    PlaylistSetup() {
        write_file(folder.path() / "a.mp4", "a");
        write_file(folder.path() / "Coach's cut.mp4", "b");
        fs::create_directory(folder.path() / "clips");
        // Copies its list file (the argument after -i, without "file:") and its arguments aside.
        ffmpeg = folder.path() / "ffmpeg";
        // The list file is read as the ninth argument, so an option added before it in the export
        // command means changing $9 here. FAKE_STDERR and FAKE_EXIT come from the environment;
        // unset, they give no error text and exit code 0.
        write_file(ffmpeg, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder.path() / "arguments").string() +
                               "'\nlist=\"$9\"\ncp \"${list#file:}\" '" + (folder.path() / "list").string() +
                               "'\nprintf '%s' \"$FAKE_STDERR\" >&2\nexit ${FAKE_EXIT:-0}\n");
        // A stream creates files without execute permission, so the script can't be started until
        // this is set.
        fs::permissions(ffmpeg, fs::perms::owner_all);
    }
    // The callable holds this and the caller's flag by pointer, so both must outlive it. The flag
    // records whether the export got as far as asking for FFmpeg.
    std::function<Result<fs::path>()> resolver(bool* asked = nullptr) {
        return [this, asked]() -> Result<fs::path> {
            if (asked) *asked = true;
            return ffmpeg;
        };
    }
};

TEST(PlaylistVideoExport, RequestChecksComeBeforeFfmpeg) {
    PlaylistSetup setup;
    const fs::path root = setup.folder.path();
    write_file(root / "exists.mp4", "x");
    struct Case {
        std::vector<std::string> inputs;
        std::string output;
        std::string sentence;
    };
    const std::string a = (root / "a.mp4").string();
    const std::string fresh = (root / "out.mp4").string();
    // Clips are numbered from 1, and a path of spaces counts as empty, so the second row names
    // clip 2. The row with a line break stays one path that does not exist, so its second line
    // never becomes a list entry. The "/../" row reaches the existing a.mp4 by a detour and is
    // refused like a direct path.
    const std::vector<Case> cases{
        {{}, fresh, "Choose a saved playlist with at least one clip before exporting video."},
        {{a, "   "}, fresh, "Playlist clip 2 does not have a video file path."},
        {{(root / "missing.mp4").string()}, fresh, "Playlist clip 1 could not be found: " + (root / "missing.mp4").string()},
        {{"a.mp4"}, fresh, "Playlist clip 1 could not be found: a.mp4"},
        {{a + "\nfile 'x.mp4'"}, fresh, "Playlist clip 1 could not be found: " + a + "\nfile 'x.mp4'"},
        {{(root / "clips").string()}, fresh, "Playlist clip 1 is not a video file: " + (root / "clips").string()},
        {{a}, "  ", "Choose an .mp4 file name for the exported playlist video."},
        {{a}, (root / "out.mov").string(), "Choose an .mp4 file name for the exported playlist video."},
        {{a}, (root / ".mp4").string(), "Choose an .mp4 file name for the exported playlist video."},
        {{a}, "out.mp4", "Choose an .mp4 file name for the exported playlist video."},
        {{a}, (root / "exists.mp4").string(), "Choose a new file name. Video export does not overwrite existing files."},
        {{a}, (root / "clips").string() + "/../a.mp4", "Choose a new file name. Video export does not overwrite existing files."},
        {{a}, (root / "nowhere" / "out.mp4").string(), "Choose an existing folder for the exported playlist video."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        bool asked = false;
        auto result = run_playlist_video_export({c.inputs, c.output}, setup.resolver(&asked));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.sentence);
        // A refused request must not even look up FFmpeg, so that its own sentence is reported and
        // not one about the configuration.
        EXPECT_FALSE(asked);
    }
}

TEST(PlaylistVideoExport, WritesFileUrlsToItsListAndRemovesIt) {
    PlaylistSetup setup;
    const fs::path root = setup.folder.path();
    const std::string output = (root / "Joined.MP4").string();
    // The spaces around the first input and the output must be gone from the result, the list and
    // the arguments, and an upper-case extension is accepted.
    auto result = run_playlist_video_export(
        {{"  " + (root / "a.mp4").string() + " ", (root / "Coach's cut.mp4").string()}, " " + output}, setup.resolver());
    ASSERT_TRUE(result.ok()) << result.error();
    const std::string expected = "{\"outputPath\":" + json(output).dump() + ",\"clipCount\":2,\"ffmpegPath\":" +
                                 json(setup.ffmpeg.string()).dump() + "}";
    EXPECT_EQ(playlist_video_export_result_text(*result), expected);
    // Inside single quotes a quote can't be escaped, so it is written as close, escaped quote,
    // reopen: Coach's becomes Coach'\''s.
    EXPECT_EQ(read_file(root / "list"), "file 'file:" + (root / "a.mp4").string() + "'\nfile 'file:" + root.string() +
                                            "/Coach'\\''s cut.mp4'\n");
    // The script prints one argument per line, so a line break in the texts below stands for the
    // border between two arguments, and the output is checked to be the last one.
    const std::string arguments = read_file(root / "arguments");
    EXPECT_NE(arguments.find("-safe\n0\n-i\nfile:" + fs::temp_directory_path().string()), std::string::npos);
    EXPECT_TRUE(arguments.ends_with("+faststart\nfile:" + output + "\n"));
    EXPECT_TRUE(list_files_in_temp().empty());
}

TEST(PlaylistVideoExport, FfmpegFailureReportsItsLastErrorLine) {
    PlaylistSetup setup;
    ::setenv("FAKE_EXIT", "1", 1);
    ::setenv("FAKE_STDERR", "first\nsecond\r\nthird problem  \n\n  \n", 1);
    // The script inherits both variables, so they are set before the run and removed right after
    // it, before they can reach later tests. Of the error text, the blank lines at the end are
    // skipped and the spaces after "third problem" are trimmed.
    auto result =
        run_playlist_video_export({{(setup.folder.path() / "a.mp4").string()}, (setup.folder.path() / "o.mp4").string()},
                                  setup.resolver());
    ::unsetenv("FAKE_EXIT");
    ::unsetenv("FAKE_STDERR");
    EXPECT_EQ(result.error(), "Velic Zizi could not export the playlist video. FFmpeg reported: third problem");
    EXPECT_TRUE(list_files_in_temp().empty());
}

TEST(PlaylistVideoExport, StartFailuresAndTheLock) {
    PlaylistSetup setup;
    const ExportPlaylistVideoArgs args{{(setup.folder.path() / "a.mp4").string()}, (setup.folder.path() / "o.mp4").string()};
    // A path that does not exist asks the user to configure FFmpeg, while the file below exists
    // without execute permission and so gives the sentence about a failed start.
    auto missing = run_playlist_video_export(args, []() -> Result<fs::path> { return fs::path("/nonexistent/ffmpeg"); });
    EXPECT_EQ(missing.error(), "Configure FFmpeg in Settings > Export to render video.");
    auto not_executable = run_playlist_video_export(args, [&]() -> Result<fs::path> { return setup.folder.path() / "a.mp4"; });
    EXPECT_EQ(not_executable.error(),
              "Velic Zizi could not start FFmpeg for video export. Check the configured FFmpeg path and try again.");
    EXPECT_TRUE(list_files_in_temp().empty());

    // The guard stays in scope through the next call, so the export finds the lock taken and
    // returns at once with its sentence instead of waiting.
    auto [state, guard] = export_lock().try_lock();
    ASSERT_EQ(state, BreakableLock::TryState::acquired);
    EXPECT_EQ(export_playlist_video(AppEnvironment{}, args).error(), "Another export is running. Wait for it to finish.");
}

TEST(FfmpegErrorLine, LastNonEmptyLineCutTo500) {
    EXPECT_EQ(last_ffmpeg_error_line(""), "Export failed without an FFmpeg error message.");
    EXPECT_EQ(last_ffmpeg_error_line(" \n\t\n"), "Export failed without an FFmpeg error message.");
    EXPECT_EQ(last_ffmpeg_error_line("one\ntwo\nthree\n\n\n"), "three");
    EXPECT_EQ(last_ffmpeg_error_line("only"), "only");
    // The dots come on top of the limit: 600 characters become 500 plus "...", while exactly 500
    // are left as they are.
    EXPECT_EQ(last_ffmpeg_error_line(std::string(600, 'x') + "\n"), std::string(500, 'x') + "...");
    EXPECT_EQ(last_ffmpeg_error_line(std::string(500, 'y')), std::string(500, 'y'));
    EXPECT_EQ(last_ffmpeg_error_line("bad \xFF byte\n"), "bad \xEF\xBF\xBD byte");
}

TEST(PlaylistListLine, QuotesSingleQuotes) {
    EXPECT_EQ(playlist_list_line("/Zizi/Coach's cut.mp4"), "file 'file:/Zizi/Coach'\\''s cut.mp4'\n");
    // A backslash has no special meaning inside the single quotes, so it is written once; the
    // doubling is only C++ escaping.
    EXPECT_EQ(playlist_list_line("/Zizi/back\\slash.mp4"), "file 'file:/Zizi/back\\slash.mp4'\n");
}

}  // namespace
}  // namespace velic
