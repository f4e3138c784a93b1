// Reading a film package: the manifest's place and size, its format, and every media path.
#include <gtest/gtest.h>

#include <fstream>

#include "portable_export.h"
#include "portable_test_support.h"

namespace velic {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Each test runs on its own scratch folder, with a package that already holds two real clips but
// no manifest. A test writes the manifest, in good or damaged form, and then reads the package
// back from disk, so the file's exact bytes are tested along with its values.
class PackageReading : public ::testing::Test {
protected:
    // The sizes matter to later cases: 100 bytes is the size stated for the first clip when a
    // manifest must pass, and 50 is the true size of the second, so the cases stating 50.0 or "50"
    // can fail only on the kind of value.
    void SetUp() override {
        package = scratch.root() / "Package";
        scratch.write_file(package / "media/0001/Wide - Clip 001.mp4", 100, 1);
        scratch.write_file(package / "media/0002/Tight - Clip 001.mp4", 50, 2);
    }
    // Binary mode keeps the bytes exactly as given, which the size limit test needs. The temporary
    // stream closes at the end of the statement, so the text is on disk before a read starts, and
    // opening it truncates an earlier manifest.
    void write_manifest(const std::string& text) const {
        std::ofstream(package / "velic-film-package.json", std::ios::binary) << text;
    }
    void write_manifest(const json& manifest) const { write_manifest(manifest.dump(2)); }
    json good_manifest() const {
        return testing::manifest_for({"media/0001/Wide - Clip 001.mp4", "media/0002/Tight - Clip 001.mp4"});
    }
    // A package that is accepted answers "(read)", so a check that fails to refuse shows up as a
    // plain text mismatch and error() is not asked of a successful result.
    std::string read_error() const {
        auto result = read_zizi_package(package.string());
        return result.ok() ? std::string("(read)") : result.error();
    }

    ScratchFolder scratch;
    fs::path package;
};

TEST_F(PackageReading, AnswersTheManifestUnchanged) {
    json manifest = good_manifest();
    // Neither the content of a game nor an unknown key is grounds for refusal, and both must come
    // back as written.
    manifest["games"] = json::array({{{"broken", true}}});
    manifest["extra"] = {{"z", 1}, {"a", 2}};
    manifest["media"][0]["byteLength"] = 100;
    write_manifest(manifest);
    // The trailing slash checks that this spelling of the folder does not upset the test that
    // media lies inside it.
    auto result = read_zizi_package(package.string() + "/");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), manifest);
}

// A change receives the manifest, the scratch folder and the package folder, so a case can alter
// the JSON, the files on disk, or both.
struct ReadCase {
    const char* name;
    std::function<void(json&, const ScratchFolder&, const fs::path&)> change;
    std::string sentence;
};

