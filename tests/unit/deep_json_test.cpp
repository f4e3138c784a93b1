// JSON from outside nested to any depth: read with the kit's limit, answered with the
// sentence for an unreadable value of its kind, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "lib.h"
#include "portable_export.h"

namespace velic {
namespace {

// Three levels give [[[]]]. The text is well-formed at every size, so depth alone can make it
// fail.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// 128 is the last depth accepted and 129 the first refused. 500000 is deep enough to exhaust an
// ordinary stack if reading took a call for each level.
constexpr std::size_t depths[] = {64, 128, 129, 500000};

TEST(DeepJson, TheKitReadsUpTo128LevelsAndStopsBeyond) {
    for (std::size_t levels : depths) {
        const JsonParse parse = parse_json_limited(nested_arrays(levels));
        EXPECT_EQ(parse.ok(), levels <= json_depth_limit) << levels;
        if (!parse.ok()) {
            EXPECT_EQ(parse.error->kind, JsonParseError::Kind::too_deep);
            EXPECT_EQ(parse.error->reason, "nested more than 128 levels deep");
            // The path is equally long for 129 and 500000 levels: reading stops at the limit,
            // however much text follows.
            EXPECT_EQ(parse.error->path.size(), json_depth_limit - 1);
        }
        // The same limit seen through the shorter call, which reports failure as a discarded value
        // instead of an error.
        EXPECT_EQ(parse_json_or_discarded(nested_arrays(levels)).is_discarded(), levels > json_depth_limit);
    }
    // The comparison is strict: 128 levels are deeper than 127 but not deeper than 128.
    EXPECT_FALSE(json_deeper_than(parse_json_or_discarded(nested_arrays(128)), 128));
    EXPECT_TRUE(json_deeper_than(parse_json_or_discarded(nested_arrays(128)), 127));
}

TEST(DeepJson, RepeatedNamesAreNotedWhereTheyOccurAndTheLastValueKept) {
    const JsonParse parse = parse_json_limited(R"({"a":1,"b":{"c/d":[{"x":1,"x":2}]},"a":3})");
    ASSERT_TRUE(parse.ok());
    ASSERT_EQ(parse.duplicates.size(), 2u);
    // A slash inside a name is written ~1 in a pointer, so the name c/d becomes c~1d, and 0 is the
    // index in the array. This entry comes first because the second x is read before the second a;
    // the empty pointer below means the outermost object.
    EXPECT_EQ(parse.duplicates[0].object_pointer, "/b/c~1d/0");
    EXPECT_EQ(parse.duplicates[0].key, "x");
    EXPECT_EQ(parse.duplicates[1].object_pointer, "");
    EXPECT_EQ(parse.duplicates[1].key, "a");
    EXPECT_EQ(parse.value["a"], 3);

    // The escape is half of a surrogate pair without its partner, which is a syntax error.
    const JsonParse broken = parse_json_limited(R"({"id":4,"args":{"x":"\ud800"}})");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error->kind, JsonParseError::Kind::syntax);
    EXPECT_EQ(broken.value["id"], 4);  // what was read before the fault
}

// Gives each test its own temporary folder, so one test's manifest or settings file is not seen by
// another.
class DeepFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_root = std::filesystem::temp_directory_path() /
                 ("velic-deep-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::filesystem::path m_root;
};

TEST_F(DeepFiles, APackageManifestNestedTooDeepIsMalformed) {
    // Reading fails at every depth, because an array is no package. The sentence tells where: up
    // to 128 levels the text is parsed and then refused for its format, beyond that it is not
    // parsed at all.
    for (std::size_t levels : depths) {
        std::ofstream(m_root / package_manifest_file_name, std::ios::trunc) << nested_arrays(levels);
        const auto read = read_zizi_package(m_root.string());
        ASSERT_FALSE(read.ok()) << levels;
        EXPECT_EQ(read.error(), levels > json_depth_limit ? "Malformed Velic Zizi package JSON."
                                                           : "Unsupported Velic Zizi package format/version.")
            << levels;
    }
}

TEST_F(DeepFiles, FfmpegSettingsNestedTooDeepAreUnreadable) {
    // Runs everything at once, so the reply is set, and the captured local still alive, when
    // invoke_handler returns.
    class InlineRuntime final : public CommandRuntime {
    public:
        void spawn(std::function<void()> task) override { task(); }
        void spawn_blocking(std::function<void()> work) override { work(); }
        Status post_to_main(std::function<void()> task) override {
            task();
            return success();
        }
    } runtime;
    // The settings file is looked for below app_data_dir, so the test makes that folder before
    // writing to it.
    std::filesystem::create_directories(m_root / "workspace-settings");
    AppEnvironment app;
    app.app_data_dir = m_root;
    for (std::size_t levels : depths) {
        std::ofstream(m_root / "workspace-settings" / "settings.json", std::ios::trunc)
            << R"({"export":)" << nested_arrays(levels) << "}";
        std::optional<CommandReply> reply;
        Call call;
        call.name = "get_video_export_status";
        call.window = {"main", true, nullptr};
        call.respond = [&reply](CommandReply answer) { reply = std::move(answer); };
        ASSERT_TRUE(invoke_handler(std::move(call), app, runtime));
        ASSERT_TRUE(reply.has_value()) << levels;
        // The answer may come as text, as a value or as an error; joining them lets one search
        // cover all three.
        const std::string text = reply->value_text ? *reply->value_text : reply->value.dump() + reply->error;
        // The object around the arrays adds a level: 64 becomes 65 and is readable, but 128
        // becomes 129 and is refused.
        EXPECT_EQ(text.find("Choose FFmpeg again in Settings") != std::string::npos, levels + 1 > json_depth_limit)
            << levels << ": " << text;
    }
}

}  // namespace
}  // namespace velic
