// The four FFmpeg command bodies with a fake desktop, and the FFmpeg check lock around them.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "export_locks.h"
#include "ffmpeg.h"
#include "ffmpeg_test_support.h"

namespace velic {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr const char* busy = "FFmpeg is already being checked. Please try again shortly.";
constexpr const char* local_only = "Choose a local FFmpeg executable.";

// Plays the desktop from values a test sets beforehand and records what it was asked. An unset
// m_answer is a cancelled dialog, which is why tests that leave it alone get JSON null from a
// choice.
class FakeDesktop : public DesktopServices {
public:
    std::optional<std::string> choose_file(const std::string& title, const std::vector<FileFilter>& filters) override {
        m_titles.push_back(title);
        m_filters = filters;
        // The open signal must come before the wait below: a test waits for it to know that the
        // dialog is up, and only then lets the dialog close. A promise can be set once, so an
        // emplaced m_dialog_open serves a single dialog.
        if (m_dialog_open) m_dialog_open->set_value();
        if (m_dialog_closes) m_dialog_closes->wait();
        if (m_throws) throw std::runtime_error("dialog service failed");
        return m_answer;
    }
    Status open_url(const std::string& url) override {
        m_opened.push_back(url);
        if (m_open_fails) return fail("No browser (os error 2)");
        return success();
    }
    Status reveal_item(const std::filesystem::path&) override { return success(); }

    std::optional<std::string> m_answer;
    bool m_open_fails = false;
    bool m_throws = false;
    std::optional<std::promise<void>> m_dialog_open;
    std::optional<std::shared_future<void>> m_dialog_closes;
    std::vector<std::string> m_titles;
    std::vector<FileFilter> m_filters;
    std::vector<std::string> m_opened;
};

class FfmpegCommands : public FfmpegScratchTest {
protected:
    // The environment points at m_desktop, a member of the same fixture, so the pointer stays
    // valid for the whole test body.
    FfmpegCommands() {
        m_app.app_data_dir = m_scratch.path() / "com.morvane.app";
        m_app.desktop = &m_desktop;
    }
    fs::path working(const std::string& folder) { return FakeFfmpeg{}.write(m_scratch.make_folder(folder)); }

    FakeDesktop m_desktop;
    AppEnvironment m_app;
    // Both variables influence which FFmpeg is resolved, so each test starts from fixed values and
    // overrides them locally where it needs another outcome.
    ScopedEnv m_path{"PATH", "/usr/bin:/bin"};
    ScopedEnv m_env{"MORVANE_FFMPEG", std::nullopt};
};

TEST_F(FfmpegCommands, StatusAnswersTheResolvedStatusAsJson) {
    // With a search path that leads nowhere and no configured program, resolution has nothing to
    // find. This override stays in force below, so the later success can come only from
    // MORVANE_FFMPEG.
    ScopedEnv path("PATH", "/nonexistent-velic-folder");
    const Result<json> none = get_video_export_status_blocking(m_app);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value()["status"], "not_configured");

    const fs::path good = working("good");
    ScopedEnv env("MORVANE_FFMPEG", good.string());
    const Result<json> ready = get_video_export_status_blocking(m_app);
    ASSERT_TRUE(ready.ok());
    EXPECT_EQ(ready.value(), (json{{"status", "available"},
                                   {"message", "FFmpeg is ready for rendered video export."},
                                   {"ffmpegPath", good.string()}}));
}

