// The update transport and service against real loopback HTTPS servers (Node's https module)
// with certificates made here by openssl: a trusted test CA, a CA nobody trusts, and a
// certificate for another host name.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "shell/update_commands.h"
#include "platform/process.h"
#include "updater.h"
#include "updater_test_support.h"

namespace velic::updater {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;
using namespace testing;

// The update code is run here against real HTTPS servers on the loopback address. Helpers call
// openssl to make certificate authorities and server certificates, and TestServer starts a Node
// process that serves a folder with one of them. The fixtures keep that folder and three servers
// in static members for a whole suite. The service tests add a signing key and an installer,
// publish a manifest into the served folder, and then check, download and verify; one goes on to
// install through the command table. The last test uses a bare listening socket to show that an
// unconfigured service does not connect.
fs::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries in PATH are skipped, and the first folder with an executable of that name
        // wins. If none has it the result is an empty path.
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return fs::path(folder) / name;
    }
    return {};
}

// Reports failure by throwing, because its callers return values and the ASSERT macros work only
// in functions that return nothing. The exception carries the program's error output.
void run_or_fail(const fs::path& program, std::vector<std::string> arguments) {
    platform::ProcessOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    platform::RunLimits limits;
    // Keeps a program that hangs, for example while waiting for input, from holding up the whole
    // test run.
    limits.time_limit = 30s;
    const platform::RunResult result = platform::run(options, limits);
    if (!result.succeeded()) throw std::runtime_error(program.string() + " failed: " + result.standard_error.bytes);
}

// The stream closes when the function returns, so a server or program started afterwards sees all
// the bytes. An existing file is replaced, which the tests use to publish a new manifest under the
// same name.
void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A certificate authority and the server certificates it signs.
struct TestCa {
    fs::path key, certificate;
};

TestCa make_ca(const fs::path& folder, const std::string& name) {
    const fs::path openssl = find_program("openssl");
    TestCa ca{folder / (name + ".key"), folder / (name + ".pem")};
    // -x509 makes the certificate sign itself, and -nodes leaves the key without a passphrase so
    // that openssl does not ask for one. The two extensions mark it as an authority that may sign
    // certificates; without CA:TRUE, clients would reject the server certificates it issues.
    run_or_fail(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", ca.key.string(), "-out", ca.certificate.string(), "-days", "2", "-subj",
                          "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                          "keyUsage=critical,keyCertSign"});
    return ca;
}

// Returns {certificate, key} for the names in `alt_names` (e.g. "IP:127.0.0.1,DNS:localhost").
std::pair<fs::path, fs::path> make_server_certificate(const fs::path& folder, const TestCa& ca, const std::string& name,
                                                      const std::string& alt_names) {
    // Works in three steps: write the extensions file, create a key with a signing request, then
    // have the CA turn the request into a certificate. The request holds only the name, so the
    // extensions have to reach the last step through the file.
    const fs::path openssl = find_program("openssl");
    const fs::path key = folder / (name + ".key"), request = folder / (name + ".csr"),
                   certificate = folder / (name + ".pem"), extensions = folder / (name + ".ext");
    // Host names and addresses are checked against subjectAltName, so this entry decides for which
    // hosts the certificate is good. An address needs an IP entry; a DNS entry with the same text
    // would not match it.
    write_file(extensions, "subjectAltName=" + alt_names +
                               "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
    run_or_fail(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                          key.string(), "-out", request.string(), "-subj", "/CN=" + name});
    // -CAcreateserial creates the CA's serial number file if it is not there yet, so the first
    // signing needs no preparation.
    run_or_fail(openssl, {"x509", "-req", "-in", request.string(), "-CA", ca.certificate.string(), "-CAkey",
                          ca.key.string(), "-CAcreateserial", "-out", certificate.string(), "-days", "2", "-extfile",
                          extensions.string()});
    // Certificate first, then key: TestServer passes them to the script in this order.
    return {certificate, key};
}

// tests/support/https_test_server.mjs on a port the system picks; killed when destroyed.
class TestServer {
public:
    // Starts the server and returns only once it has announced its port, so url() can be used as
    // soon as the object exists. If the process cannot start or does not announce a port, the
    // constructor throws.
    TestServer(const std::pair<fs::path, fs::path>& certificate, const fs::path& folder) {
        platform::ProcessOptions options;
        options.program = find_program("node");
        options.arguments = {std::string(VELIC_TEST_SUPPORT_DIR) + "/https_test_server.mjs", certificate.first.string(),
                             certificate.second.string(), folder.string()};
        // Only standard output is read here, so error output is dropped instead of going into a
        // pipe that nobody empties.
        options.stderr_mode = platform::OutputMode::discard;
        Result<platform::ChildProcess> child = platform::ChildProcess::start(options);
        if (!child) throw std::runtime_error(child.error());
        m_child = std::make_unique<platform::ChildProcess>(std::move(*child));
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{m_child->stdout_fd(), POLLIN, 0};
            // Each wait lasts at most 100 ms, so the loop gets back to the deadline test even when
            // the server stays silent. An interrupted wait is simply repeated.
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[64];
            const ssize_t count = ::read(m_child->stdout_fd(), buffer, sizeof buffer);
            // Zero means that the server closed its output, usually because it exited. Leaving the
            // loop then reports the failure at once instead of after 20 s.
            if (count <= 0) break;
            // A read may return only part of the line, so pieces are collected until the line feed
            // has arrived.
            line.append(buffer, static_cast<std::size_t>(count));
        }
        if (!line.starts_with("PORT ")) throw std::runtime_error("the test server did not start: " + line);
        // Conversion starts after the five characters "PORT " and stops at the first character
        // that is not a digit, so the line feed does no harm: "PORT 40123\n" gives 40123.
        m_port = std::stoi(line.substr(5));
    }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<platform::ChildProcess> m_child;
    int m_port = 0;
};

