/*
 * Tests how commands are looked up, given their arguments, run and answered, then the caption
 * theme command and the application's setup. A call goes through dispatch to a fake runtime that
 * records or holds its tasks, and the reply is caught in an Outcome. The caption tests replace the
 * window system with a fake that notes which attributes were set. That fake is installed through
 * set_caption_backend, which outlasts a test, so each test that installs one must clear it again
 * before the fake goes out of scope.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "caption_theme.h"
#include "lib.h"

namespace velic {
namespace {

// Runs tasks where the dispatcher puts them, recording which run time each went to.
class RecordingRuntime final : public CommandRuntime {
public:
    std::vector<std::string> log;
    // Tasks for the main thread wait here, so a test can look at the state before and after they
    // run.
    std::deque<std::function<void()>> main_tasks;
    bool refuse_posts = false;

    void spawn(std::function<void()> task) override {
        log.push_back("async");
        task();
    }
    void spawn_blocking(std::function<void()> work) override {
        log.push_back("blocking");
        work();
    }
    Status post_to_main(std::function<void()> task) override {
        // Returns before queueing, so the task is dropped together with all it captured.
        if (refuse_posts) return fail("the main loop has ended");
        main_tasks.push_back(std::move(task));
        return success();
    }
    void run_main_tasks() {
        while (!main_tasks.empty()) {
            // Taken off the queue before it runs, so a task may post another one; the loop then
            // runs that too.
            auto task = std::move(main_tasks.front());
            main_tasks.pop_front();
            task();
        }
    }
};

// The reply stays empty until respond is called, which tells a call without an answer from one
// answered with null.
struct Outcome {
    bool handled = false;
    std::optional<CommandReply> reply;
};

// The reply is written into a local by reference, which works because spawn and spawn_blocking run
// their tasks at once. A task posted to the main queue runs after this function has returned and
// must not answer the call.
Outcome call(const std::vector<CommandEntry>& table, RecordingRuntime& runtime, std::string name, json args,
             CallingWindow window = {"main", true, nullptr}) {
    // Static, so it still exists when main tasks queued by a call run later.
    static const AppEnvironment app{};
    Outcome outcome;
    Call each;
    each.name = std::move(name);
    each.args = std::move(args);
    each.window = window;
    each.respond = [&outcome](CommandReply reply) { outcome.reply = std::move(reply); };
    outcome.handled = dispatch(table, std::move(each), app, runtime);
    return outcome;
}

// Has one command for each mode. The text after the mode is the sentence given when a body ends
// abnormally. The argument readers stand in the order of the body's parameters after the context.
std::vector<CommandEntry> sample_table() {
    std::vector<CommandEntry> table;
    table.push_back(make_command(
        "cancel_portable_zizi", CommandMode::quick, "x",
        [](const CommandContext&, std::string job_id) { return json{{"cancelled", job_id}}; },
        key_arg<std::string>("jobId", read_string)));
    // The body can end in three ways: an empty path returns its own sentence, loud throws, and
    // anything else returns a value.
    table.push_back(make_command(
        "export_playlist_video", CommandMode::blocking, "Playlist video export failed unexpectedly.",
        [](const CommandContext&, std::string path, bool loud) -> Result<json> {
            if (path.empty()) return fail("Choose where to save the video.");
            if (loud) throw std::runtime_error("boom");
            return json{{"outputPath", path}};
        },
        key_arg<std::string>("outputPath", read_string), key_arg<bool>("loud", read_bool)));
    // The body returns a bare Status, so a success has no value and the reply is null.
    table.push_back(make_command(
        "reveal_highlight_video", CommandMode::async, "Could not reveal the video.",
        [](const CommandContext&, std::string) -> Status { return success(); }, key_arg<std::string>("path", read_string)));
    return table;
}

TEST(Dispatcher, NamesMatchExactlyOrTheShellAnswersNotFound) {
    RecordingRuntime runtime;
    const auto table = sample_table();
    // Different case, a trailing space, a mere beginning of a name and no name at all: none may
    // find the command, and none gets a reply from dispatch itself.
    for (const char* name : {"Cancel_Portable_Zizi", "cancel_portable_zizi ", "cancel", ""}) {
        const Outcome outcome = call(table, runtime, name, json::object());
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_FALSE(outcome.reply.has_value());
    }
    EXPECT_EQ(command_not_found_sentence("Create_Game_Folder"), "Command Create_Game_Folder not found");
}

TEST(Dispatcher, ArgumentErrorsAreOneSentenceAndNothingRuns) {
    RecordingRuntime runtime;
    const auto table = sample_table();
    struct Case {
        const char* command;
        json args;
        std::string error;
    };
    // A null value counts as present but of the wrong type, so its sentence differs from that for
    // a missing key. The case with an array as outputPath lacks loud as well, yet only outputPath
    // is reported.
    const Case cases[] = {
        {"cancel_portable_zizi", json::object(),
         "invalid args `jobId` for command `cancel_portable_zizi`: command cancel_portable_zizi missing required key jobId"},
        {"cancel_portable_zizi", json{{"jobId", 7}},
         "invalid args `jobId` for command `cancel_portable_zizi`: invalid type: integer `7`, expected a string"},
        {"cancel_portable_zizi", json{{"jobId", nullptr}},
         "invalid args `jobId` for command `cancel_portable_zizi`: invalid type: null, expected a string"},
        {"export_playlist_video", json{{"outputPath", "/v.mp4"}, {"loud", "no"}},
         "invalid args `loud` for command `export_playlist_video`: invalid type: string \"no\", expected a boolean"},
        // The first argument that cannot be read ends the call.
        {"export_playlist_video", json{{"outputPath", json::array()}},
         "invalid args `outputPath` for command `export_playlist_video`: invalid type: sequence, expected a string"},
        {"reveal_highlight_video", json{{"path", json::object()}},
         "invalid args `path` for command `reveal_highlight_video`: invalid type: map, expected a string"},
    };
    for (const Case& each : cases) {
        // Cleared for each case, so the count below covers this call alone.
        runtime.log.clear();
        const Outcome outcome = call(table, runtime, each.command, each.args);
        ASSERT_TRUE(outcome.handled);
        ASSERT_TRUE(outcome.reply.has_value());
        EXPECT_FALSE(outcome.reply->ok);
        EXPECT_EQ(outcome.reply->error, each.error);
        // An asynchronous command reads its arguments on its task, and never reaches the pool.
        EXPECT_EQ(std::count(runtime.log.begin(), runtime.log.end(), "blocking"), 0);
    }
}

TEST(Dispatcher, QuickCommandsAnswerAtOnceAndAsynchronousOnesOnTheirRunTime) {
    RecordingRuntime runtime;
    const auto table = sample_table();
    Outcome quick = call(table, runtime, "cancel_portable_zizi", json{{"jobId", "a"}});
    // A quick command runs inside dispatch and is handed to neither run time.
    EXPECT_TRUE(runtime.log.empty());
    EXPECT_EQ(quick.reply->value, (json{{"cancelled", "a"}}));

    Outcome blocking = call(table, runtime, "export_playlist_video", json{{"outputPath", "/v.mp4"}, {"loud", false}});
    // Two steps: a task first reads the arguments, then the body moves to the blocking pool. Bad
    // arguments are thus refused before a pool thread is taken.
    EXPECT_EQ(runtime.log, (std::vector<std::string>{"async", "blocking"}));
    EXPECT_EQ(blocking.reply->value.dump(), R"({"outputPath":"/v.mp4"})");

    // Without this the two entries of the previous call would still be in the log.
    runtime.log.clear();
    Outcome task = call(table, runtime, "reveal_highlight_video", json{{"path", "/v.mp4"}});
    EXPECT_EQ(runtime.log, (std::vector<std::string>{"async"}));
    EXPECT_TRUE(task.reply->ok);
    EXPECT_TRUE(task.reply->value.is_null());
}

#ifdef VELIC_TEST_HOOKS
// Holds the tasks the dispatcher spawns until the test runs them, so a call can be seen in flight.
class DeferringRuntime final : public CommandRuntime {
public:
    // Spawned tasks and blocking work share one queue and run in the order they came.
    std::deque<std::function<void()>> tasks;
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void spawn_blocking(std::function<void()> work) override { tasks.push_back(std::move(work)); }
    Status post_to_main(std::function<void()> task) override {
        task();
        return success();
    }
    void run() {
        // Runs until the queue is empty, not just once through: a blocking command's first task
        // queues its body, and both are done in the same run.
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
};

// The count of open calls must rise at dispatch and fall exactly once, whether a call is answered,
// refused, answered twice or dropped.
TEST(Dispatcher, TestBuildsCountTheCallsNotYetAnswered) {
    // Declared before the table, whose command keeps a reference to it, so it is destroyed later.
    Responder held;
    auto table = sample_table();
    // The body moves its responder out to the test and returns ReplyLater, so its return does not
    // answer the call.
    table.push_back(make_command(
        "choose_later", CommandMode::blocking, "x",
        [&held](const CommandContext&, Responder respond) {
            held = std::move(respond);
            return ReplyLater{};
        },
        responder_arg()));
    DeferringRuntime runtime;
    // Each call's answer lands in an outcome that outlives the deferred tasks.
    std::deque<Outcome> outcomes;
    const auto send = [&](std::string name, json args) -> Outcome& {
        static const AppEnvironment app{};
        // Adding at the end of a deque leaves existing elements where they are, so the returned
        // references and the one captured by respond stay valid. A vector could move its elements
        // as it grows.
        Outcome& outcome = outcomes.emplace_back();
        Call each;
        each.name = std::move(name);
        each.args = std::move(args);
        each.window = {"main", true, nullptr};
        each.respond = [&outcome](CommandReply reply) { outcome.reply = std::move(reply); };
        outcome.handled = dispatch(table, std::move(each), app, runtime);
        return outcome;
    };
    // The counter is shared by the whole program, so the test measures the change from here, not
    // the total.
    const std::int64_t before = test_hooks::open_calls();
    const auto open = [&] { return test_hooks::open_calls() - before; };

    // A quick command is answered before dispatch returns and never counts.
    Outcome& quick = send("cancel_portable_zizi", json{{"jobId", "a"}});
    EXPECT_TRUE(quick.reply.has_value());
    EXPECT_EQ(open(), 0);

    // An asynchronous call counts from its dispatch to its answer, a refused argument included.
    Outcome& plain = send("export_playlist_video", json{{"outputPath", "/v.mp4"}, {"loud", false}});
    // Its argument is wrong, but nobody has read it yet: that happens in the spawned task, so the
    // call counts as open until run.
    Outcome& refused = send("export_playlist_video", json{{"outputPath", 3}});
    EXPECT_EQ(open(), 2);
    runtime.run();
    EXPECT_TRUE(plain.reply->ok);
    EXPECT_FALSE(refused.reply->ok);
    EXPECT_EQ(open(), 0);

    // A body that answers later counts until it answers, once however often it answers.
    Outcome& later = send("choose_later", json::object());
    // Runs the body, which only puts the responder into held; the call stays open with no reply.
    runtime.run();
    EXPECT_FALSE(later.reply.has_value());
    EXPECT_EQ(open(), 1);
    // The first answer brings the count from 1 to 0. If the second were counted too, it would end
    // at -1.
    held(CommandReply::success(json("/chosen")));
    held(CommandReply::success(json("/again")));
    EXPECT_EQ(open(), 0);

    // A responder dropped without an answer no longer counts.
    send("choose_later", json::object());
    runtime.run();
    EXPECT_EQ(open(), 1);
    // Destroys the responder without an answer, and that alone must close the call. Otherwise a
    // dropped responder would leave the count too high from then on.
    held = nullptr;
    EXPECT_EQ(open(), 0);
}
#endif

// A returned failure reaches the page word for word. A thrown exception does not: the text "boom"
// is replaced by the sentence registered with the command.
TEST(Dispatcher, ACommandsSentencePassesThroughAndAnAbnormalEndGivesItsFixedSentence) {
    RecordingRuntime runtime;
    const auto table = sample_table();
    Outcome failed = call(table, runtime, "export_playlist_video", json{{"outputPath", ""}, {"loud", false}});
    EXPECT_EQ(failed.reply->error, "Choose where to save the video.");
    Outcome crashed = call(table, runtime, "export_playlist_video", json{{"outputPath", "/v"}, {"loud", true}});
    EXPECT_EQ(crashed.reply->error, "Playlist video export failed unexpectedly.");
}

// The json type keeps object members sorted by name, at each level, so the order they were written
// in is lost. A member that is null stays in the text.
TEST(Dispatcher, RepliesListMembersInAscendingOrder) {
    const json reply{{"zeta", 1}, {"alpha", json{{"b", 1}, {"a", 2}}}, {"mid", nullptr}};
    EXPECT_EQ(reply.dump(), R"({"alpha":{"a":2,"b":1},"mid":null,"zeta":1})");
}

// --- caption theme ------------------------------------------------------------------

class FakeCaption final : public CaptionBackend {
public:
    // Holds the accepted attributes in the order they were set; a refused one does not appear.
    std::vector<std::pair<int, std::uint32_t>> set;
    std::optional<std::string> handle_error;
    // The attributes used are 20, 35 and 36, so the default 0 refuses none.
    int refuse_attribute = 0;
    // Goes up with retain and down with release, so 0 at the end means the two were balanced.
    int retained = 0;

    Result<void*> native_handle(void* window) override {
        if (handle_error) return fail(*handle_error);
        // The window pointer serves as its own handle and is not looked into, so the tests can
        // pass the address of the fake itself.
        return window;
    }
    std::int32_t set_attribute(void*, int attribute, std::uint32_t value) override {
        // Returns before recording. The code has its top bit set, so it is negative as a signed
        // number, which marks a failed HRESULT.
        if (attribute == refuse_attribute) return static_cast<std::int32_t>(0x80070057u);
        set.emplace_back(attribute, value);
        return 0;
    }
    void retain(void*) override { ++retained; }
    void release(void*) override { --retained; }
};

TEST(CaptionTheme, SetsTheThreeAttributesInOrder) {
    FakeCaption backend;
    std::ostringstream errors;
    apply_native_caption_theme(backend, &backend, true, errors);
    // Attribute 20 carries the dark flag, 1 here and 0 for the light theme below. The other two
    // carry colours with red in the lowest byte: 0x00161210 has red 10, green 12 and blue 16,
    // hence #101216 further down.
    EXPECT_EQ(backend.set, (std::vector<std::pair<int, std::uint32_t>>{{20, 1}, {35, 0x00161210}, {36, 0x00F5F5F5}}));
    // Emptied so that the next comparison sees only the light theme's three entries.
    backend.set.clear();
    apply_native_caption_theme(backend, &backend, false, errors);
    EXPECT_EQ(backend.set, (std::vector<std::pair<int, std::uint32_t>>{{20, 0}, {35, 0x00F4F4F4}, {36, 0x00242120}}));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(colour_reference_to_css(0x00161210), "#101216");
    EXPECT_EQ(colour_reference_to_css(0x00242120), "#202124");
}

TEST(CaptionTheme, ARefusedAttributeIsReportedAndTheNextStillSet) {
    FakeCaption backend;
    backend.refuse_attribute = 35;
    std::ostringstream errors;
    apply_native_caption_theme(backend, &backend, true, errors);
    // The code is printed in hexadecimal as an unsigned number, although the backend returns it
    // signed.
    EXPECT_EQ(errors.str(), "Native caption attribute 35 unavailable: HRESULT 0x80070057\n");
    // Attribute 36 comes after the refused 35 and is still set: one refusal does not end the
    // sequence.
    EXPECT_EQ(backend.set, (std::vector<std::pair<int, std::uint32_t>>{{20, 1}, {36, 0x00F5F5F5}}));
}

// Without a handle there is nothing to set attributes on, so the reason is written once, not once
// for each attribute.
TEST(CaptionTheme, NoHandleMeansOneLineAndNothingSet) {
    FakeCaption backend;
    backend.handle_error = "the window draws no caption of its own";
    std::ostringstream errors;
    apply_native_caption_theme(backend, &backend, false, errors);
    EXPECT_EQ(errors.str(), "Native caption handle unavailable: the window draws no caption of its own\n");
    EXPECT_TRUE(backend.set.empty());
}

TEST(CaptionTheme, TheCommandPostsATaskForTheMainWindowOnly) {
    FakeCaption backend;
    set_caption_backend(&backend);
    RecordingRuntime runtime;
    const auto& table = command_table();

    // A window with another label gets a success, but no task is posted and its caption stays as
    // it is.
    Outcome other = call(table, runtime, "set_native_caption_theme", json{{"dark", true}}, {"settings", true, &backend});
    EXPECT_TRUE(other.reply->ok);
    EXPECT_TRUE(runtime.main_tasks.empty());

    // The text "true" is not taken for a boolean; the call ends before anything is posted.
    Outcome wrong = call(table, runtime, "set_native_caption_theme", json{{"dark", "true"}}, {"main", true, &backend});
    EXPECT_EQ(wrong.reply->error,
              "invalid args `dark` for command `set_native_caption_theme`: invalid type: string \"true\", expected a boolean");
    EXPECT_TRUE(runtime.main_tasks.empty());

    // Here the label is right but the caller is marked as not being a window, which is answered
    // with an error instead of being passed over.
    Outcome not_a_window = call(table, runtime, "set_native_caption_theme", json{{"dark", true}}, {"main", false, &backend});
    EXPECT_EQ(not_a_window.reply->error, caption_caller_sentence);

    Outcome first = call(table, runtime, "set_native_caption_theme", json{{"dark", true}}, {"main", true, &backend});
    Outcome second = call(table, runtime, "set_native_caption_theme", json{{"dark", false}}, {"main", true, &backend});
    EXPECT_TRUE(first.reply->ok && second.reply->ok);
    EXPECT_TRUE(first.reply->value.is_null());
    EXPECT_TRUE(backend.set.empty());  // nothing touches the window until the tasks run
    // One hold for each queued task, so the window cannot go away between the post and the run.
    EXPECT_EQ(backend.retained, 2);
    runtime.run_main_tasks();
    // Two tasks with three attributes each make six entries. They run in the order posted, so the
    // light theme, sent second, is what remains.
    ASSERT_EQ(backend.set.size(), 6u);
    EXPECT_EQ(backend.set.back(), (std::pair<int, std::uint32_t>{36, 0x00242120}));  // the last sent wins
    // Each task has given back its hold after running.
    EXPECT_EQ(backend.retained, 0);
    // The fake is a local of this test; left installed, the pointer would outlive it.
    set_caption_backend(nullptr);
}

TEST(CaptionTheme, AFailedPostIsOneLineAndTheReplyIsStillNull) {
    FakeCaption backend;
    set_caption_backend(&backend);
    RecordingRuntime runtime;
    runtime.refuse_posts = true;
    // This line goes to the program's standard error and not to a stream passed in, so it has to
    // be captured there.
    testing::internal::CaptureStderr();
    Outcome outcome = call(command_table(), runtime, "set_native_caption_theme", json{{"dark", true}}, {"main", true, &backend});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Native caption update unavailable: the main loop has ended\n");
    EXPECT_TRUE(outcome.reply->ok);
    // The task that would have released the window did not run, so the failed post must give the
    // hold back itself.
    EXPECT_EQ(backend.retained, 0);
    set_caption_backend(nullptr);
}

// Stands for an application without a window, with an unreadable theme and a working update
// service, until a test sets something else.
class FakeShell final : public ShellApplication {
public:
    std::optional<CallingWindow> window;
    std::optional<bool> theme;
    Status update_service = success();
    std::optional<CallingWindow> main_window() override { return window; }
    std::optional<bool> window_theme_is_dark(const CallingWindow&) override { return theme; }
    Status register_update_service() override { return update_service; }
};

TEST(SetupApp, AppliesTheWindowsThemeLightWhenUnreadable) {
    FakeCaption backend;
    set_caption_backend(&backend);
    FakeShell shell;
    // The theme is still unset here, so the first setup finds it unreadable and must choose light,
    // flag 0; the second, with the theme dark, gives flag 1.
    shell.window = CallingWindow{"main", true, &backend};
    EXPECT_TRUE(setup_app(shell));
    EXPECT_EQ(backend.set.front(), (std::pair<int, std::uint32_t>{20, 0}));
    // Without this, front would still show the entry from the first setup.
    backend.set.clear();
    shell.theme = true;
    EXPECT_TRUE(setup_app(shell));
    EXPECT_EQ(backend.set.front(), (std::pair<int, std::uint32_t>{20, 1}));
    set_caption_backend(nullptr);
}

TEST(SetupApp, WithoutAWindowSkipsTheCaptionAndAFailedUpdateServiceFailsSetup) {
    FakeCaption backend;
    set_caption_backend(&backend);
    // The window is left unset. That only skips the caption, while the refused update service
    // makes the whole setup fail.
    FakeShell shell;
    shell.update_service = fail("bad key");
    const Status result = setup_app(shell);
    EXPECT_TRUE(backend.set.empty());
    ASSERT_FALSE(result);
    // The service's own reason is kept behind a fixed beginning.
    EXPECT_EQ(setup_failure_sentence(result.error()), "Failed to setup app: bad key");
    set_caption_backend(nullptr);
}

}  // namespace
}  // namespace velic
