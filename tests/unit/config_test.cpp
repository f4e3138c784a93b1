/*
 * Checks the generated application settings, the parsing and ordering of semantic versions, and
 * two ways the built program can fail at start. The settings and version tests call the functions
 * directly; the start-up tests run the binary named by VELIC_BINARY through a shell and judge it
 * by exit code and error output. That binary must therefore be built before they run.
 */
#include "config.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace velic {
namespace {

// The expected values are written out in full, so a change to the product's settings has to be
// made here as well.
TEST(GenerateContext, ProductWindowSecurityAndUpdaterSettings) {
    const AppContext context = generate_context({});
    EXPECT_EQ(context.product.name, "Velic Zizi");
    EXPECT_EQ(context.product.version, "1.0.1-beta.7");
    EXPECT_EQ(context.product.identifier, "com.morvane.app");
    EXPECT_EQ(context.product.package_name, "morvane");
    ASSERT_EQ(context.windows.size(), 1u);
    const WindowConfig& window = context.windows.front();
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Velic Zizi");
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(std::tie(window.width, window.height), std::make_tuple(1280, 800));
    EXPECT_EQ(window.min_width, 900);
    EXPECT_EQ(window.min_height, 640);
    EXPECT_FALSE(window.max_width.has_value());
    EXPECT_TRUE(window.create);
    EXPECT_FALSE(window.zoom_hotkeys_enabled);
    EXPECT_FALSE(window.incognito);
    EXPECT_FALSE(context.security.content_security_policy.has_value());
    EXPECT_EQ(context.security.asset_scope, std::vector<std::string>{"**/*"});
    EXPECT_EQ(context.updater.install_mode, "passive");
    // At four bytes a pixel, 1024 bytes hold 256 pixels.
    EXPECT_EQ(context.default_icon.rgba.size(), 1024u);
}

TEST(SemanticVersion, ParsesTheProductVersion) {
    const auto version = SemanticVersion::parse("1.0.1-beta.7");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->minor, 0u);
    EXPECT_EQ(version->patch, 1u);
    EXPECT_EQ(version->pre_release, (std::vector<std::string>{"beta", "7"}));
    EXPECT_EQ(version->to_string(), "1.0.1-beta.7");
}

// Numeric parts compare as numbers: beta.10 is above beta.7, although "10" sorts before "7" as
// text. Build metadata does not count, so beta.7+build.5 equals beta.7.
TEST(SemanticVersion, PrecedenceAsTheUpdateCheckNeedsIt) {
    const auto v = [](const char* text) { return SemanticVersion::parse(text).value(); };
    const SemanticVersion current = v("1.0.1-beta.7");
    EXPECT_GT(v("1.0.1"), current);
    EXPECT_LT(v("1.0.1-beta.6"), current);
    EXPECT_GT(v("1.0.1-beta.10"), current);
    EXPECT_LT(v("1.0.1-alpha.9"), current);
    EXPECT_GT(v("1.0.1-beta.7.1"), current);
    EXPECT_LT(v("1.0.1-7"), v("1.0.1-beta"));
    EXPECT_EQ(v("1.0.1-beta.7+build.5"), current);
    EXPECT_GT(v("1.1.0-alpha"), v("1.0.9"));
}

// In order: a part too few, a part too many, a leading zero, an empty pre-release, an empty
// identifier, a numeric identifier with a leading zero, a letter in front, and no text.
TEST(SemanticVersion, RefusesMalformedVersions) {
    for (const char* text : {"1.0", "1.0.1.2", "01.0.1", "1.0.1-", "1.0.1-beta..7", "1.0.1-beta.07", "v1.0.1", ""}) {
        EXPECT_FALSE(SemanticVersion::parse(text)) << text;
    }
}

// The code stays -1 unless the command ended with an ordinary exit status.
struct ProgramRun {
    int exit_code = -1;
    std::string error_output;
};

ProgramRun run_program(const std::string& environment) {
    // The order of the redirections matters: errors are first sent to the pipe, then ordinary
    // output is dropped. The other way round, both would go to /dev/null. The environment text is
    // handed to env, so it may hold -u options as well as assignments.
    const std::string command = "env " + environment + " " + VELIC_BINARY + " 2>&1 1>/dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // A line longer than the buffer arrives in pieces, which are joined again by appending.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.error_output += buffer.data();
    // Called only after reading to the end, so the program is not cut off while still writing; it
    // also waits for the exit status.
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(StartUp, AFailedConfigurationBuildWritesOneLineAndExitsWith101) {
#ifndef VELIC_TEST_HOOKS
    GTEST_SKIP() << "the fault switch exists only in test builds";
#endif
    // DISPLAY is cleared too: the failure comes before any window.
    const ProgramRun run = run_program("-u DISPLAY -u WAYLAND_DISPLAY VELIC_TEST_FAIL_CONTEXT=1");
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.error_output,
              "building the generated configuration failed during its creation: test fault injected into the "
              "configuration build\n");
}

TEST(StartUp, NoDisplayIsAFailureToRunNotACrash) {
    // Forcing the x11 backend with DISPLAY removed leaves no display to open, even on a desktop
    // that runs Wayland.
    const ProgramRun run = run_program("-u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.error_output.find("error while running Velic Zizi"), std::string::npos) << run.error_output;
}

}  // namespace
}  // namespace velic