class UpdateTransport : public ::testing::Test {
protected:
    // Runs once per suite, not per test, since making certificates and starting servers is slow.
    // The derived service fixture inherits it, so it runs again for that suite and fills the same
    // static members, after the earlier suite has cleared them.
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / platform::temporary_name("velic-update-transport");
        fs::create_directories(folder / "files");
        const TestCa trusted = make_ca(folder, "velic-test-ca");
        const TestCa untrusted = make_ca(folder, "nobody-trusts-this-ca");
        ca_file = trusted.certificate;
        // The three servers differ in one respect at a time. This one has the trusted CA and the
        // right names, the next the trusted CA with a wrong name, and the last the right names
        // from a CA that is not in ca_file. Each refusal thus has a single cause.
        good = std::make_unique<TestServer>(
            make_server_certificate(folder, trusted, "loopback", "IP:127.0.0.1,DNS:localhost"), folder / "files");
        wrong_name = std::make_unique<TestServer>(
            make_server_certificate(folder, trusted, "wrong-name", "DNS:wrong.invalid"), folder / "files");
        untrusted_server = std::make_unique<TestServer>(
            make_server_certificate(folder, untrusted, "untrusted", "IP:127.0.0.1,DNS:localhost"), folder / "files");
        write_file(folder / "files" / "hello.txt", "hello over https");
        write_file(folder / "files" / "two-thousand", std::string(2000, 'b'));
    }
    static void TearDownTestSuite() {
        // The servers are stopped before the folder is removed, because they serve files from it.
        good.reset();
        wrong_name.reset();
        untrusted_server.reset();
        std::error_code ignored;
        // With an error code argument the removal does not throw, so leftovers in the temporary
        // folder cannot fail the suite.
        fs::remove_all(folder, ignored);
    }

    // Options that trust the test CA and otherwise use the manifest's size limit and a 10 s
    // timeout. Tests override only the value they are about.
    static FetchOptions options(std::size_t limit = manifest_size_limit, std::chrono::milliseconds timeout = 10s) {
        FetchOptions fetch;
        fetch.ca_file = ca_file;
        fetch.size_limit = limit;
        fetch.timeout = timeout;
        return fetch;
    }

    static inline fs::path folder;
    static inline fs::path ca_file;
    static inline std::unique_ptr<TestServer> good, wrong_name, untrusted_server;
};