TEST_F(PackageReading, EveryCheckAnswersItsSentence) {
    // Several cases also pin the order of the checks. The 50,001 entries all repeat one path, yet
    // the list sentence is expected, so the count is judged before duplicates. The numbers 1.0 and
    // 50.0 keep their decimal point when dumped, so they read back as fractions and are refused
    // although they equal 1 and 50.
    const std::vector<ReadCase> cases = {
        {"version written 1.0", [](json& m, auto&, auto&) { m["formatVersion"] = 1.0; },
         "Unsupported Velic Zizi package format/version."},
        {"version 2", [](json& m, auto&, auto&) { m["formatVersion"] = 2; }, "Unsupported Velic Zizi package format/version."},
        {"other format", [](json& m, auto&, auto&) { m["format"] = "other"; }, "Unsupported Velic Zizi package format/version."},
        {"no format", [](json& m, auto&, auto&) { m.erase("format"); }, "Unsupported Velic Zizi package format/version."},
        {"empty media", [](json& m, auto&, auto&) { m["media"] = json::array(); }, "Invalid package media list."},
        {"media object", [](json& m, auto&, auto&) { m["media"] = json::object(); }, "Invalid package media list."},
        {"too many media",
         [](json& m, auto&, auto&) { m["media"] = json::array(); for (int i = 0; i < 50'001; ++i) m["media"].push_back({{"path", "a.mp4"}}); },
         "Invalid package media list."},
        {"entry not an object", [](json& m, auto&, auto&) { m["media"][1] = "media/0002/Tight - Clip 001.mp4"; },
         "Invalid package media reference."},
        {"path not text", [](json& m, auto&, auto&) { m["media"][1]["path"] = 7; }, "Invalid package media reference."},
        {"path with ..", [](json& m, auto&, auto&) { m["media"][1]["path"] = "media/../../Outside.mp4"; },
         "Unsafe package-relative file name."},
        {"absolute path", [](json& m, auto& s, auto&) { m["media"][1]["path"] = (s.root() / "Outside.mp4").string(); },
         "Unsafe package-relative file name."},
        {"not MP4", [](json& m, auto&, auto&) { m["media"][1]["path"] = "media/0002/Tight.mov"; },
         "Duplicate or invalid package media reference."},
        {"paths differing in case",
         [](json& m, auto&, auto&) { m["media"][1]["path"] = "MEDIA/0001/wide - clip 001.mp4"; },
         "Duplicate or invalid package media reference."},
        {"missing file", [](json& m, auto&, auto&) { m["media"][1]["path"] = "media/0003/Gone.mp4"; },
         "Package media is missing: media/0003/Gone.mp4"},
        {"link pointing outside",
         [](json& m, auto& s, const fs::path& p) {
             // The target is a real, non-empty MP4 name, so only its place outside the package can
             // cause the refusal.
             s.write_file(s.root() / "Outside.mp4", 10);
             fs::create_symlink(s.root() / "Outside.mp4", p / "media/0002/Link.mp4");
             m["media"][1]["path"] = "media/0002/Link.mp4";
         },
         "Package media resolves outside its folder."},
        {"link into a sibling differing only in case",
         [](json& m, auto& s, const fs::path& p) {
             // This makes a second folder, "package", beside "Package". It needs a case-sensitive
             // file system; elsewhere both names are one folder and the link would stay inside.
             s.write_file(s.root() / "package" / "Wide.mp4", 10);
             fs::create_symlink(s.root() / "package" / "Wide.mp4", p / "media/0002/Sibling.mp4");
             m["media"][1]["path"] = "media/0002/Sibling.mp4";
         },
         "Package media resolves outside its folder."},
        {"folder named like a clip",
         [](json& m, auto&, const fs::path& p) {
             // The path exists and ends in .mp4, so it passes the name and existence checks and
             // fails for not being a regular file.
             fs::create_directories(p / "media/0003/Dir.mp4");
             m["media"][1]["path"] = "media/0003/Dir.mp4";
         },
         "Package media is not a usable file: media/0003/Dir.mp4"},
        {"empty file",
         [](json& m, auto& s, const fs::path& p) {
             s.write_file(p / "media/0003/Empty.mp4", 0);
             // The stated size 0 agrees with the file, which shows that an empty clip is refused
             // even when the sizes match.
             m["media"][1] = {{"path", "media/0003/Empty.mp4"}, {"byteLength", 0}};
         },
         "Package media is not a usable file: media/0003/Empty.mp4"},
        {"size 0 stated", [](json& m, auto&, auto&) { m["media"][1]["byteLength"] = 0; },
         "Package media size does not match: media/0002/Tight - Clip 001.mp4"},
        {"size null", [](json& m, auto&, auto&) { m["media"][1]["byteLength"] = nullptr; },
         "Package media size does not match: media/0002/Tight - Clip 001.mp4"},
        {"size as a fraction", [](json& m, auto&, auto&) { m["media"][1]["byteLength"] = 50.0; },
         "Package media size does not match: media/0002/Tight - Clip 001.mp4"},
        {"size as text", [](json& m, auto&, auto&) { m["media"][1]["byteLength"] = "50"; },
         "Package media size does not match: media/0002/Tight - Clip 001.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manifest starts afresh for each case, but files and links made by earlier cases stay
        // in the package, so a new case should use names of its own.
        json manifest = good_manifest();
        c.change(manifest, scratch, package);
        write_manifest(manifest);
        EXPECT_EQ(read_error(), c.sentence);
    }
}

// The steps build on one another: the same manifest name is in turn absent, a folder, a link and a
// regular file, and each stage must be cleared before the next.
TEST_F(PackageReading, TheManifestItselfIsChecked) {
    EXPECT_EQ(read_zizi_package((scratch.root() / "nowhere").string()).error(), "Choose an existing, accessible folder.");
    EXPECT_EQ(read_zizi_package(scratch.write_file(scratch.root() / "file.txt", 2).string()).error(),
              "Choose an existing folder.");
    EXPECT_EQ(read_error(), "Velic Zizi package manifest is missing.");

    // A folder in the manifest's place does exist, so the answer is that it cannot be opened, not
    // that it is missing.
    fs::create_directories(package / "velic-film-package.json");
    EXPECT_EQ(read_error(), "Cannot open the package manifest.");
    fs::remove(package / "velic-film-package.json");

    // The linked manifest has valid content, so the link's target is the only reason to refuse it.
    std::ofstream(scratch.root() / "outside.json") << good_manifest().dump();
    fs::create_symlink(scratch.root() / "outside.json", package / "velic-film-package.json");
    EXPECT_EQ(read_error(), "Package manifest leaves its folder.");
    // This removes the link and not its target. If it stayed, the next write would follow it into
    // outside.json and the reader would still report a manifest outside the folder.
    fs::remove(package / "velic-film-package.json");

    // A UTF-8 byte order mark makes the manifest malformed, even with valid JSON after it.
    write_manifest("\xEF\xBB\xBF" + good_manifest().dump(2));
    EXPECT_EQ(read_error(), "Malformed Velic Zizi package JSON.");
    write_manifest(good_manifest().dump() + " x");
    EXPECT_EQ(read_error(), "Malformed Velic Zizi package JSON.");
    // An array is valid JSON, so it gets past parsing and fails the format check. The explicit
    // std::string picks the text overload, since a bare literal could convert to json as well.
    write_manifest(std::string("[1]"));
    EXPECT_EQ(read_error(), "Unsupported Velic Zizi package format/version.");
}

TEST_F(PackageReading, TheManifestMayBeExactly32MiB) {
    const std::string compact = good_manifest().dump();
    // Trailing spaces are legal JSON whitespace, so they bring the file to the limit without
    // changing its meaning. With 200 bytes of JSON, the padding is the limit minus 200.
    write_manifest(compact + std::string(package_manifest_limit - compact.size(), ' '));
    ASSERT_EQ(fs::file_size(package / "velic-film-package.json"), package_manifest_limit);
    auto result = read_zizi_package(package.string());
    EXPECT_TRUE(result.ok()) << result.error();

    // One space more puts the file a single byte over the limit, which must be refused although
    // the JSON is still valid.
    write_manifest(compact + std::string(package_manifest_limit - compact.size() + 1, ' '));
    EXPECT_EQ(read_error(), "Package manifest is too large.");
}

}  // namespace
}  // namespace velic
