// The update service's pure rules: the release manifest, version precedence, addresses, the
// installer program, minisign keys and signatures (made here with libsodium, and with the
// minisign tool itself), the download channel's events and the installer's arguments.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "platform/process.h"
#include "updater.h"
#include "updater_test_support.h"

namespace velic::updater {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace testing;

// These tests feed fixed inputs to the updater's parsing, comparing, verifying and event code and
// compare what comes back, without a network. Most are tables: a loop runs each row under its own
// trace name and matches either success or a piece of the error sentence. The manifest rows start
// from one accepted document and change a single member, so a refusal can be put down to that
// change. The signature rows take keys and files from the support header, and one test has the
// minisign tool write them instead. The progress test runs on a clock that it moves by hand.
json valid_manifest() {
    return json{{"version", "1.2.0"},
                {"notes", "<b>Faster</b> film loading"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms",
                 {{"linux-x86_64", {{"url", "https://example.invalid/velic-zizi-1.2.0.run"}, {"signature", "c2ln"}}},
                  {"windows-x86_64", {{"url", "https://example.invalid/setup.exe"}, {"signature", "c2ln"}}}}}};
}

TEST(UpdateManifest, ReadsEveryMemberAndNamesTheFaultyOne) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // empty: accepted
    };
    // Builds a fresh manifest per call, so one row's change cannot leak into the next. Writing
    // through a JSON pointer replaces the value at that path, or adds it if the path has no value
    // yet.
    auto with = [](const json::json_pointer& pointer, json value) {
        json manifest = valid_manifest();
        manifest[pointer] = std::move(value);
        return manifest.dump();
    };
    auto without = [](const json::json_pointer& pointer) {
        json manifest = valid_manifest();
        // The member is erased from its parent object, because erasing needs the container and a
        // key. For "/platforms/linux-x86_64/url" the parent is the linux entry and the key is
        // "url"; for "/version" the parent is the whole document.
        manifest[pointer.parent_pointer()].erase(pointer.back());
        return manifest.dump();
    };
    const json::json_pointer linux_url("/platforms/linux-x86_64/url");
    // Rows with an error hold only as much of the sentence as identifies the fault, since the loop
    // searches for it inside the full message. Both entry-level and top-level members are covered,
    // and the last row is written as raw text because a json object cannot hold the same name
    // twice.
    const std::vector<Case> cases{
        {"a valid manifest", valid_manifest().dump(), ""},
        {"an offset date", with(json::json_pointer("/pub_date"), "2026-12-01T10:00:00.125+01:00"), ""},
        {"not JSON", "{\"version\": ", "The update manifest is not valid JSON"},
        {"an array", "[1]", "The update manifest is a list, not a JSON object."},
        {"no version", without(json::json_pointer("/version")), "The update manifest has no \"version\" member."},
        {"a numeric version", with(json::json_pointer("/version"), 2), "\"version\" is a number, not a text."},
        {"a version that is not semantic", with(json::json_pointer("/version"), "1.2"),
         "The update manifest's \"version\" \"1.2\" is not a semantic version."},
        {"no notes", without(json::json_pointer("/notes")), "has no \"notes\" member."},
        {"notes as an object", with(json::json_pointer("/notes"), json::object()), "\"notes\" is an object, not a text."},
        {"no date", without(json::json_pointer("/pub_date")), "has no \"pub_date\" member."},
        {"a date in words", with(json::json_pointer("/pub_date"), "yesterday"),
         "\"pub_date\" \"yesterday\" is not an RFC 3339 date and time."},
        {"no platforms", without(json::json_pointer("/platforms")), "has no \"platforms\" member."},
        {"platforms as a list", with(json::json_pointer("/platforms"), json::array()), "\"platforms\" is a list, not an object."},
        {"no linux entry", without(json::json_pointer("/platforms/linux-x86_64")),
         "The update manifest has no \"linux-x86_64\" entry in \"platforms\"."},
        {"the linux entry as a text", with(json::json_pointer("/platforms/linux-x86_64"), "x"),
         "entry \"linux-x86_64\" is a text, not an object."},
        {"no url", without(linux_url), "entry \"linux-x86_64\" has no \"url\" member."},
        {"an http url", with(linux_url, "http://example.invalid/a.run"), "is not an HTTPS address."},
        {"an ftp url", with(linux_url, "ftp://example.invalid/a.run"), "is not an HTTPS address."},
        {"a url without host", with(linux_url, "https://"), "is not an HTTPS address."},
        {"a relative url", with(linux_url, "/a.run"), "is not an HTTPS address."},
        {"no signature", without(json::json_pointer("/platforms/linux-x86_64/signature")),
         "entry \"linux-x86_64\" has no \"signature\" member."},
        {"a member named twice", R"({"version": "1.2.0", "version": "9.0.0"})",
         "The update manifest names the member \"version\" twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<ReleaseManifest> manifest = parse_release_manifest(c.text);
        if (c.error.empty()) {
            // Stops here on failure, and the parser's own message is printed to show why a good
            // manifest was refused.
            ASSERT_TRUE(manifest.ok()) << manifest.error();
        } else {
            ASSERT_FALSE(manifest.ok());
            EXPECT_NE(manifest.error().find(c.error), std::string::npos) << manifest.error();
        }
    }
    // The table only shows that a valid manifest is accepted. This second parse checks that each
    // value lands in the right field, with the address and signature taken from the linux entry
    // and not from the windows one beside it.
    Result<ReleaseManifest> manifest = parse_release_manifest(valid_manifest().dump());
    ASSERT_TRUE(manifest.ok());
    EXPECT_EQ(manifest->version_text, "1.2.0");
    EXPECT_EQ(manifest->notes, "<b>Faster</b> film loading");
    EXPECT_EQ(manifest->url, "https://example.invalid/velic-zizi-1.2.0.run");
    EXPECT_EQ(manifest->signature, "c2ln");
    // The whole parsed document is kept next to the extracted fields, including the windows entry
    // that this platform does not use.
    EXPECT_EQ(manifest->raw, valid_manifest());
}