TEST_F(UpdateTransport, FetchesOverHttpsAndFollowsAtMostFiveHttpsRedirects) {
    struct Case {
        const char* name;
        std::string url;
        std::string body_or_error;
        bool ok;
    };
    // Five redirects pass and six do not, which fixes the limit on both sides. Status 203 is
    // refused although it is in the success range, so testing for 2xx would not be enough. An
    // unknown CA and a wrong host name share one sentence, so the message does not tell the two
    // apart.
    const std::vector<Case> cases{
        {"a file", good->url("/files/hello.txt"), "hello over https", true},
        {"by host name", good->url("/files/hello.txt", "localhost"), "hello over https", true},
        {"five redirects", good->url("/redirect/5/files/hello.txt"), "hello over https", true},
        {"six redirects", good->url("/redirect/6/files/hello.txt"), "The update server redirected more than 5 times.",
         false},
        {"a redirect to http", good->url("/to-http/files/hello.txt"),
         "The update server redirected to an address that is not HTTPS.", false},
        {"an http address", "http://127.0.0.1:9/files/hello.txt",
         "The address \"http://127.0.0.1:9/files/hello.txt\" is not an HTTPS address.", false},
        {"a missing file", good->url("/files/nothing-here"), "The update server answered with status 404", false},
        {"another status", good->url("/status/203"), "The update server answered with status 203", false},
        {"a CA nobody trusts", untrusted_server->url("/files/hello.txt"),
         "The update server's certificate is not trusted for its address.", false},
        {"a certificate for another host", wrong_name->url("/files/hello.txt"),
         "The update server's certificate is not trusted for its address.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::string> body = https_get(c.url, options());
        ASSERT_EQ(body.ok(), c.ok) << (body.ok() ? *body : body.error());
        if (c.ok) {
            EXPECT_EQ(*body, c.body_or_error);
        } else {
            // Compares only the beginning, because some expected texts stop before the end of the
            // sentence, such as those with a status code.
            EXPECT_TRUE(body.error().starts_with(c.body_or_error)) << body.error();
        }
    }
}

TEST_F(UpdateTransport, TheSystemStoreDoesNotTrustTheTestCa) {
    FetchOptions system_store = options();
    // Without a CA file the system's own store applies. The same address succeeds with the test CA
    // in the previous test, so this shows that the file is what made the difference.
    system_store.ca_file.reset();
    Result<std::string> body = https_get(good->url("/files/hello.txt"), system_store);
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), "The update server's certificate is not trusted for its address.");
}

