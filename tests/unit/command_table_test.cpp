// The program's own command table: names, argument forms and where each body runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "lib.h"

namespace velic {
namespace {

// Runs each task on the calling thread before returning, so a command's reply is already in place
// when invoke_handler returns and the tests need neither waiting nor locks.
class InlineRuntime final : public CommandRuntime {
public:
    int blocking_runs = 0;
    void spawn(std::function<void()> task) override { task(); }
    void spawn_blocking(std::function<void()> work) override {
        // Counted before the work runs, so the count shows that a body was sent to the blocking
        // pool even if the body then fails.
        ++blocking_runs;
        work();
    }
    Status post_to_main(std::function<void()> task) override {
        task();
        return success();
    }
};

// Keeps two failures apart: an unknown name leaves handled false, while a known command that fails
// sets handled and gives a reply whose ok is false.
struct Answer {
    bool handled = false;
    std::optional<CommandReply> reply;
};

// The respond callback writes into the local answer by reference. That is sound only because
// InlineRuntime finishes its tasks before invoke_handler returns; a runtime that deferred them
// would write to an object that is gone.
Answer invoke(InlineRuntime& runtime, const std::string& name, json args, const AppEnvironment& app = {}) {
    Answer answer;
    Call call;
    call.name = name;
    call.args = std::move(args);
    call.window = {"main", true, nullptr};
    call.respond = [&answer](CommandReply reply) { answer.reply = std::move(reply); };
    answer.handled = invoke_handler(std::move(call), app, runtime);
    return answer;
}

// Gives each test a real directory of its own, removed with all its contents afterwards.
class FilmFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        const char* home = std::getenv("HOME");
        // The process id and a random number keep test programs running side by side out of each
        // other's folders. Without HOME the folder goes under /root.
        m_root = std::filesystem::path(home ? home : "/root") /
                 ("velic-film-table-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::filesystem::path m_root;
};

// The object form names its three values; the array form gives them by position: library root,
// season, game.
TEST_F(FilmFolder, CreateGameFolderTakesTheObjectAndTheArrayForm) {
    InlineRuntime runtime;
    const auto object_form = invoke(runtime, "create_game_folder",
                                    {{"args", {{"libraryRoot", m_root.string()}, {"seasonName", "2026"},
                                               {"gameName", "Week 1"}}}});
    ASSERT_TRUE(object_form.handled);
    ASSERT_TRUE(object_form.reply && object_form.reply->ok) << object_form.reply->error;
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "2026" / "Week 1"));

    const auto array_form =
        invoke(runtime, "create_game_folder", {{"args", json::array({m_root.string(), "2026", "Week 2"})}});
    ASSERT_TRUE(array_form.reply && array_form.reply->ok) << array_form.reply->error;
    EXPECT_EQ(array_form.reply->value["path"], (m_root / "2026" / "Week 2").string());
    // Still zero after two calls: this command does its work without the blocking pool.
    EXPECT_EQ(runtime.blocking_runs, 0);
}