TEST(UpdateManifest, OffersOnlyAHigherVersionByPrecedence) {
    // All offers are compared with this one pre-release, so the table can go just above and just
    // below it. The dereference relies on the literal being a valid semantic version.
    const SemanticVersion running = *SemanticVersion::parse("1.0.1-beta.7");
    // Number parts of a pre-release compare as numbers: beta.10 beats beta.7, though as text "10"
    // would sort before "7". A longer list wins when the rest is equal (beta.7.1), a word beats a
    // number (beta.x), and the plain 1.0.1 beats its own pre-releases. Build data after the plus
    // sign does not count, so beta.7+build.9 equals the running version and is not offered.
    const std::vector<std::pair<const char*, bool>> cases{
        {"1.0.1-beta.8", true},   {"1.0.1-beta.10", true}, {"1.0.1-beta.7.1", true}, {"1.0.1-beta.x", true},
        {"1.0.1-rc.1", true},     {"1.0.1", true},         {"2.0.0-alpha", true},    {"1.0.1-beta.7", false},
        {"1.0.1-beta.7+build.9", false}, {"1.0.1-beta", false}, {"1.0.1-beta.6", false}, {"1.0.1-alpha.9", false},
        {"1.0.0", false},         {"0.9.9", false},
    };
    for (const auto& [offered, newer] : cases) {
        SCOPED_TRACE(offered);
        Result<SemanticVersion> version = SemanticVersion::parse(offered);
        ASSERT_TRUE(version.ok()) << version.error();
        // An equal version must give false as well as a lower one; otherwise the running release
        // would be offered to itself.
        EXPECT_EQ(offers_newer_version(*version, running), newer);
    }
}

TEST(UpdateRules, InstallerProgramIsAShellScriptOrAnElfExecutable) {
    // The start of the file decides, and it must match from the first byte: a leading space or
    // another shell's path is refused. The ELF literal is split after \x7f because E is a
    // hexadecimal digit and would be read as part of the escape. Its length, 7, is one byte for
    // the escape, three letters and three more bytes.
    const std::vector<std::pair<std::string, bool>> cases{
        {"#!/bin/sh\necho install\n", true},
        {std::string("\x7f" "ELF\x02\x01\x01", 7), true},
        {"#!/bin/bash\n", false},
        {"PK\x03\x04", false},
        {"", false},
        {" #!/bin/sh", false},
    };
    for (const auto& [bytes, accepted] : cases) {
        SCOPED_TRACE(bytes);
        Status program = check_installer_program(bytes);
        EXPECT_EQ(program.ok(), accepted);
        if (!accepted) {
            EXPECT_EQ(program.error(), "The downloaded update is not an installer program for Linux.");
        }
    }
}

