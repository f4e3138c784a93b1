// video_export_status: the workspace setting, then MORVANE_FFMPEG, then PATH, with fake tools.

#include <gtest/gtest.h>

#include "ffmpeg.h"
#include "ffmpeg_test_support.h"

namespace velic {
namespace {

using namespace testing_support;

// Checks how video_export_status picks one FFmpeg and what it reports, by planting fake
// executables in a scratch folder and steering the workspace settings file, MORVANE_FFMPEG and
// PATH. The fixture starts every test with none of these sources offering an FFmpeg; a test then
// adds the ones it needs and compares state, sentence and path through expect_status. ScopedEnv
// objects in inner scopes decide which variables are in force for a given call, so the order of
// scopes and file removals is part of each scenario. Later tests cover the search-path candidates,
// the result for an export and the JSON reply.
constexpr const char* missing =
    "The FFmpeg executable is missing or unavailable. Choose FFmpeg again in Settings → Export.";
constexpr const char* not_verified =
    "This file could not be verified as FFmpeg. Choose a working FFmpeg executable and try again.";
// Spelled with ">" where the sentence for a missing executable has "→". Messages are compared as
// whole strings, so the two forms are not interchangeable.
constexpr const char* incomplete =
    "This FFmpeg copy is incomplete: ffprobe must be beside ffmpeg. Choose the recommended Release Essentials build in "
    "Settings > Export.";

class FfmpegVideoExportStatusTest : public FfmpegScratchTest {
protected:
    // The folder is named but not created; write_settings creates it on first use. A test that
    // writes no settings therefore runs without a settings file, which counts as no choice and not
    // as a read failure.
    FfmpegVideoExportStatusTest() { m_app.app_data_dir = m_scratch.path() / "com.morvane.app"; }

    fs::path working(const std::string& folder) { return FakeFfmpeg{}.write(m_scratch.make_folder(folder)); }
    // This fake answers its version and listing calls like a working one, so the absent ffprobe is
    // the sole reason for it to fail, with the "incomplete" sentence.
    fs::path without_ffprobe(const std::string& folder) {
        FakeFfmpeg fake;
        fake.with_ffprobe = false;
        return fake.write(m_scratch.make_folder(folder));
    }
    // The normal write puts ffprobe in place, then the ffmpeg script is overwritten with one that
    // prints an acceptable version line but exits with 1. It is refused for its exit code, with a
    // sentence that differs from the one for a lacking ffprobe, so tests can tell which candidate
    // was reported.
    fs::path exiting_with_error(const std::string& folder) {
        FakeFfmpeg fake;
        fake.version_output = "";
        const fs::path ffmpeg = fake.write(m_scratch.make_folder(folder));
        write_script(ffmpeg, "echo 'ffmpeg version 6' \nexit 1\n");
        return ffmpeg;
    }
    void write_settings(const std::string& text) {
        write_file(m_app.app_data_dir / "workspace-settings" / "settings.json", text);
    }
    static std::string setting_for(const fs::path& ffmpeg) {
        return json{{"version", 1}, {"export", {{"customFfmpegPath", ffmpeg.string()}}}}.dump(2);
    }

