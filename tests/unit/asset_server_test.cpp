// The asset endpoint over real loopback connections. The test thread never iterates a main
// context, so every answer here comes from the server's own thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/asset_protocol.h"
#include "shell/asset_server.h"

namespace velic::shell {
namespace {

struct Response {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One request on its own connection ("Connection: close"), read to the end.
Response fetch(std::uint16_t port, const std::string& target, const std::string& host, const std::string& range = "") {
    Response response;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return response;
    const timeval patience{10, 0};  // an endpoint that waits on the main loop would never answer
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return response;
    }
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    if (!range.empty()) request += "Range: " + range + "\r\n";
    request += "\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return response;
    }
    std::string raw;
    char buffer[65536];
    for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    const auto end_of_head = raw.find("\r\n\r\n");
    if (end_of_head == std::string::npos || raw.size() < 12) return response;
    response.status = std::stoi(raw.substr(9, 3));
    std::size_t line = raw.find("\r\n") + 2;
    while (line < end_of_head) {
        const std::size_t next = raw.find("\r\n", line);
        const std::string header = raw.substr(line, next - line);
        const auto colon = header.find(':');
        std::string name = header.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        response.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
        line = next + 2;
    }
    response.body = raw.substr(end_of_head + 4);
    return response;
}

class AssetEndpoint : public testing::Test {
protected:
    static constexpr std::size_t file_size = 2'500'000;

    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() / ("velic-asset-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "Game 1 #2.mp4").string();
        m_content.resize(file_size);
        const std::string head("\0\0\0\x20" "ftypisom", 12);
        for (std::size_t index = 0; index < file_size; ++index) m_content[index] = static_cast<char>((index * 131 + index / 7) & 0xff);
        m_content.replace(0, head.size(), head);
        std::ofstream(m_path, std::ios::binary).write(m_content.data(), static_cast<std::streamsize>(m_content.size()));
        m_server = std::make_unique<AssetServer>(std::vector<std::string>{m_folder.string() + "/**"});
        const auto origin = m_server->start();
        ASSERT_TRUE(origin.ok());
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_EQ(origin->rfind(prefix, 0), 0u);
        m_port = static_cast<std::uint16_t>(std::stoi(origin->substr(prefix.size())));
        m_host = "127.0.0.1:" + std::to_string(m_port);
        m_target = asset_url(*origin, m_path).substr(prefix.size() + std::to_string(m_port).size());
    }
    void TearDown() override {
        m_server.reset();
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_content;
    std::unique_ptr<AssetServer> m_server;
    std::uint16_t m_port = 0;
    std::string m_host;
    std::string m_target;  // "/<token>/<encoded path>"
};

TEST_F(AssetEndpoint, ConcurrentRangesAreAnsweredWithoutTheMainLoop) {
    // Several clients at once, each walking the file in ranges larger than one answer holds.
    constexpr int clients = 4;
    std::vector<std::vector<std::string>> faults(clients);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            std::size_t start = static_cast<std::size_t>(client) * 100'000;
            while (start < file_size) {
                Response answer = fetch(m_port, m_target, m_host, "bytes=" + std::to_string(start) + "-");
                const std::size_t length = std::min<std::size_t>(file_size - start, max_range_length);
                const std::string expected_range =
                    "bytes " + std::to_string(start) + "-" + std::to_string(start + length - 1) + "/" + std::to_string(file_size);
                if (answer.status != 206 || answer.headers.count("content-range") == 0 ||
                    answer.headers.at("content-range") != expected_range || answer.body != m_content.substr(start, length) ||
                    answer.headers["content-type"] != "video/mp4") {
                    faults[client].push_back("range from " + std::to_string(start) + ": status " + std::to_string(answer.status) +
                                             ", " + answer.headers["content-range"] + ", " + std::to_string(answer.body.size()) +
                                             " bytes");
                }
                start += length;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int client = 0; client < clients; ++client) {
        for (const auto& fault : faults[client]) ADD_FAILURE() << "client " << client << ": " << fault;
    }
}

TEST_F(AssetEndpoint, WholeFilePastTheEndTokenAndHost) {
    Response whole = fetch(m_port, m_target, m_host);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.headers["content-length"], std::to_string(file_size));
    EXPECT_EQ(whole.headers["accept-ranges"], "bytes");
    EXPECT_TRUE(whole.body == m_content) << whole.body.size() << " bytes";

    Response tail = fetch(m_port, m_target, m_host, "bytes=-10");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.headers["content-range"], "bytes 2499990-2499999/2500000");
    EXPECT_EQ(tail.body, m_content.substr(file_size - 10));

    Response past = fetch(m_port, m_target, m_host, "bytes=2500000-");
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers["content-range"], "bytes */2500000");

    const std::string without_token = m_target.substr(m_target.find('/', 1));
    EXPECT_EQ(fetch(m_port, without_token, m_host, "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target, "localhost:" + std::to_string(m_port), "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target, "evil.test", "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target + "x", m_host, "bytes=0-9").status, 404);
}

TEST_F(AssetEndpoint, StopsWhileAClientIsStillConnected) {
    // A kept-alive connection in the middle of a whole-file answer that nobody reads.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET " + m_target + " HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char first[16];
    ASSERT_GT(::recv(fd, first, sizeof first, 0), 0);
    m_server.reset();  // returns: the server thread ends and closes the connection
    char rest[65536];
    ssize_t count;
    while ((count = ::recv(fd, rest, sizeof rest, 0)) > 0) {
    }
    EXPECT_EQ(count, 0);
    ::close(fd);
}

}  // namespace
}  // namespace velic::shell