TEST(Minisign, PublicKeyIsReadByLines) {
    // Making the pair also starts libsodium, so this comes before the other helpers that use the
    // library.
    const TestKeyPair pair = make_key_pair();
    // Both lines with their line feeds: 152 base-64 characters, as the page's copy has.
    EXPECT_EQ(configured_key(pair).size(), 152u);
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Everything after the first line feed, with the key line's own line feed still at its end.
    // The rows below join it to other first lines, or leave it alone, to get files with exactly
    // one thing wrong.
    const std::string key_line = public_key_file(pair).substr(public_key_file(pair).find('\n') + 1);
    // The two bad key lines each break one rule. "Ec" with 40 bytes has the right length, 42 (2
    // for the tag, 8 for the key id, 32 for the key), but the wrong tag; "Ed" with 39 bytes has
    // the right tag but is one byte short. Line ends and outer white space may vary, while the
    // number of lines and the opening words of the first may not.
    const std::vector<Case> cases{
        {"the file as minisign writes it", configured_key(pair), true},
        {"with carriage returns", to_base64(public_key_file(pair, "\r\n")), true},
        {"without the last line feed", to_base64(public_key_file(pair).substr(0, public_key_file(pair).size() - 1)), true},
        {"with white space around the base-64", "  " + configured_key(pair) + "\n", true},
        {"not base-64", "not*base64", false},
        {"empty", "", false},
        {"the key line alone", to_base64(key_line), false},
        {"a third line", to_base64(public_key_file(pair) + "extra\n"), false},
        {"no untrusted comment", to_base64("comment: x\n" + key_line), false},
        {"a key line of another algorithm",
         to_base64("untrusted comment: k\n" + to_base64("Ec" + std::string(40, 'k')) + "\n"), false},
        {"a short key line", to_base64("untrusted comment: k\n" + to_base64("Ed" + std::string(39, 'k')) + "\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<MinisignPublicKey> key = parse_minisign_public_key(c.text);
        // The error is read only when parsing failed, because a successful result has none to
        // print.
        ASSERT_EQ(key.ok(), c.accepted) << (key.ok() ? "" : key.error());
        if (c.accepted) {
            // Id and key are compared separately, so a parser that cut the 42 bytes at the wrong
            // place would fail here even though it accepted the file.
            EXPECT_EQ(key->key_id, pair.key_id);
            EXPECT_EQ(key->key, pair.public_key);
        } else {
            // The sentence has to name the public key, which lets a reader tell a badly configured
            // build from a bad signature on the update.
            EXPECT_NE(key.error().find("public key"), std::string::npos) << key.error();
        }
    }
}

TEST(Minisign, VerifiesBothFormsAndRefusesEveryTamperedPart) {
    const TestKeyPair pair = make_key_pair();
    const TestKeyPair other = make_key_pair();
    // A different key that claims the id of the right one. It passes a comparison of ids, so only
    // the check of the signature itself can refuse it.
    TestKeyPair same_id_other_key = make_key_pair();
    same_id_other_key.key_id = pair.key_id;
    const std::string bytes = "#!/bin/sh\necho installing velic zizi\n" + std::string(100000, 'z');
    std::string flipped = bytes;
    // Flips the lowest bit of one byte in the long run of z, which turns 'z' (0x7a) into '{'
    // (0x7b). The length stays the same, so a size check would not notice.
    flipped[5000] ^= 0x01;

    auto with_comment = [&](const std::string& comment) {
        // A trusted comment changed after signing.
        std::string file = signature_file(pair, bytes);
        // The search text starts with a line feed because "trusted comment: " also occurs inside
        // "untrusted comment: " on the first line. The 18 is its length, one line feed and 17
        // characters, so start points at the first character of the comment's value.
        const auto start = file.find("\ntrusted comment: ") + 18;
        // Replaces up to the end of that line only. Both signatures stay as they were, so the file
        // signature still matches the bytes and just the second one, which covers the first
        // signature and the comment, can fail.
        file.replace(start, file.find('\n', start) - start, comment);
        return to_base64(file);
    };
    // Swaps the two-letter tag in the signature line and leaves the key id and signature bytes
    // alone. The tag is in neither signed message, so the change shows only in how the verifier
    // treats the signature.
    auto with_algorithm = [&](const char* tag) {
        std::string file = signature_file(pair, bytes);
        const auto start = file.find('\n') + 1;
        const auto end = file.find('\n', start);
        // A decoded signature line is 74 bytes: 2 for the tag, 8 for the key id and 64 for the
        // signature. The tag comes first, which is why the replacement below starts at offset 0.
        std::string decoded(74, '\0');
        std::size_t length = 0;
        sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), file.data() + start,
                          end - start, nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
        decoded.replace(0, 2, tag);
        file.replace(start, end - start, to_base64(decoded));
        return to_base64(file);
    };
    struct Case {
        const char* name;
        std::string signed_bytes;
        std::string signature;
        std::string error;  // empty: verifies
    };
    // Each row changes one part and expects the sentence for that part. "ED read as Ed" fails
    // because the signature was made over the hash but is then checked against the bytes. In the
    // three-line row the search for a line feed starts at size minus 2, which skips the one that
    // ends the file, finds the one before the last line and cuts there.
    const std::vector<Case> cases{
        {"prehashed (ED)", bytes, manifest_signature(pair, bytes), ""},
        {"legacy (Ed)", bytes, manifest_signature(pair, bytes, {.prehashed = false}), ""},
        {"a flipped byte, prehashed", flipped, manifest_signature(pair, bytes), "does not match the downloaded file"},
        {"a flipped byte, legacy", flipped, manifest_signature(pair, bytes, {.prehashed = false}),
         "does not match the downloaded file"},
        {"another key", bytes, manifest_signature(other, bytes), "was made with key " + key_id_text(other.key_id)},
        {"another key under our key id", bytes, manifest_signature(same_id_other_key, bytes),
         "does not match the downloaded file"},
        {"a changed trusted comment", bytes, with_comment("timestamp:1\tfile:other"), "trusted comment"},
        {"an unknown algorithm", bytes, with_algorithm("EX"), "unknown algorithm"},
        {"ED read as Ed", bytes, with_algorithm("Ed"), "does not match the downloaded file"},
        {"not base-64", bytes, "%%%", "not valid base-64"},
        {"three lines", bytes,
         to_base64(signature_file(pair, bytes).substr(0, signature_file(pair, bytes).rfind('\n', signature_file(pair, bytes).size() - 2))),
         "four lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row is verified with the first pair's key, whoever signed it, so the rows signed
        // by other pairs must be refused.
        Status verified = verify_update_signature(c.signed_bytes, configured_key(pair), c.signature);
        if (c.error.empty()) {
            EXPECT_TRUE(verified.ok()) << verified.error();
        } else {
            ASSERT_FALSE(verified.ok());
            EXPECT_NE(verified.error().find(c.error), std::string::npos) << verified.error();
            // Besides its own wording, each refusal must contain the word "signature", so a caller
            // can recognise the kind of failure from the sentence.
            EXPECT_NE(verified.error().find("signature"), std::string::npos) << verified.error();
        }
    }
    // A bad configured key is named as such, whatever the signature.
    Status bad_key = verify_update_signature(bytes, "bm90IGEga2V5", manifest_signature(pair, bytes));
    ASSERT_FALSE(bad_key.ok());
    EXPECT_NE(bad_key.error().find("public key"), std::string::npos) << bad_key.error();
}

// A download hashes the file as it arrives; the prehashed form then checks that hash, and a
// hash of other bytes is refused even though the bytes themselves were signed.
TEST(Minisign, PrehashedFormChecksTheHashTheDownloadMade) {
    const TestKeyPair pair = make_key_pair();
    const std::string bytes = "#!/bin/sh\necho installing velic zizi\n" + std::string(300000, 'q');
    // Hashes the text piece by piece, as a download would. It has to give the same result as the
    // single call in signature_file, since the signature was made over that one.
    auto hash_in_blocks = [](std::string_view text) {
        crypto_generichash_state state;
        // No key, and the longest output, as in signature_file. The output length is mixed into
        // BLAKE2b from the start, so a shorter hash would be a different value and not the
        // beginning of this one.
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        for (std::size_t at = 0; at < text.size(); at += 16384) {
            // substr shortens the last piece by itself. The text is 300,037 bytes long, so there
            // are 18 full blocks of 16,384 and a last one of 5,125.
            const std::string_view block = text.substr(at, 16384);
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()), block.size());
        }
        Blake2b512 hash{};
        crypto_generichash_final(&state, hash.data(), hash.size());
        return hash;
    };
    const Blake2b512 right = hash_in_blocks(bytes);
    const Blake2b512 wrong = hash_in_blocks(bytes + "x");
    const std::string prehashed = manifest_signature(pair, bytes);
    EXPECT_TRUE(verify_update_signature(bytes, configured_key(pair), prehashed, &right).ok());
    // The bytes are the signed ones and only the hash differs. A refusal therefore proves that the
    // passed hash was used; a verifier that hashed the bytes again would accept.
    Status refused = verify_update_signature(bytes, configured_key(pair), prehashed, &wrong);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("does not match the downloaded file"), std::string::npos) << refused.error();
    // The legacy form signs the bytes themselves and ignores the hash.
    EXPECT_TRUE(verify_update_signature(bytes, configured_key(pair), manifest_signature(pair, bytes, {.prehashed = false}),
                                        &wrong)
                    .ok());
}