    AppEnvironment m_app;
    // A search path with no FFmpeg at all unless a test sets one.
    ScopedEnv m_path{"PATH", "/nonexistent-velic-folder"};
    // nullopt unsets the variable, so a value from the developer's own shell cannot decide a test.
    // A ScopedEnv inside a test body is destroyed before the fixture and so restores this unset
    // state, not the shell's value.
    ScopedEnv m_env{"MORVANE_FFMPEG", std::nullopt};
};

void expect_status(const VideoExportStatus& status, VideoExportState state, const std::string& message,
                   std::optional<fs::path> path) {
    // Comparing names instead of enum values makes a failed expectation print readable states.
    EXPECT_EQ(state_name(status.status), state_name(state));
    EXPECT_EQ(status.message, message);
    // An absent path and an empty path are different answers here: std::nullopt does not equal
    // fs::path().
    EXPECT_EQ(status.ffmpeg_path, path);
}

TEST_F(FfmpegVideoExportStatusTest, NothingAnywhereIsNotConfigured) {
    // Four kinds of dead ends in one value: a folder that does not exist, a folder without FFmpeg,
    // and two empty entries from the trailing "::". None may turn into a failure; the state stays
    // not_configured.
    ScopedEnv path("PATH", "/usr/local/nonexistent:" + m_scratch.make_folder("empty").string() + "::");
    const VideoExportStatus status = video_export_status(m_app);
    expect_status(status, VideoExportState::not_configured, "Configure FFmpeg in Settings → Export to render video.",
                  std::nullopt);
    // Without a path the key is still present, with null as its value.
    EXPECT_EQ(to_json(status), (json{{"status", "not_configured"},
                                     {"message", "Configure FFmpeg in Settings → Export to render video."},
                                     {"ffmpegPath", nullptr}}));
}

TEST_F(FfmpegVideoExportStatusTest, TheSourcesDecideInOrderOfPrecedence) {
    // All three fakes work and differ only in their folder, so the reported path shows which
    // source won.
    const fs::path chosen = working("chosen");
    const fs::path from_env = working("from-env");
    const fs::path on_path = working("on-path");
    ScopedEnv path("PATH", on_path.parent_path().string());

    write_settings(setting_for(chosen));
    {
        // Settings, variable and PATH all offer a working FFmpeg at this point. Removing the
        // settings file below leaves the variable in charge, and closing the scope leaves PATH.
        ScopedEnv env("MORVANE_FFMPEG", from_env.string());
        expect_status(video_export_status(m_app), VideoExportState::available,
                      "FFmpeg is ready for rendered video export.", chosen);
        fs::remove(m_app.app_data_dir / "workspace-settings" / "settings.json");
        expect_status(video_export_status(m_app), VideoExportState::available,
                      "FFmpeg is ready for rendered video export.", from_env);
    }
    expect_status(video_export_status(m_app), VideoExportState::available, "FFmpeg is ready for rendered video export.",
                  on_path);
}

TEST_F(FfmpegVideoExportStatusTest, AConfiguredSourceThatFailsDecidesAlone) {
    // A working FFmpeg stays on PATH throughout. Any fall-through from a failing source would show
    // up as "available" with this path.
    const fs::path on_path = working("on-path");
    ScopedEnv path("PATH", on_path.parent_path().string());
    const fs::path broken = without_ffprobe("broken");

    write_settings(setting_for(broken));
    {
        ScopedEnv env("MORVANE_FFMPEG", on_path.string());
        expect_status(video_export_status(m_app), VideoExportState::unavailable, incomplete, broken);
    }
    // With the settings gone, the variable becomes the deciding source for the remaining scopes.
    fs::remove(m_app.app_data_dir / "workspace-settings" / "settings.json");
    {
        ScopedEnv env("MORVANE_FFMPEG", broken.string());
        expect_status(video_export_status(m_app), VideoExportState::unavailable, incomplete, broken);
    }
    {
        // An empty value counts as set: it names no file.
        ScopedEnv env("MORVANE_FFMPEG", "");
        const VideoExportStatus status = video_export_status(m_app);
        expect_status(status, VideoExportState::unavailable, missing, fs::path());
        // The empty path is written as an empty string, unlike the null used when there is no
        // path.
        EXPECT_EQ(to_json(status)["ffmpegPath"], "");
    }
    {
        // Taken exactly as set: blanks around it are part of the path.
        ScopedEnv env("MORVANE_FFMPEG", " " + on_path.string());
        expect_status(video_export_status(m_app), VideoExportState::unavailable, missing,
                      fs::path(" " + on_path.string()));
    }
}

TEST_F(FfmpegVideoExportStatusTest, SettingsWithoutAUsableChoiceFallThrough) {
    const fs::path from_env = working("from-env");
    ScopedEnv env("MORVANE_FFMPEG", from_env.string());
    const std::vector<std::string> settings = {
        R"({"export": {"customFfmpegPath": "   "}})",
        R"({"export": {"customFfmpegPath": "\t\u3000\n"}})",
        R"({"export": {"customFfmpegPath": null}})",
        R"({"export": {"customFfmpegPath": 42}})",
        R"({"export": {"customFfmpegPath": ["/usr/bin/ffmpeg"]}})",
        R"({"export": "/usr/bin/ffmpeg"})",
        R"({"customFfmpegPath": "/usr/bin/ffmpeg"})",
        R"({})",
        R"([{"export": {"customFfmpegPath": "/usr/bin/ffmpeg"}}])",
        R"(12)",
        R"("text")",
    };
    for (const std::string& text : settings) {
        SCOPED_TRACE(text);
        // write_file truncates, so each text fully replaces the one before it.
        write_settings(text);
        expect_status(video_export_status(m_app), VideoExportState::available,
                      "FFmpeg is ready for rendered video export.", from_env);
    }
}

TEST_F(FfmpegVideoExportStatusTest, TheChoiceIsTrimmed) {
    const fs::path chosen = working("chosen");
    // dump escapes the tab and newline, and parsing gives them back as real characters around the
    // path. The expected path has none of them, whereas a value in MORVANE_FFMPEG keeps its
    // blanks.
    write_settings(json{{"export", {{"customFfmpegPath", "  \t" + chosen.string() + " \n"}}}}.dump());
    expect_status(video_export_status(m_app), VideoExportState::available, "FFmpeg is ready for rendered video export.",
                  chosen);
}

TEST_F(FfmpegVideoExportStatusTest, UnreadablePreferencesAreUnavailableWithoutAPath) {
    const fs::path on_path = working("on-path");
    // PATH offers a working FFmpeg, so these expectations also show that a preferences failure
    // ends the search instead of moving on to the next source.
    ScopedEnv path("PATH", on_path.parent_path().string());
    const std::string reopen = "Could not read FFmpeg preferences. Reopen Settings and try again.";
    const std::string choose_again = "Could not read FFmpeg preferences. Choose FFmpeg again in Settings → Export.";

    write_settings("{\"export\": {\"customFfmpegPath\": ");
    expect_status(video_export_status(m_app), VideoExportState::unavailable, choose_again, std::nullopt);
    // The byte 0xFF cannot occur in UTF-8, so this text is refused as a whole although its JSON
    // structure is complete.
    write_settings("{\"export\": {\"customFfmpegPath\": \"\xFF\"}}");
    expect_status(video_export_status(m_app), VideoExportState::unavailable, choose_again, std::nullopt);

    // The file has to go first, because create_directories cannot make a folder where a file
    // stands. A folder under the settings name exists but cannot be read as text, which gives the
    // "reopen" sentence instead of "choose again".
    fs::remove(m_app.app_data_dir / "workspace-settings" / "settings.json");
    fs::create_directories(m_app.app_data_dir / "workspace-settings" / "settings.json");
    expect_status(video_export_status(m_app), VideoExportState::unavailable, reopen, std::nullopt);

    // No app data folder is set on this environment, and that is reported as a read failure, not
    // as an absent settings file.
    AppEnvironment no_folder;
    expect_status(video_export_status(no_folder), VideoExportState::unavailable, reopen, std::nullopt);
}

TEST_F(FfmpegVideoExportStatusTest, TheSearchPathTriesEveryCandidateAndKeepsTheLastFailure) {
    const fs::path first_broken = without_ffprobe("a");
    const fs::path second_broken = exiting_with_error("b");
    const fs::path good = working("c");
    {
        ScopedEnv path("PATH", first_broken.parent_path().string() + ":" + good.parent_path().string());
        expect_status(video_export_status(m_app), VideoExportState::available,
                      "FFmpeg is ready for rendered video export.", good);
    }
    {
        // The two candidates fail with different sentences. Running them in both orders shows that
        // the sentence and path come from the last one tried, not from the first or the more
        // serious.
        ScopedEnv path("PATH", first_broken.parent_path().string() + ":" + second_broken.parent_path().string());
        expect_status(video_export_status(m_app), VideoExportState::unavailable, not_verified, second_broken);
    }
    {
        ScopedEnv path("PATH", second_broken.parent_path().string() + ":" + first_broken.parent_path().string());
        expect_status(video_export_status(m_app), VideoExportState::unavailable, incomplete, first_broken);
    }
}

TEST_F(FfmpegVideoExportStatusTest, RelativeSearchPathEntriesAreNeverSearched) {
    const fs::path good = working("here/bin");
    const fs::path previous = fs::current_path();
    // The working folder becomes "here", so the entries "bin" and "./bin" would both reach the
    // working fake if relative entries were resolved.
    fs::current_path(good.parent_path().parent_path());
    {
        ScopedEnv path("PATH", ".:bin::./bin");
        expect_status(video_export_status(m_app), VideoExportState::not_configured,
                      "Configure FFmpeg in Settings → Export to render video.", std::nullopt);
    }
    // The working folder belongs to the whole process and lies inside the scratch folder, which is
    // deleted after the test, so later tests need the old one back.
    fs::current_path(previous);
}

TEST_F(FfmpegVideoExportStatusTest, CandidatesFollowTheEntryOrderIncludingRepeats) {
    const fs::path a = working("a");
    const fs::path b = working("b");
    m_scratch.make_folder("no-ffmpeg");
    // A folder that is itself called "ffmpeg" must not be taken for a candidate.
    fs::create_directories(m_scratch.path() / "folder-named" / "ffmpeg");
    const std::string search = b.parent_path().string() + ":" + (m_scratch.path() / "no-ffmpeg").string() +
                               "::" + a.parent_path().string() + ":relative:" + b.parent_path().string() + ":" +
                               (m_scratch.path() / "folder-named").string();
    // The entries in turn: b is kept, no-ffmpeg holds nothing, the empty one is skipped, a is
    // kept, "relative" is skipped, b is kept again, and folder-named holds only a folder. That
    // leaves b, a, b, with the repeat not removed.
    EXPECT_EQ(ffmpeg_candidates_on_path(search), (std::vector<fs::path>{b, a, b}));
    EXPECT_TRUE(ffmpeg_candidates_on_path("").empty());
}

TEST_F(FfmpegVideoExportStatusTest, ADeletedChoiceIsReportedWithItsOldPath) {
    const fs::path chosen = working("chosen");
    write_settings(setting_for(chosen));
    expect_status(video_export_status(m_app), VideoExportState::available, "FFmpeg is ready for rendered video export.",
                  chosen);
    // Only ffmpeg is deleted; its ffprobe remains. The second call has to look at the disk again,
    // since the earlier success no longer holds, and it still names the chosen path so the user
    // can see what went missing.
    fs::remove(chosen);
    expect_status(video_export_status(m_app), VideoExportState::unavailable, missing, chosen);
}

TEST_F(FfmpegVideoExportStatusTest, ResolveForExportAnswersThePathOrTheMessage) {
    const fs::path good = working("good");
    {
        ScopedEnv env("MORVANE_FFMPEG", good.string());
        const Result<fs::path> resolved = resolve_ffmpeg_for_export(m_app);
        // Stops the test on failure, so value() is not read from a result that holds an error.
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        EXPECT_EQ(resolved.value(), good);
    }
    // The variable is unset again once the scope above closes, so no source is left.
    const Result<fs::path> none = resolve_ffmpeg_for_export(m_app);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "Configure FFmpeg in Settings → Export to render video.");