TEST_F(UpdateTransport, SizeLimitHoldsForAnnouncedAndReceivedBytes) {
    struct Case {
        const char* name;
        std::string path;
        std::size_t limit;
        bool ok;
    };
    // A chunked answer does not announce its length, so there the limit can only be kept by
    // counting bytes as they come in. The limit itself is still allowed: 2,000 bytes pass at 2000
    // and fail at 1999. The huge size, 99,999,999,999, does not fit into 32 bits.
    const std::vector<Case> cases{
        {"exactly the limit, announced", "/files/two-thousand", 2000, true},
        {"exactly the limit, chunked", "/chunked/two-thousand", 2000, true},
        {"over the limit, announced", "/files/two-thousand", 1999, false},
        {"over the limit, chunked", "/chunked/two-thousand", 1999, false},
        {"a huge announced size", "/announce/99999999999", 1999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchOptions fetch = options(c.limit);
        // The subject is the noun used in the error sentence; without it the sentence speaks of
        // the update manifest, as the last check in this test shows.
        fetch.subject = "update package";
        Result<std::string> body = https_get(good->url(c.path), fetch);
        ASSERT_EQ(body.ok(), c.ok) << (body.ok() ? "" : body.error());
        if (c.ok) {
            EXPECT_EQ(body->size(), 2000u);
        } else {
            // The number can be written out because each refused row has the limit 1999.
            EXPECT_EQ(body.error(), "The update package is larger than 1999 bytes.");
        }
    }
    // 2,000,000 announced bytes exceed the default limit of 1 MiB, which is 1,048,576. A limit of
    // a whole MiB is worded as such and not in bytes.
    Result<std::string> manifest = https_get(good->url("/announce/2000000"), options());
    ASSERT_FALSE(manifest.ok());
    EXPECT_EQ(manifest.error(), "The update manifest is larger than 1 MiB.");
}

TEST_F(UpdateTransport, AStalledServerTimesOut) {
    const auto start = std::chrono::steady_clock::now();
    Result<std::string> body = https_get(good->url("/stall"), options(manifest_size_limit, 400ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), "The update server did not deliver the update manifest within 400 ms.");
    // Generous enough for a slow machine but still below the 10 s default of options(), so the
    // test would notice if the 400 ms were ignored.
    EXPECT_LT(elapsed, 5s);
}

// The service end to end: check, download with its events, verification.
class UpdateServiceOverHttps : public UpdateTransport {
protected:
    // Runs before each test, so every test has its own key pair and starts from fresh installer
    // files, even though the servers and the folder are shared.
    void SetUp() override {
        pair = make_key_pair();
        installer = "#!/bin/sh\necho installing\n" + std::string(300000, '#');
        write_file(folder / "files" / "installer.run", installer);
        std::string tampered = installer;
        // Offset 1000 is inside the run of # after the 26-byte script text. The length stays
        // equal, so this file can be told from the good one only by its signature.
        tampered[1000] = '!';
        write_file(folder / "files" / "tampered.run", tampered);
    }

    // The signature is always made for the installer member, whatever path is given. Publishing
    // the path of the tampered file therefore pairs wrong bytes with a good signature. A test that
    // changes installer has to write the file and publish again, or the two no longer match.
    void publish(const std::string& version, const std::string& package_path) {
        const json manifest{{"version", version},
                            {"notes", "New film tools"},
                            {"pub_date", "2026-12-01T10:00:00Z"},
                            {"platforms",
                             {{"linux-x86_64",
                               {{"url", good->url(package_path)}, {"signature", manifest_signature(pair, installer)}}}}}};
        write_file(folder / "files" / "latest.json", manifest.dump());
    }

    // Every call builds a separate service. Tests that call it once to check and again to download
    // thus show that the pending update carries what the download needs, and that nothing is
    // remembered in the service object.
    UpdateService service(std::string pubkey = {}) {
        UpdaterConfig config;
        config.endpoint = good->url("/files/latest.json");
        config.pubkey = pubkey.empty() ? configured_key(pair) : pubkey;
        config.ca_file = ca_file;
        ProductInfo product;
        product.name = "Velic Zizi";
        product.version = "1.0.1-beta.7";
        // Parsed from the text above it, so the version that is shown and the one that is compared
        // cannot drift apart.
        product.semantic_version = *SemanticVersion::parse(product.version);
        return UpdateService(config, product, folder / "cache");
    }

    TestKeyPair pair;
    std::string installer;
};

TEST_F(UpdateServiceOverHttps, ChecksDownloadsWithProgressAndVerifies) {
    // The same bytes are fetched once with an announced length and once chunked. Only the Started
    // message may differ between the two rounds.
    for (const char* path : {"/files/installer.run", "/chunked/installer.run"}) {
        SCOPED_TRACE(path);
        publish("1.2.0", path);
        Result<std::optional<PendingUpdate>> found = service().check(10s);
        ASSERT_TRUE(found.ok()) << found.error();
        ASSERT_TRUE(found->has_value());
        // The record takes the resource number from its caller; 7 is arbitrary and only has to
        // come back as rid.
        const json record = update_record(7, **found);
        EXPECT_EQ(record.at("rid"), 7);
        EXPECT_EQ(record.at("currentVersion"), "1.0.1-beta.7");
        EXPECT_EQ(record.at("version"), "1.2.0");
        EXPECT_EQ(record.at("date"), "2026-12-01T10:00:00Z");
        EXPECT_EQ(record.at("body"), "New film tools");
        EXPECT_EQ(record.at("rawJson").at("platforms").at("linux-x86_64").at("url"), good->url(path));

        // Download takes shared ownership of the update, so it is moved out of the result here,
        // and found must not be read for its contents afterwards.
        auto update = std::make_shared<const PendingUpdate>(std::move(**found));
        std::vector<json> events;
        Result<std::shared_ptr<DownloadedUpdate>> downloaded =
            service().download(update, 10s, [&](const json& event) { events.push_back(event); });
        ASSERT_TRUE(downloaded.ok()) << downloaded.error();
        EXPECT_EQ((*downloaded)->bytes, installer);
        // Compares pointers, not contents: the download keeps the very update it was made for.
        // Installing relies on this link to refuse bytes that belong to another update.
        EXPECT_EQ((*downloaded)->update, update);

        ASSERT_GE(events.size(), 3u);
        // Only the announced answer can carry contentLength; for the chunked one the data object
        // is present but empty.
        const json expected_start = std::string(path).starts_with("/files")
                                        ? json{{"event", "Started"}, {"data", {{"contentLength", installer.size()}}}}
                                        : json{{"event", "Started"}, {"data", json::object()}};
        EXPECT_EQ(events.front(), expected_start);
        EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
        std::size_t received = 0;
        for (std::size_t i = 1; i + 1 < events.size(); ++i) received += events[i].at("data").at("chunkLength").get<std::size_t>();
        // Progress has to account for every byte, however the transfer was cut into pieces.
        EXPECT_EQ(received, installer.size());
    }
}

TEST_F(UpdateServiceOverHttps, OffersNothingForTheSameOrAnOlderVersion) {
    for (const char* version : {"1.0.1-beta.7", "1.0.1-beta.7+rebuild", "1.0.0", "1.0.1-alpha.1"}) {
        SCOPED_TRACE(version);
        publish(version, "/files/installer.run");
        Result<std::optional<PendingUpdate>> found = service().check(10s);
        ASSERT_TRUE(found.ok()) << found.error();
        // Having nothing to offer is a successful check with no value. An error would make an
        // up-to-date program look broken.
        EXPECT_FALSE(found->has_value());
    }
}

TEST_F(UpdateServiceOverHttps, ADownloadThatDoesNotVerifyFailsWithASignatureSentence) {
    publish("1.2.0", "/files/tampered.run");
    Result<std::optional<PendingUpdate>> found = service().check(10s);
    // Both conditions are needed before the double dereference below: the check worked, and it
    // found an update.
    ASSERT_TRUE(found.ok() && found->has_value());
    auto update = std::make_shared<const PendingUpdate>(std::move(**found));
    std::vector<json> events;
    Result<std::shared_ptr<DownloadedUpdate>> tampered =
        service().download(update, 10s, [&](const json& event) { events.push_back(event); });
    ASSERT_FALSE(tampered.ok());
    EXPECT_EQ(tampered.error(), "The update signature does not match the downloaded file.");
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));  // verification follows the transfer

    const TestKeyPair other = make_key_pair();
    // The service now trusts another key while the manifest's signature still comes from the first
    // pair, so the download cannot verify. Only the word "signature" is required, which leaves
    // open which check refuses first.
    Result<std::shared_ptr<DownloadedUpdate>> foreign_key = service(configured_key(other)).download(update, 10s, [](const json&) {});
    ASSERT_FALSE(foreign_key.ok());
    EXPECT_NE(foreign_key.error().find("signature"), std::string::npos) << foreign_key.error();

    Result<std::shared_ptr<DownloadedUpdate>> bad_key = service("YmFk").download(update, 10s, [](const json&) {});
    ASSERT_FALSE(bad_key.ok());
    // A key that cannot be read is reported as a key problem, so it is not mistaken for a damaged
    // download.
    EXPECT_NE(bad_key.error().find("public key"), std::string::npos) << bad_key.error();
}