// The files of the minisign tool itself verify, in both of its signature forms.
TEST(Minisign, VerifiesWhatTheMinisignToolWrites) {
    if (!fs::exists("/usr/bin/minisign")) GTEST_SKIP() << "minisign is not installed (scripts/setup installs it)";
    // The process id in the name keeps test processes that run at the same time from writing into
    // each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("velic-minisign-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Runs the tool and records a failure together with what it wrote to standard error.
    // ASSERT_TRUE leaves only this lambda, not the test, and compiles only because the lambda
    // returns nothing.
    auto minisign = [&](std::vector<std::string> arguments) {
        platform::ProcessOptions options;
        options.program = "/usr/bin/minisign";
        options.arguments = std::move(arguments);
        const platform::RunResult result = platform::run(options, platform::RunLimits{});
        ASSERT_TRUE(result.succeeded()) << result.standard_error.bytes;
    };
    const std::string bytes = "#!/bin/sh\necho from minisign\n";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(folder / "installer", std::ios::binary) << bytes;
    // -W makes a secret key without a password; otherwise the tool would ask for one here and
    // again at each signing.
    minisign({"-G", "-W", "-p", (folder / "key.pub").string(), "-s", (folder / "key.sec").string()});
    const std::string key = to_base64(read(folder / "key.pub"));
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "prehashed");
        std::vector<std::string> sign{"-S", "-s", (folder / "key.sec").string(), "-m", (folder / "installer").string(),
                                      "-t", "velic zizi 1.2.0"};
        if (legacy) sign.push_back("-l");
        minisign(sign);
        // The tool writes the signature next to the signed file under the same name in both
        // rounds, so it must be read before the next round replaces it.
        const std::string signature_text = read(folder / "installer.minisig");
        // The first two base-64 characters cover the first 12 bits. 'E' is 0x45 and gives R in
        // both cases; its last two bits with the top four of 'd' (0x64) give W, and with those of
        // 'D' (0x44) give U.
        EXPECT_NE(signature_text.find(legacy ? "\nRW" : "\nRU"), std::string::npos);  // "Ed" / "ED" in base-64
        const std::string signature = to_base64(signature_text);
        EXPECT_TRUE(verify_update_signature(bytes, key, signature).ok());
        EXPECT_FALSE(verify_update_signature(bytes + "x", key, signature).ok());
    }
    fs::remove_all(folder);
}

