// FFmpeg setup against Debian's real FFmpeg, reached through symlinks in private folders,
// with a private PATH and TMPDIR.

#include <gtest/gtest.h>

#include "../unit/ffmpeg_test_support.h"
#include "ffmpeg.h"

namespace velic {
namespace {

using namespace testing_support;

const fs::path system_ffmpeg = "/usr/bin/ffmpeg";
const fs::path system_ffprobe = "/usr/bin/ffprobe";
constexpr const char* ready = "FFmpeg is ready for rendered video export.";

// Each test starts with a search path that finds nothing and without MORVANE_FFMPEG, so FFmpeg is
// found only where the test puts it. Tests then override these with ScopedEnv objects of their
// own.
class RealFfmpeg : public FfmpegScratchTest {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so machines without the tools
        // report a skip and not a failure.
        if (!fs::exists(system_ffmpeg) || !fs::exists(system_ffprobe))
            GTEST_SKIP() << "Debian's ffmpeg is not installed";
        m_app.app_data_dir = m_scratch.path() / "data" / "com.morvane.app";
    }

    // A folder holding "ffmpeg" (and "ffprobe") as symlinks to the system's tools.
    fs::path linked(const std::string& folder, bool with_ffprobe = true) {
        // Returns the link's own path, not its target. All links lead to the same program, so the
        // folder name is what tells a test which source won.
        const fs::path dir = m_scratch.make_folder(folder);
        fs::create_symlink(system_ffmpeg, dir / "ffmpeg");
        if (with_ffprobe) fs::create_symlink(system_ffprobe, dir / "ffprobe");
        return dir / "ffmpeg";
    }
    // Replaces the whole settings file, so a second call in one test overrides the first choice.
    void choose_in_settings(const fs::path& ffmpeg) {
        write_file(m_app.app_data_dir / "workspace-settings" / "settings.json",
                   json{{"version", 1}, {"export", {{"customFfmpegPath", ffmpeg.string()}}}}.dump(2));
    }

    AppEnvironment m_app;
    ScopedEnv m_path{"PATH", "/nonexistent-velic-folder"};
    ScopedEnv m_env{"MORVANE_FFMPEG", std::nullopt};
};

TEST_F(RealFfmpeg, DebiansBuildPassesEveryCheck) {
    const Status verified = verify_ffmpeg(linked("bin"));
    EXPECT_TRUE(verified.ok()) << verified.error();
}

TEST_F(RealFfmpeg, WithoutItsFfprobeTheCopyIsIncomplete) {
    // The real ffprobe on the search path does not count: it must stand beside ffmpeg.
    ScopedEnv path("PATH", "/usr/bin");
    const Status verified = verify_ffmpeg(linked("alone", false));
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(),
              "This FFmpeg copy is incomplete: ffprobe must be beside ffmpeg. Choose the recommended Release "
              "Essentials build in Settings > Export.");
}

// Sets up all three sources at once, then takes them away from the strongest down; each step must
// reveal the next one.
TEST_F(RealFfmpeg, WorkspaceSettingThenEnvironmentThenSearchPath) {
    const fs::path chosen = linked("chosen");
    const fs::path from_env = linked("from-env");
    const fs::path on_path = linked("on-path");
    // "relative" comes first and must not be answered. /usr/bin also holds a working FFmpeg, so
    // getting `on_path` shows that the earlier absolute folder wins.
    ScopedEnv path("PATH", "relative:" + on_path.parent_path().string() + ":/usr/bin");

    auto status_path = [this] {
        const VideoExportStatus status = video_export_status(m_app);
        EXPECT_EQ(status.message, ready);
        return status.ffmpeg_path.value_or("<none>");
    };
    choose_in_settings(chosen);
    {
        ScopedEnv env("MORVANE_FFMPEG", from_env.string());
        EXPECT_EQ(status_path(), chosen);
        // A setting of blanks counts as no choice, which lets the environment variable through.
        choose_in_settings("  ");
        EXPECT_EQ(status_path(), from_env);
    }
    // The inner MORVANE_FFMPEG ended with its block and the setting is still blank, so only the
    // search path is left.
    EXPECT_EQ(status_path(), on_path);
    {
        ScopedEnv no_path("PATH", "/nonexistent-velic-folder");
        const VideoExportStatus none = video_export_status(m_app);
        EXPECT_EQ(to_json(none), (json{{"status", "not_configured"},
                                       {"message", "Configure FFmpeg in Settings → Export to render video."},
                                       {"ffmpegPath", nullptr}}));
    }
    // The checks above ran several times; none may leave its temporary files behind.
    EXPECT_TRUE(verification_leftovers(m_tmp).empty());
}

// The chosen copy lacks ffprobe while the search path offers a complete one. The status must name
// the broken choice rather than fall back silently, so the user learns that the setting is at
// fault.
TEST_F(RealFfmpeg, AFailingChoiceWinsOverAWorkingSearchPath) {
    ScopedEnv path("PATH", linked("on-path").parent_path().string());
    const fs::path broken = linked("broken", false);
    choose_in_settings(broken);
    const VideoExportStatus status = video_export_status(m_app);
    EXPECT_EQ(state_name(status.status), "unavailable");
    EXPECT_EQ(status.ffmpeg_path, broken);
}

// The status shown to the user and the path used by an export come from separate calls; both must
// give the same link, or the settings could promise a tool the export does not use.
TEST_F(RealFfmpeg, TheCommandsAndTheExportsSeeTheSameFfmpeg) {
    const fs::path on_path = linked("on-path");
    ScopedEnv path("PATH", on_path.parent_path().string());

    const Result<json> status = get_video_export_status_blocking(m_app);
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.value(), (json{{"status", "available"}, {"message", ready}, {"ffmpegPath", on_path.string()}}));

    const Result<fs::path> resolved = resolve_ffmpeg_for_export(m_app);
    ASSERT_TRUE(resolved.ok()) << resolved.error();
    EXPECT_EQ(resolved.value(), on_path);
}

// Answers the file dialog with a fixed path and opens nothing, so the choosing command runs
// without a screen.
class ChoosingDesktop : public DesktopServices {
public:
    explicit ChoosingDesktop(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
    std::optional<std::string> choose_file(const std::string&, const std::vector<FileFilter>&) override {
        return m_answer;
    }
    Status open_url(const std::string&) override { return success(); }
    Status reveal_item(const std::filesystem::path&) override { return success(); }
    std::optional<std::string> m_answer;
};

TEST_F(RealFfmpeg, ChoosingTheRealFfmpegAnswersItsReadyStatus) {
    const fs::path chosen = linked("chosen");
    ChoosingDesktop desktop(chosen.string());
    // `m_app` holds only a pointer, so `desktop` must outlive the call below.
    m_app.desktop = &desktop;
    const Result<json> result = choose_ffmpeg_blocking(m_app);
    ASSERT_TRUE(result.ok()) << result.error();
    // Neither the environment nor the search path offers FFmpeg here, so this path can only have
    // come from the dialog's answer.
    EXPECT_EQ(result.value(), (json{{"status", "available"}, {"message", ready}, {"ffmpegPath", chosen.string()}}));
    EXPECT_TRUE(verification_leftovers(m_tmp).empty());
}

}  // namespace
}  // namespace velic