// The order of members can be checked only on value_text: a json object sorts its names, so
// dumping one would put fileCount before outputPath.
TEST_F(FilmFolder, APackageExportAnswersItsResultWithOutputPathFirst) {
    namespace fs = std::filesystem;
    fs::create_directories(m_root / "film");
    fs::create_directories(m_root / "out");
    std::ofstream(m_root / "film" / "a.mp4") << "video";
    // The media path here is the same as the file's relativePath below, so manifest and copied
    // file agree.
    const json manifest{{"format", "velic-film-package"}, {"formatVersion", 1}, {"media", {{{"path", "media/a.mp4"}}}}};
    const json args{{"target", "velic"},
                    {"sourceRoot", (m_root / "film").string()},
                    {"destinationParent", (m_root / "out").string()},
                    {"folderName", "Pkg"},
                    {"files", {{{"sourcePath", (m_root / "film" / "a.mp4").string()}, {"relativePath", "media/a.mp4"}}}},
                    {"metadataName", "velic-film-package.json"},
                    {"metadataContents", manifest.dump()}};

    class Sink final : public ProgressChannel {
    public:
        void send(const json&) override {}
    };
    InlineRuntime runtime;
    std::optional<CommandReply> reply;
    Call call;
    call.name = "export_portable_zizi";
    call.args = {{"args", args}, {"onProgress", json::object()}};
    call.window = {"main", true, nullptr};
    // Hands out a sink whatever the argument holds, which is why an empty object is enough for
    // onProgress.
    call.channel_for = [](const json&) { return std::make_shared<Sink>(); };
    call.respond = [&reply](CommandReply answer) { reply = std::move(answer); };
    ASSERT_TRUE(invoke_handler(std::move(call), AppEnvironment{}, runtime));
    ASSERT_TRUE(reply && reply->ok) << reply->error;
    ASSERT_TRUE(reply->value_text.has_value());
    // The expected parent is the canonical path, which differs from m_root when a symbolic link
    // lies on the way. The json dump adds the quotes and escapes. The count is 1 for the single
    // entry in files; the metadata file is not counted.
    EXPECT_EQ(*reply->value_text,
              R"({"outputPath":)" + json((fs::canonical(m_root / "out") / "Pkg").string()).dump() + R"(,"fileCount":1})");
}

TEST(CommandTable, NamesMatchExactlyAndArgumentsAreChecked) {
    InlineRuntime runtime;
    EXPECT_FALSE(invoke(runtime, "Create_Game_Folder", json::object()).handled);
    EXPECT_EQ(command_not_found_sentence("Create_Game_Folder"), "Command Create_Game_Folder not found");

    // A known name with a missing argument still counts as handled; the fault is told in the
    // reply.
    const auto missing = invoke(runtime, "create_game_folder", json::object());
    ASSERT_TRUE(missing.handled);
    ASSERT_TRUE(missing.reply && !missing.reply->ok);
    EXPECT_EQ(missing.reply->error,
              "invalid args `args` for command `create_game_folder`: command create_game_folder missing required key "
              "args");
}

TEST(CommandTable, VideoExportStatusRunsOnTheBlockingPool) {
    InlineRuntime runtime;
    const auto answer = invoke(runtime, "get_video_export_status", json::object());
    ASSERT_TRUE(answer.handled);
    ASSERT_TRUE(answer.reply.has_value());
    EXPECT_EQ(runtime.blocking_runs, 1);
    ASSERT_TRUE(answer.reply->ok) << answer.reply->error;
    // Sent as text so that "status" comes first, then "message" and "ffmpegPath".
    ASSERT_TRUE(answer.reply->value_text.has_value());
    EXPECT_TRUE(json::parse(*answer.reply->value_text).contains("status"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(answer.reply->value_text->rfind(R"({"status":)", 0), 0u);
}


TEST(CommandTable, PackageCommandsReadTheirArguments) {
    InlineRuntime runtime;
    const auto cancel = invoke(runtime, "cancel_portable_zizi", json::object());
    ASSERT_TRUE(cancel.handled);
    ASSERT_TRUE(cancel.reply && !cancel.reply->ok);
    EXPECT_EQ(cancel.reply->error,
              "invalid args `jobId` for command `cancel_portable_zizi`: command cancel_portable_zizi missing required "
              "key jobId");

    // Cancelling a job that does not exist succeeds with null, so a cancel that arrives late is no
    // error for the caller.
    const auto unknown_job = invoke(runtime, "cancel_portable_zizi", {{"jobId", "no-such-job"}});
    ASSERT_TRUE(unknown_job.reply && unknown_job.reply->ok);
    EXPECT_TRUE(unknown_job.reply->value.is_null());

    const auto read = invoke(runtime, "read_zizi_package", {{"folder", "/no/such/velic/package"}});
    ASSERT_TRUE(read.handled);
    // The two cancel calls above added nothing, so the single run belongs to this read.
    EXPECT_EQ(runtime.blocking_runs, 1);
    ASSERT_TRUE(read.reply && !read.reply->ok);
    EXPECT_FALSE(read.reply->error.empty());
}

}  // namespace
}  // namespace velic
