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

#include "platform/files.h"
#include "platform/process.h"
#include "updater.h"
#include "updater_test_support.h"

namespace velic::updater {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;
using namespace testing;

fs::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return fs::path(folder) / name;
    }
    return {};
}

void run_or_fail(const fs::path& program, std::vector<std::string> arguments) {
    platform::ProcessOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    platform::RunLimits limits;
    limits.time_limit = 30s;
    const platform::RunResult result = platform::run(options, limits);
    if (!result.succeeded()) throw std::runtime_error(program.string() + " failed: " + result.standard_error.bytes);
}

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
    run_or_fail(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", ca.key.string(), "-out", ca.certificate.string(), "-days", "2", "-subj",
                          "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                          "keyUsage=critical,keyCertSign"});
    return ca;
}

// Returns {certificate, key} for the names in `alt_names` (e.g. "IP:127.0.0.1,DNS:localhost").
std::pair<fs::path, fs::path> make_server_certificate(const fs::path& folder, const TestCa& ca, const std::string& name,
                                                      const std::string& alt_names) {
    const fs::path openssl = find_program("openssl");
    const fs::path key = folder / (name + ".key"), request = folder / (name + ".csr"),
                   certificate = folder / (name + ".pem"), extensions = folder / (name + ".ext");
    write_file(extensions, "subjectAltName=" + alt_names +
                               "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
    run_or_fail(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                          key.string(), "-out", request.string(), "-subj", "/CN=" + name});
    run_or_fail(openssl, {"x509", "-req", "-in", request.string(), "-CA", ca.certificate.string(), "-CAkey",
                          ca.key.string(), "-CAcreateserial", "-out", certificate.string(), "-days", "2", "-extfile",
                          extensions.string()});
    return {certificate, key};
}

// tests/support/https_test_server.mjs on a port the system picks; killed when destroyed.
class TestServer {
public:
    TestServer(const std::pair<fs::path, fs::path>& certificate, const fs::path& folder) {
        platform::ProcessOptions options;
        options.program = find_program("node");
        options.arguments = {std::string(VELIC_TEST_SUPPORT_DIR) + "/https_test_server.mjs", certificate.first.string(),
                             certificate.second.string(), folder.string()};
        options.stderr_mode = platform::OutputMode::discard;
        Result<platform::ChildProcess> child = platform::ChildProcess::start(options);
        if (!child) throw std::runtime_error(child.error());
        m_child = std::make_unique<platform::ChildProcess>(std::move(*child));
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{m_child->stdout_fd(), POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char buffer[64];
            const ssize_t count = ::read(m_child->stdout_fd(), buffer, sizeof buffer);
            if (count <= 0) break;
            line.append(buffer, static_cast<std::size_t>(count));
        }
        if (!line.starts_with("PORT ")) throw std::runtime_error("the test server did not start: " + line);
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
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / platform::temporary_name("velic-update-transport");
        fs::create_directories(folder / "files");
        const TestCa trusted = make_ca(folder, "velic-test-ca");
        const TestCa untrusted = make_ca(folder, "nobody-trusts-this-ca");
        ca_file = trusted.certificate;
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
        good.reset();
        wrong_name.reset();
        untrusted_server.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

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
            EXPECT_TRUE(body.error().starts_with(c.body_or_error)) << body.error();
        }
    }
}

TEST_F(UpdateTransport, TheSystemStoreDoesNotTrustTheTestCa) {
    FetchOptions system_store = options();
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
        fetch.subject = "update package";
        Result<std::string> body = https_get(good->url(c.path), fetch);
        ASSERT_EQ(body.ok(), c.ok) << (body.ok() ? "" : body.error());
        if (c.ok) {
            EXPECT_EQ(body->size(), 2000u);
        } else {
            EXPECT_EQ(body.error(), "The update package is larger than 1999 bytes.");
        }
    }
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
    EXPECT_LT(elapsed, 5s);
}

// The service end to end: check, download with its events, verification.
class UpdateServiceOverHttps : public UpdateTransport {
protected:
    void SetUp() override {
        pair = make_key_pair();
        installer = "#!/bin/sh\necho installing\n" + std::string(300000, '#');
        write_file(folder / "files" / "installer.run", installer);
        std::string tampered = installer;
        tampered[1000] = '!';
        write_file(folder / "files" / "tampered.run", tampered);
    }

    void publish(const std::string& version, const std::string& package_path) {
        const json manifest{{"version", version},
                            {"notes", "New film tools"},
                            {"pub_date", "2026-12-01T10:00:00Z"},
                            {"platforms",
                             {{"linux-x86_64",
                               {{"url", good->url(package_path)}, {"signature", manifest_signature(pair, installer)}}}}}};
        write_file(folder / "files" / "latest.json", manifest.dump());
    }

    UpdateService service(std::string pubkey = {}) {
        UpdaterConfig config;
        config.endpoint = good->url("/files/latest.json");
        config.pubkey = pubkey.empty() ? configured_key(pair) : pubkey;
        config.ca_file = ca_file;
        ProductInfo product;
        product.name = "Velic Zizi";
        product.version = "1.0.1-beta.7";
        product.semantic_version = *SemanticVersion::parse(product.version);
        return UpdateService(config, product, folder / "cache");
    }