TEST_F(FfmpegCommands, ChooseAsksForOneExecutableAndAnswersItsReadyStatus) {
    const fs::path chosen = working("chosen");
    // Another FFmpeg would be resolved by the next status check; the choice answers its own.
    ScopedEnv env("MORVANE_FFMPEG", working("other").string());
    m_desktop.m_answer = chosen.string();
    const Result<json> result = choose_ffmpeg_blocking(m_app);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), (json{{"status", "available"},
                                    {"message", "FFmpeg is ready for rendered video export."},
                                    {"ffmpegPath", chosen.string()}}));
    // The recorded list holds exactly one title, which also proves that the dialog was opened
    // once.
    ASSERT_EQ(m_desktop.m_titles, std::vector<std::string>{"Choose FFmpeg"});
    ASSERT_EQ(m_desktop.m_filters.size(), 1u);
    EXPECT_EQ(m_desktop.m_filters[0].name, "Executable");
    EXPECT_TRUE(m_desktop.m_filters[0].executables_only);
    // Nothing is stored.
    EXPECT_FALSE(fs::exists(m_app.app_data_dir));
}

TEST_F(FfmpegCommands, ChooseAnswersNullWhenCancelledAndTheSentenceWhenRefused) {
    // m_answer is still unset here, so this is the cancelled case: a successful result holding
    // null, not an error.
    EXPECT_EQ(choose_ffmpeg_blocking(m_app).value(), json(nullptr));

    FakeFfmpeg without;
    without.with_ffprobe = false;
    m_desktop.m_answer = without.write(m_scratch.make_folder("incomplete")).string();
    const Result<json> refused = choose_ffmpeg_blocking(m_app);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "This FFmpeg copy is incomplete: ffprobe must be beside ffmpeg. Choose the recommended Release "
              "Essentials build in Settings > Export.");

    m_desktop.m_answer = "sftp://server/usr/bin/ffmpeg";
    EXPECT_EQ(choose_ffmpeg_blocking(m_app).error(), local_only);

    // The lock was released on every path.
    EXPECT_EQ(ffmpeg_check_lock().try_lock().first, BreakableLock::TryState::acquired);
}

TEST_F(FfmpegCommands, ChooseAcceptsAFileAddressOfThisComputer) {
    const fs::path chosen = working("with space");
    std::string encoded;
    // Encodes only spaces, which is what this folder name needs: "with space" becomes
    // "with%20space". The answer must come back decoded, equal to the original path.
    for (char c : chosen.string()) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    m_desktop.m_answer = "file://" + encoded;
    const Result<json> result = choose_ffmpeg_blocking(m_app);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()["ffmpegPath"], chosen.string());
}