TEST_F(UpdateServiceOverHttps, ACheckWithABrokenManifestNamesTheFault) {
    // A well-formed manifest that has an entry for another platform only. The check must report
    // this as a fault, not as "no update".
    write_file(folder / "files" / "latest.json", R"({"version": "2.0.0", "notes": "", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {"windows-x86_64": {"url": "https://example.invalid/a.exe", "signature": "x"}}})");
    Result<std::optional<PendingUpdate>> found = service().check(10s);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), "The update manifest has no \"linux-x86_64\" entry in \"platforms\".");
    // A web page in place of the manifest, as a server may send for its own error pages. The new
    // file replaces the earlier one and the next check fetches it again.
    write_file(folder / "files" / "latest.json", "<html>not json</html>");
    found = service().check(10s);
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().starts_with("The update manifest is not valid JSON")) << found.error();
}

// Runs each task on the calling thread before returning. Commands that would normally finish later
// have therefore already answered when dispatch returns, which the call helper below depends on.
class InlineRuntime final : public CommandRuntime {
public:
    void spawn(std::function<void()> task) override { task(); }
    void spawn_blocking(std::function<void()> work) override { work(); }
    Status post_to_main(std::function<void()> task) override {
        task();
        return success();
    }
};

// Keeps the messages in the order they were sent, so the test can look at the first and the last.
class RecordingChannel final : public ProgressChannel {
public:
    void send(const json& message) override { messages.push_back(message); }
    std::vector<json> messages;
};