    TestKeyPair pair;
    std::string installer;
};

TEST_F(UpdateServiceOverHttps, ChecksDownloadsWithProgressAndVerifies) {
    for (const char* path : {"/files/installer.run", "/chunked/installer.run"}) {
        SCOPED_TRACE(path);
        publish("1.2.0", path);
        Result<std::optional<PendingUpdate>> found = service().check(10s);
        ASSERT_TRUE(found.ok()) << found.error();
        ASSERT_TRUE(found->has_value());
        const json record = update_record(7, **found);
        EXPECT_EQ(record.at("rid"), 7);
        EXPECT_EQ(record.at("currentVersion"), "1.0.1-beta.7");
        EXPECT_EQ(record.at("version"), "1.2.0");
        EXPECT_EQ(record.at("date"), "2026-12-01T10:00:00Z");
        EXPECT_EQ(record.at("body"), "New film tools");
        EXPECT_EQ(record.at("rawJson").at("platforms").at("linux-x86_64").at("url"), good->url(path));

        auto update = std::make_shared<const PendingUpdate>(std::move(**found));
        std::vector<json> events;
        Result<std::shared_ptr<DownloadedUpdate>> downloaded =
            service().download(update, 10s, [&](const json& event) { events.push_back(event); });
        ASSERT_TRUE(downloaded.ok()) << downloaded.error();
        EXPECT_EQ((*downloaded)->bytes, installer);
        EXPECT_EQ((*downloaded)->update, update);

        ASSERT_GE(events.size(), 3u);
        const json expected_start = std::string(path).starts_with("/files")
                                        ? json{{"event", "Started"}, {"data", {{"contentLength", installer.size()}}}}
                                        : json{{"event", "Started"}, {"data", json::object()}};
        EXPECT_EQ(events.front(), expected_start);
        EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
        std::size_t received = 0;
        for (std::size_t i = 1; i + 1 < events.size(); ++i) received += events[i].at("data").at("chunkLength").get<std::size_t>();
        EXPECT_EQ(received, installer.size());
    }
}

TEST_F(UpdateServiceOverHttps, OffersNothingForTheSameOrAnOlderVersion) {
    for (const char* version : {"1.0.1-beta.7", "1.0.1-beta.7+rebuild", "1.0.0", "1.0.1-alpha.1"}) {
        SCOPED_TRACE(version);
        publish(version, "/files/installer.run");
        Result<std::optional<PendingUpdate>> found = service().check(10s);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_FALSE(found->has_value());
    }
}

TEST_F(UpdateServiceOverHttps, ADownloadThatDoesNotVerifyFailsWithASignatureSentence) {
    publish("1.2.0", "/files/tampered.run");
    Result<std::optional<PendingUpdate>> found = service().check(10s);
    ASSERT_TRUE(found.ok() && found->has_value());
    auto update = std::make_shared<const PendingUpdate>(std::move(**found));
    std::vector<json> events;
    Result<std::shared_ptr<DownloadedUpdate>> tampered =
        service().download(update, 10s, [&](const json& event) { events.push_back(event); });
    ASSERT_FALSE(tampered.ok());
    EXPECT_EQ(tampered.error(), "The update signature does not match the downloaded file.");
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));  // verification follows the transfer

    const TestKeyPair other = make_key_pair();
    Result<std::shared_ptr<DownloadedUpdate>> foreign_key = service(configured_key(other)).download(update, 10s, [](const json&) {});
    ASSERT_FALSE(foreign_key.ok());
    EXPECT_NE(foreign_key.error().find("signature"), std::string::npos) << foreign_key.error();

    Result<std::shared_ptr<DownloadedUpdate>> bad_key = service("YmFk").download(update, 10s, [](const json&) {});
    ASSERT_FALSE(bad_key.ok());
    EXPECT_NE(bad_key.error().find("public key"), std::string::npos) << bad_key.error();
}

TEST_F(UpdateServiceOverHttps, ACheckWithABrokenManifestNamesTheFault) {
    write_file(folder / "files" / "latest.json", R"({"version": "2.0.0", "notes": "", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {"windows-x86_64": {"url": "https://example.invalid/a.exe", "signature": "x"}}})");
    Result<std::optional<PendingUpdate>> found = service().check(10s);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), "The update manifest has no \"linux-x86_64\" entry in \"platforms\".");
    write_file(folder / "files" / "latest.json", "<html>not json</html>");
    found = service().check(10s);
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().starts_with("The update manifest is not valid JSON")) << found.error();
}

TEST(UpdateServiceNotConfigured, FailsAtOnceAndOpensNoConnection) {
    // A listener the service would reach if it tried.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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
        auto update = std::make_shared<const PendingUpdate>();
        Result<std::shared_ptr<DownloadedUpdate>> downloaded = service.download(update, 5s, [](const json&) {});
        ASSERT_FALSE(downloaded.ok());
        EXPECT_EQ(downloaded.error(), "updates are not configured for this build");
    }
    pollfd pending{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&pending, 1, 200), 0) << "a connection reached the listener";
    ::close(listener);
}

}  // namespace
}  // namespace velic::updater