TEST(FfmpegLocalPathFromChoice, AcceptsOnlyLocalPathsAsUtf8Text) {
    struct Case {
        std::string chosen;
        std::optional<std::string> path;  // nullopt: refused with the local-file sentence
    };
    // A plain path passes unchanged, even when relative or when it contains a colon, as in
    // "/opt/Zizi: tools/ffmpeg". A file address must name this computer and an absolute path, and
    // is checked after decoding: %C3%A9 gives valid UTF-8, while %FF does not and %00 gives a NUL.
    // The last row passes its length, 8, explicitly; without it the string would stop at the NUL
    // and become the acceptable path "/opt/a".
    const std::vector<Case> cases = {
        {"/usr/bin/ffmpeg", "/usr/bin/ffmpeg"},
        {"/opt/Zizi: tools/ffmpeg", "/opt/Zizi: tools/ffmpeg"},
        {"relative/ffmpeg", "relative/ffmpeg"},
        {"file:///usr/bin/ffmpeg", "/usr/bin/ffmpeg"},
        {"FILE:///usr/bin/ffmpeg", "/usr/bin/ffmpeg"},
        {"file://localhost/opt/ff%C3%A9/ffmpeg", "/opt/ff\xC3\xA9/ffmpeg"},
        {"file:/usr/bin/ffmpeg", "/usr/bin/ffmpeg"},
        {"file://server/share/ffmpeg", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative", std::nullopt},
        {"file:///opt/%FF/ffmpeg", std::nullopt},
        {"file:///opt/a%00b/ffmpeg", std::nullopt},
        {"smb://server/share/ffmpeg", std::nullopt},
        {"https://ffmpeg.org/ffmpeg", std::nullopt},
        {"/opt/\xFF/ffmpeg", std::nullopt},
        {std::string("/opt/a\0b", 8), std::nullopt},
    };
    for (const auto& test : cases) {
        // Names the failing input, since all rows share the same assertions.
        SCOPED_TRACE(test.chosen);
        const Result<fs::path> path = local_path_from_choice(test.chosen);
        if (test.path) {
            ASSERT_TRUE(path.ok()) << path.error();
            EXPECT_EQ(path.value().string(), *test.path);
        } else {
            ASSERT_FALSE(path.ok());
            EXPECT_EQ(path.error(), local_only);
        }
    }
}

TEST_F(FfmpegCommands, AnOpenChoiceDialogHoldsTheCheckLock) {
    // Keeps the later status check from finding a program by itself, so "not_configured" at the
    // end shows that the choice was not remembered.
    ScopedEnv path("PATH", "/nonexistent-velic-folder");
    const fs::path chosen = working("chosen");
    m_desktop.m_answer = chosen.string();
    std::promise<void> closes;
    m_desktop.m_dialog_closes = closes.get_future().share();
    // Both the promise and the closing future are in place before the first thread starts, because
    // the fake reads them without any synchronisation of its own.
    m_desktop.m_dialog_open.emplace();
    auto dialog_open = m_desktop.m_dialog_open->get_future();

    auto first_choice = std::async(std::launch::async, [&] { return choose_ffmpeg_blocking(m_app); });
    // Once the dialog reports that it is open, the first choice is known to hold the check lock.
    // Without this wait the second choice could win the lock and enter the dialog itself.
    ASSERT_EQ(dialog_open.wait_for(10s), std::future_status::ready);

    // A second choice fails at once; a status check and an export wait for the dialog.
    const Result<json> second = choose_ffmpeg_blocking(m_app);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), busy);
    // These two run on their own threads because they block on the lock; called directly they
    // would stop this thread before it could close the dialog.
    auto status = std::async(std::launch::async, [&] { return get_video_export_status_blocking(m_app); });
    auto export_path = std::async(std::launch::async, [&] { return resolve_ffmpeg_for_export(m_app); });
    // A timeout is the expected result: the call is still waiting. The export was started right
    // after the status check and shares these 300 ms, so a further 10 ms is enough for it.
    EXPECT_EQ(status.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(export_path.wait_for(10ms), std::future_status::timeout);

    // Has to precede the get calls below, since the three threads can finish only after the dialog
    // closes.
    closes.set_value();
    const Result<json> first = first_choice.get();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value()["ffmpegPath"], chosen.string());
    const Result<json> later = status.get();
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value()["status"], "not_configured");  // the choice itself stores nothing
    EXPECT_FALSE(export_path.get().ok());
}

TEST_F(FfmpegCommands, ChooseFailsAtOnceWhileAStatusCheckRuns) {
    // The test holds the lock itself in place of a running status check, which makes the busy
    // state certain without timing.
    auto guard = ffmpeg_check_lock().lock();
    ASSERT_TRUE(guard);
    m_desktop.m_answer = working("chosen").string();
    const Result<json> result = choose_ffmpeg_blocking(m_app);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), busy);
    // An empty list shows that the lock is tried before the dialog is shown, so the user is not
    // asked for a file that would then be rejected.
    EXPECT_TRUE(m_desktop.m_titles.empty()) << "no dialog opens";
}