// The page's three calls through the shell's command table, with the access list and the
// resource table, as the page makes them.
TEST_F(UpdateServiceOverHttps, ThePagesCallsCheckDownloadAndInstallThroughTheCommandTable) {
    const fs::path record = folder / "installer-record";
    // Replaced before publish, since that signs whatever installer holds at that moment. This
    // script writes down its arguments, which proves that it was really started.
    installer = recording_installer(record.string());
    write_file(folder / "files" / "installer.run", installer);
    publish("1.2.0", "/files/installer.run");

    AppContext context = generate_context({});
    context.access.expand_app_data(folder / "app-data");
    shell::ResourceTable resources;
    shell::ServiceHost host;
    // The host holds plain pointers to the context and the resource table. Both are declared
    // before it and live to the end of the test, so they outlast the command table too.
    host.context = &context;
    host.resources = &resources;
    // Counts how often the program was asked to leave. It has to stay at zero through all refusals
    // and reach one after a successful install.
    int leaves = 0;
    const std::vector<CommandEntry> table = shell::update_service_table(
        host, std::make_shared<const UpdateService>(service()), [&leaves] { ++leaves; });
    InlineRuntime runtime;
    const AppEnvironment app{};
    auto channel = std::make_shared<RecordingChannel>();
    // Sends one command as the page would and returns the reply. The responder writes into a local
    // variable by reference, which is valid only because the inline runtime answers before this
    // lambda ends.
    const auto call = [&](const std::string& name, json args) {
        std::optional<CommandReply> reply;
        Call each;
        each.name = name;
        each.args = std::move(args);
        each.window = CallingWindow{"main", true, nullptr};
        each.respond = [&reply](CommandReply answer) { reply = std::move(answer); };
        // Only this one channel text is known; any other value gives null, so a command that
        // passed on the wrong argument would not reach the recording channel.
        each.channel_for = [&channel](const json& value) -> std::shared_ptr<ProgressChannel> {
            return value == "__CHANNEL__:1" ? channel : nullptr;
        };
        EXPECT_TRUE(velic::dispatch(table, each, app, runtime)) << name;
        // A command that never answered becomes a failure reply, so the checks that follow fail
        // with a message instead of reading an empty optional.
        return reply.value_or(CommandReply::failure("no reply"));
    };

    const CommandReply checked = call("plugin:updater|check", {{"timeout", 20000}});
    ASSERT_TRUE(checked.ok) << checked.error;
    EXPECT_EQ(checked.value.at("version"), "1.2.0");
    const std::uint32_t update_rid = checked.value.at("rid");
    // The number in the reply must lead to an update in the resource table, because the later
    // calls pass only numbers and not the objects.
    ASSERT_NE(resources.get<const PendingUpdate>(update_rid), nullptr);

    const CommandReply downloaded =
        call("plugin:updater|download", {{"onEvent", "__CHANNEL__:1"}, {"rid", update_rid}, {"timeout", 600000}});
    ASSERT_TRUE(downloaded.ok) << downloaded.error;
    // The download replies with a bare number, the resource that holds the verified bytes, and not
    // with an object like the check.
    const std::uint32_t bytes_rid = downloaded.value.get<std::uint32_t>();
    ASSERT_GE(channel->messages.size(), 2u);
    EXPECT_EQ(channel->messages.front().at("event"), "Started");
    EXPECT_EQ(channel->messages.back().at("event"), "Finished");

    // A second check makes a second update; the first one's bytes do not install it.
    const std::uint32_t other_rid = call("plugin:updater|check", {{"timeout", 20000}}).value.at("rid");
    struct Refusal {
        const char* name;
        json args;
        std::string error;
    };
    // The rows mix up real numbers: the first has two valid resources that do not belong together,
    // the next two have a resource of the wrong kind in each place. The fourth uses a number that
    // was never handed out, and the last leaves out a required argument, which is refused with the
    // command's name.
    const std::vector<Refusal> refusals{
        {"bytes of another update", {{"updateRid", other_rid}, {"bytesRid", bytes_rid}, {"restartAfterInstall", true}},
         "The downloaded bytes do not belong to this update."},
        {"an update in place of bytes", {{"updateRid", update_rid}, {"bytesRid", other_rid}, {"restartAfterInstall", true}},
         "The resource " + std::to_string(other_rid) + " is not a verified download; download the update again."},
        {"bytes in place of the update", {{"updateRid", bytes_rid}, {"bytesRid", bytes_rid}, {"restartAfterInstall", true}},
         "The update " + std::to_string(bytes_rid) + " is no longer available; check for updates again."},
        {"an unknown update", {{"updateRid", 999}, {"bytesRid", bytes_rid}, {"restartAfterInstall", true}},
         "The update 999 is no longer available; check for updates again."},
        {"no restart choice", {{"updateRid", update_rid}, {"bytesRid", bytes_rid}},
         "invalid args `restartAfterInstall` for command `plugin:updater|install`: command plugin:updater|install "
         "missing required key restartAfterInstall"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const CommandReply reply = call("plugin:updater|install", refusal.args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, refusal.error);
    }
    // After all refusals the program must still be running and the installer must not have left
    // its record.
    EXPECT_EQ(leaves, 0);
    EXPECT_FALSE(fs::exists(record));

    // The same two numbers as in the refused calls now work together, so the refusals did not use
    // up or remove the resources.
    const CommandReply installed =
        call("plugin:updater|install", {{"updateRid", update_rid}, {"bytesRid", bytes_rid}, {"restartAfterInstall", true}});
    ASSERT_TRUE(installed.ok) << installed.error;
    EXPECT_TRUE(installed.value.is_null());
    EXPECT_EQ(leaves, 1);
    // The installer is a process of its own and may still be running when the reply arrives, so
    // the test waits up to 10 s for its record. The script renames a finished file into place, so
    // once the name exists the content is complete.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::ifstream recorded(record);
    std::string first_line;
    std::getline(recorded, first_line);
    EXPECT_EQ(first_line, "arg --passive");
}

TEST(UpdateServiceNotConfigured, FailsAtOnceAndOpensNoConnection) {
    // A listener the service would reach if it tried.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialiser, so the system picks a free one on the loopback
    // address. The real number is read back after binding and goes into the endpoint.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel accepts connections into the queue of a listening socket by itself, so an attempt
    // would leave a trace even though accept is never called here.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string endpoint = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/latest.json";

    ProductInfo product;
    product.version = "1.0.1-beta.7";
    product.semantic_version = *SemanticVersion::parse(product.version);
    const TestKeyPair pair = make_key_pair();
    struct Case {
        const char* name;
        std::string endpoint, pubkey;
    };
    // Either part missing is enough to count as not configured. Only the first row points at the
    // listener, so that is the row in which a connection could happen.
    for (const Case& c : {Case{"no key", endpoint, ""}, Case{"no endpoint", "", configured_key(pair)},
                          Case{"neither", "", ""}}) {
        SCOPED_TRACE(c.name);
        UpdaterConfig config;
        config.endpoint = c.endpoint;
        config.pubkey = c.pubkey;
        const UpdateService service(config, product, fs::temp_directory_path());
        Result<std::optional<PendingUpdate>> found = service.check(5s);
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.error(), "updates are not configured for this build");
        // A default update will do, because the download must be refused before anything in it is
        // used.
        auto update = std::make_shared<const PendingUpdate>();
        Result<std::shared_ptr<DownloadedUpdate>> downloaded = service.download(update, 5s, [](const json&) {});
        ASSERT_FALSE(downloaded.ok());
        EXPECT_EQ(downloaded.error(), "updates are not configured for this build");
    }
    pollfd pending{listener, POLLIN, 0};
    // Zero means that 200 ms passed without a connection waiting. A connection stays in the queue
    // until it is accepted, so one look after the loop covers the calls made in every row.
    EXPECT_EQ(::poll(&pending, 1, 200), 0) << "a connection reached the listener";
    ::close(listener);
}

}  // namespace
}  // namespace velic::updater