TEST(DownloadEventsTest, ProgressIsCoalescedAndAddsUpToTheBytesReceived) {
    using namespace std::chrono_literals;
    // The clock passed to the events object reads this variable, so time moves only where the test
    // adds to it and the number of messages does not depend on the speed of the machine.
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    std::vector<json> sent;
    DownloadEvents events([&](const json& event) { sent.push_back(event); }, [&] { return now; });
    events.started(std::uint64_t{5000});
    // 1,000 blocks of 5 bytes, one every millisecond: 1 s of transfer.
    for (int block = 0; block < 1000; ++block) {
        // Time moves before each block arrives, so the last block comes exactly 1 s after the
        // start.
        now += 1ms;
        events.received(5);
    }
    events.finished();

    // Guards the checks below, which need a first message, a last one and at least one between
    // them.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), (json{{"event", "Started"}, {"data", {{"contentLength", 5000}}}}));
    EXPECT_EQ(sent.back(), (json{{"event", "Finished"}}));
    std::uint64_t total = 0;
    std::size_t progress_messages = 0;
    // Starts at 1 and stops before the last index, which leaves out Started and Finished, so
    // everything visited must be progress.
    for (std::size_t i = 1; i + 1 < sent.size(); ++i) {
        EXPECT_EQ(sent[i].at("event"), "Progress");
        total += sent[i].at("data").at("chunkLength").get<std::uint64_t>();
        ++progress_messages;
    }
    // 1,000 blocks of 5 bytes. Bytes held back between two messages must turn up in a later one,
    // and whatever is left must be sent before Finished.
    EXPECT_EQ(total, 5000u);
    EXPECT_LE(progress_messages, 21u);  // 20 a second, and the remainder at the end
    // At 20 messages a second they are 50 ms apart, about 50 blocks or 250 bytes each, so 1 s
    // gives 20. The bounds allow one either way for where the first interval begins and for the
    // remainder.
    EXPECT_GE(progress_messages, 19u);

    sent.clear();
    DownloadEvents unknown([&](const json& event) { sent.push_back(event); }, [&] { return now; });
    // Without a known length the Started message keeps its data object but leaves out
    // contentLength, so the page can tell "unknown" from a length of zero.
    unknown.started(std::nullopt);
    // The clock stands still from here to the end, so these 7 bytes must be reported without
    // waiting for an interval to pass.
    unknown.received(7);
    unknown.finished();
    EXPECT_EQ(sent, (std::vector<json>{json{{"event", "Started"}, {"data", json::object()}},
                                       json{{"event", "Progress"}, {"data", {{"chunkLength", 7}}}},
                                       json{{"event", "Finished"}}}));
}