TEST_F(FfmpegCommands, OpensTheTwoPagesAndNamesTheirAddressesOnFailure) {
    EXPECT_EQ(open_ffmpeg_download_page_blocking(m_app).value(), json(nullptr));
    EXPECT_EQ(open_ffmpeg_recommended_page_blocking(m_app).value(), json(nullptr));
    EXPECT_EQ(m_desktop.m_opened,
              (std::vector<std::string>{std::string(ffmpeg_download_page), std::string(ffmpeg_recommended_page)}));

    m_desktop.m_open_fails = true;
    // This sentence carries the complete address, unlike the recommended page's sentence below,
    // which drops the fragment.
    EXPECT_EQ(open_ffmpeg_download_page_blocking(m_app).error(),
              "The download page could not be opened. Try again, or visit " + std::string(ffmpeg_download_page) +
                  " in your browser.");
    const std::string recommended(ffmpeg_recommended_page);
    const std::string error = open_ffmpeg_recommended_page_blocking(m_app).error();
    // The expected text keeps what precedes the first '#': an address of the form "page#part" is
    // reported as "page". The fake's own error text appears in neither sentence.
    EXPECT_EQ(error, "Could not open " + recommended.substr(0, recommended.find('#')) + ".");
    EXPECT_EQ(error.find('#'), std::string::npos);
}

TEST(FfmpegCommandSentences, AreFixed) {
    // EXPECT_STREQ compares the characters; a plain equality on these C strings would compare
    // pointers.
    EXPECT_STREQ(get_video_export_status_failure_sentence, "FFmpeg verification could not finish. Try again.");
    EXPECT_STREQ(choose_ffmpeg_failure_sentence, "FFmpeg selection could not finish. Try again.");
    EXPECT_STREQ(open_ffmpeg_download_page_failure_sentence, "The download page could not be opened. Try again.");
    EXPECT_STREQ(open_ffmpeg_recommended_page_failure_sentence, "Could not open recommended build page.");
}

// The check lock is process-wide and stays broken, so these run in a child process of their own.
void use_a_broken_check_lock() {
    // Runs in the child only, so it builds its own desktop and environment instead of using the
    // fixture.
    FakeDesktop desktop;
    desktop.m_answer = "/usr/bin/ffmpeg";
    AppEnvironment app{"/nonexistent-velic-folder", &desktop};
    // Nothing repairs a broken lock, so doing this in the main test process would make later tests
    // that need the check lock fail.
    ffmpeg_check_lock().mark_broken();
    // Each caller reports the broken lock in its own way: the status check asks for a restart, a
    // choice says the same as when busy, and an export asks for configuration. The title list is
    // read last, after the choice has had its chance to open a dialog.
    const bool ok =
        get_video_export_status_blocking(app).error() ==
            "FFmpeg verification is unavailable. Restart Velic Zizi and try again." &&
        choose_ffmpeg_blocking(app).error() == busy &&
        resolve_ffmpeg_for_export(app).error() == "Configure FFmpeg in Settings → Export to render video." &&
        desktop.m_titles.empty();
    // The exit code carries the verdict to the parent process, where 0 means that every comparison
    // held.
    std::exit(ok ? 0 : 1);
}

void end_a_choice_abnormally() {
    FakeDesktop desktop;
    // The exception starts inside the dialog, while the choice holds the check lock, so unwinding
    // destroys the guard and breaks the lock.
    desktop.m_throws = true;
    AppEnvironment app{"/nonexistent-velic-folder", &desktop};
    bool thrown = false;
    try {
        (void)choose_ffmpeg_blocking(app);
    } catch (const std::runtime_error&) {
        // Recorded separately because the exception must also reach the caller: a choice that
        // swallowed it and returned an error would fail this test.
        thrown = true;
    }
    const bool ok = thrown && ffmpeg_check_lock().is_broken() &&
                    get_video_export_status_blocking(app).error() ==
                        "FFmpeg verification is unavailable. Restart Velic Zizi and try again.";
    std::exit(ok ? 0 : 1);
}

TEST(FfmpegCommandsDeathTest, ABrokenCheckLockRefusesEveryUse) {
    // In this style the child runs the test binary afresh and goes only to this death test, so it
    // begins with an unbroken lock and without threads left over from other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(use_a_broken_check_lock(), ::testing::ExitedWithCode(0), "");
}

TEST(FfmpegCommandsDeathTest, AChoiceEndingAbnormallyBreaksTheCheckLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child breaks its own copy of the lock; the one in this process is untouched.
    EXPECT_EXIT(end_a_choice_abnormally(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velic