    ScopedEnv env("MORVANE_FFMPEG", without_ffprobe("broken").string());
    const Result<fs::path> broken = resolve_ffmpeg_for_export(m_app);
    ASSERT_FALSE(broken.ok());
    // The error is the same sentence the status would show, without the state or path.
    EXPECT_EQ(broken.error(), incomplete);
}

TEST(FfmpegVideoExportStatusJson, ShowsAPathThatIsNotUtf8WithReplacementCharacters) {
    // The hex escape ends before "m", which is not a hex digit, so a single 0xFF byte sits between
    // "ff" and "mpeg". A file name may hold such a byte, but JSON text may not.
    const VideoExportStatus status{VideoExportState::unavailable, "x", fs::path("/opt/ff\xFFmpeg/ffmpeg")};
    const json out = to_json(status);
    EXPECT_EQ(out["ffmpegPath"], "/opt/ff\uFFFDmpeg/ffmpeg");
    EXPECT_EQ(out["status"], "unavailable");
    // Serializing a string with invalid UTF-8 throws by default, so the replacement has to happen
    // before this point.
    EXPECT_NO_THROW((void)out.dump());
    EXPECT_EQ(to_json(ffmpeg_ready_status("/usr/bin/ffmpeg")),
              (json{{"status", "available"},
                    {"message", "FFmpeg is ready for rendered video export."},
                    {"ffmpegPath", "/usr/bin/ffmpeg"}}));
}

}  // namespace
TEST(FfmpegVideoExportStatusJson, TheReplyKeepsStatusMessageAndPathInThatOrder) {
    const CommandReply ready = video_export_status_reply(to_json(ffmpeg_ready_status("/usr/bin/ffmpeg")));
    ASSERT_TRUE(ready.ok);
    // The serialized text is compared, which fixes the key order as well as the values;
    // alphabetical order would put ffmpegPath first.
    EXPECT_EQ(ready.value_text,
              R"({"status":"available","message":"FFmpeg is ready for rendered video export.","ffmpegPath":"/usr/bin/ffmpeg"})");
    const CommandReply none = video_export_status_reply(
        to_json(VideoExportStatus{VideoExportState::not_configured, "Configure.", std::nullopt}));
    EXPECT_EQ(none.value_text, R"({"status":"not_configured","message":"Configure.","ffmpegPath":null})");

    const CommandReply cancelled = video_export_status_reply(json(nullptr));  // a cancelled choice
    EXPECT_TRUE(cancelled.ok);
    // A null value succeeds but carries no text, unlike the status replies above.
    EXPECT_FALSE(cancelled.value_text.has_value());
    EXPECT_TRUE(cancelled.value.is_null());
    // A failed Result turns into a refused reply with its sentence unchanged.
    const CommandReply refused = video_export_status_reply(Result<json>(fail("FFmpeg is already being checked.")));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "FFmpeg is already being checked.");
}

}  // namespace velic