TEST(UpdateRules, InstallerArgumentsAreOurFixedList) {
    // Whole lists are compared, so order counts too: the value after --wait-pid and the one after
    // --app must follow their flags. The process id is passed as decimal text.
    EXPECT_EQ(installer_arguments("passive", true, 4242, "/opt/velic-zizi/velic-zizi"),
              (std::vector<std::string>{"--passive", "--restart", "--wait-pid", "4242", "--app",
                                        "/opt/velic-zizi/velic-zizi"}));
    // With false the --restart flag is left out altogether instead of being passed with a value,
    // and the other arguments keep their order.
    EXPECT_EQ(installer_arguments("passive", false, 7, "/usr/bin/velic-zizi"),
              (std::vector<std::string>{"--passive", "--wait-pid", "7", "--app", "/usr/bin/velic-zizi"}));
}

TEST(UpdateRules, TestBuildsTakeTheUpdaterSettingsFromTheEnvironment) {
    UpdaterSettings settings;
    settings.endpoints = {"https://updates.example.invalid/downloads/velic-zizi/updates/latest.json"};
    settings.pubkey = "a2V5";
    const std::map<std::string, std::string> environment{{"VELIC_TEST_UPDATER_ENDPOINT", "https://127.0.0.1:4443/m.json"},
                                                         {"VELIC_TEST_UPDATER_PUBKEY", ""},
                                                         {"VELIC_TEST_UPDATER_CA_FILE", "/tmp/ca.pem"}};
    // A lookup that returns null for every name stands for an environment with none of the
    // variables set. The settings then pass through unchanged and no CA file is chosen.
    const UpdaterConfig plain = updater_config(settings, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(plain.endpoint, settings.endpoints.front());
    EXPECT_EQ(plain.pubkey, "a2V5");
    EXPECT_FALSE(plain.ca_file.has_value());
    EXPECT_TRUE(plain.configured());
    const UpdaterConfig replaced = updater_config(settings, [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        // The pointer refers to a string inside the map, which outlives the call. Returning the
        // text of a local copy would leave the caller with a dangling pointer.
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    // A value found by the lookup takes the place of the one in settings, and configured() judges
    // the values after that replacement.
    EXPECT_EQ(replaced.endpoint, "https://127.0.0.1:4443/m.json");
    EXPECT_EQ(replaced.pubkey, "");
    EXPECT_EQ(replaced.ca_file, fs::path("/tmp/ca.pem"));
    EXPECT_FALSE(replaced.configured());
}

}  // namespace
}  // namespace velic::updater
