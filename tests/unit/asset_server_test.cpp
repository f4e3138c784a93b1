// The asset endpoint over real loopback connections. The test thread never iterates a main
// context, so every answer here comes from the server's own thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// Runs an AssetServer and talks HTTP to it over plain loopback sockets, checking ranges, refusals,
// memory use, speed and shutdown. The fixture writes a file with known bytes, starts the server
// and splits the origin it returns into port, host and token path, from which the target of each
// request is built. fetch reads one answer to its end and parses it into a Response;
// stalled_reader leaves an answer mostly unread, so that the server has to cope with a client that
// takes nothing more. The server is stopped before its folder is removed.
struct Response {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// One request on its own connection ("Connection: close"), read to the end.
Response fetch(std::uint16_t port, const std::string& target, const std::string& host, const std::string& range = "") {
    // A failed socket, connect or send hands back this default, so the caller sees status 0 and no
    // headers.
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
    // Without a range no Range header is sent at all, which asks for the whole file and is
    // answered with 200 instead of 206.
    if (!range.empty()) request += "Range: " + range + "\r\n";
    request += "\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the whole test program.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return response;
    }
    std::string raw;
    char buffer[65536];
    // The loop ends on 0, when the server closes, and on -1, when ten seconds pass without data.
    // After a timeout the body is merely short, which the callers notice when they compare it.
    for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    const auto end_of_head = raw.find("\r\n\r\n");
    // Twelve bytes are the least that hold a version, a space and a status: in "HTTP/1.1 206" the
    // digits stand at offsets 9 to 11, the part cut out next.
    if (end_of_head == std::string::npos || raw.size() < 12) return response;
    response.status = std::stoi(raw.substr(9, 3));
    // Starts after the status line. The line break of the last header is the first half of the
    // blank-line mark, so find succeeds on every pass, and after that header line lies two past
    // end_of_head and the loop ends.
    std::size_t line = raw.find("\r\n") + 2;
    while (line < end_of_head) {
        const std::size_t next = raw.find("\r\n", line);
        const std::string header = raw.substr(line, next - line);
        const auto colon = header.find(':');
        std::string name = header.substr(0, colon);
        // tolower is defined only for unsigned char values and EOF, and a plain char can be
        // negative, hence the inner cast.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A name that comes twice keeps its last value, because the map entry is overwritten.
        response.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
        line = next + 2;
    }
    response.body = raw.substr(end_of_head + 4);
    return response;
}

// Gives each test its own file and running server. Everything beneath m_folder matches the
// server's one pattern, so files that a test adds there are served as well.
class AssetEndpoint : public testing::Test {
protected:
    // The literal numbers in the range tests rest on this size, such as 2499990-2499999 for the
    // last ten bytes and the 416 at offset 2500000; they have to change with it.
    static constexpr std::size_t file_size = 2'500'000;

    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        m_folder = std::filesystem::temp_directory_path() / ("velic-asset-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // A raw space or # would break the request, as # begins a fragment in a URL. Getting this
        // file back therefore also shows that the path is encoded and decoded correctly.
        m_path = (m_folder / "Game 1 #2.mp4").string();
        m_content.resize(file_size);
        // The length is needed because the text begins with null bytes, at which a plain C string
        // would end. The literal is split after \x20 because a hex escape takes in every hex digit
        // that follows, and the f of ftyp is one.
        const std::string head("\0\0\0\x20" "ftypisom", 12);
        // With index * 131 alone the bytes would repeat every 256 positions. Adding index / 7
        // stretches the period to 896, which is 7 * 128, so a block shifted by 65536 bytes differs
        // from the expected one.
        for (std::size_t index = 0; index < file_size; ++index) m_content[index] = static_cast<char>((index * 131 + index / 7) & 0xff);
        m_content.replace(0, head.size(), head);
        // The unnamed stream closes at the end of this statement, so the content is written out
        // before the server starts.
        std::ofstream(m_path, std::ios::binary).write(m_content.data(), static_cast<std::streamsize>(m_content.size()));
        m_server = std::make_unique<AssetServer>(std::vector<std::string>{m_folder.string() + "/**"});
        const auto origin = m_server->start();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with
        // a port of 0.
        ASSERT_TRUE(origin.ok());
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_EQ(origin->rfind(prefix, 0), 0u);
        m_port = static_cast<std::uint16_t>(std::stoi(origin->substr(prefix.size())));
        m_host = "127.0.0.1:" + std::to_string(m_port);
        m_token_path = origin->substr(prefix.size() + std::to_string(m_port).size());
        m_target = asset_url(m_token_path, m_path);
    }
    void TearDown() override {
        // The server goes first, so that its thread has ended before the files it may be reading
        // are removed. If the test has already reset it, this does nothing.
        m_server.reset();
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_content;
    std::unique_ptr<AssetServer> m_server;
    std::uint16_t m_port = 0;
    // Sent as the Host header. It has to name the address as the origin does: localhost with the
    // same port gets a 404.
    std::string m_host;
    std::string m_token_path;  // "/<token>"
    std::string m_target;      // "/<token>/<encoded path>"
};

// Client n starts at n * 100,000 and moves on by 700,000, so client 0 asks from 0, 700,000,
// 1,400,000 and 2,100,000. With four requests from each client, sixteen answers are checked.
TEST_F(AssetEndpoint, ConcurrentRangesAreAnsweredWithoutTheMainLoop) {
    // Several clients at once, each asking for the rest of the file from points that step
    // through it; every answer holds the whole rest, across several streamed chunks.
    constexpr int clients = 4;
    // Each thread writes only to its own element and the outer vector is never resized, so no lock
    // is needed; the test thread reads the lists after the joins.
    std::vector<std::vector<std::string>> faults(clients);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        // client is captured by value because the loop changes it while the threads run. The rest
        // can be captured by reference, since it lives until after the joins.
        threads.emplace_back([&, client] {
            std::size_t start = static_cast<std::size_t>(client) * 100'000;
            while (start < file_size) {
                Response answer = fetch(m_port, m_target, m_host, "bytes=" + std::to_string(start) + "-");
                const std::size_t length = file_size - start;
                // The last position in Content-Range is inclusive, hence the minus one: from
                // 2,100,000 the header reads bytes 2100000-2499999/2500000.
                const std::string expected_range =
                    "bytes " + std::to_string(start) + "-" + std::to_string(start + length - 1) + "/" + std::to_string(file_size);
                // count comes before at, which throws for an absent name. The [] used further on
                // inserts an empty text instead, so answer can't be const.
                if (answer.status != 206 || answer.headers.count("content-range") == 0 ||
                    answer.headers.at("content-range") != expected_range || answer.body != m_content.substr(start, length) ||
                    answer.headers["content-type"] != "video/mp4") {
                    faults[client].push_back("range from " + std::to_string(start) + ": status " + std::to_string(answer.status) +
                                             ", " + answer.headers["content-range"] + ", " + std::to_string(answer.body.size()) +
                                             " bytes");
                }
                start += 700'000;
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
    // Compared inside EXPECT_TRUE so that a mismatch prints a length and not two texts of 2.5 MB.
    EXPECT_TRUE(whole.body == m_content) << whole.body.size() << " bytes";

    // A range without a start counts from the end: 2,500,000 - 10 gives the first position,
    // 2,499,990.
    Response tail = fetch(m_port, m_target, m_host, "bytes=-10");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.headers["content-range"], "bytes 2499990-2499999/2500000");
    EXPECT_EQ(tail.body, m_content.substr(file_size - 10));

    // The last valid position is 2,499,999, so this range holds no byte at all. The header then
    // carries only the size.
    Response past = fetch(m_port, m_target, m_host, "bytes=2500000-");
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers["content-range"], "bytes */2500000");

    // The search begins at 1 to pass over the leading slash; the text from the second slash on is
    // the encoded path without its token.
    const std::string without_token = m_target.substr(m_target.find('/', 1));
    // Each of these four requests spoils one part of a good one: the token, the host name, the
    // whole host and the path. All get the same 404, which doesn't tell the client what was wrong.
    EXPECT_EQ(fetch(m_port, without_token, m_host, "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target, "localhost:" + std::to_string(m_port), "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target, "evil.test", "bytes=0-9").status, 404);
    EXPECT_EQ(fetch(m_port, m_target + "x", m_host, "bytes=0-9").status, 404);
}

// Opens a connection, sends one request and reads only the first bytes of the answer, then
// stops reading; returns the connection (or -1).
int stalled_reader(std::uint16_t port, const std::string& target, const std::string& host, const std::string& range = "") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The timeout stays with the connection, so it also bounds the reads of a caller that goes on
    // with it.
    const timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Unlike fetch, this leaves out "Connection: close". HTTP/1.1 then keeps the connection open
    // after a complete answer.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (!range.empty()) request += "Range: " + range + "\r\n";
    request += "\r\n";
    // Receiving anything proves that the server has begun to answer. What it sends after that
    // piles up in the socket buffers until they are full and it can write no more.
    char first[16];
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
        ::recv(fd, first, sizeof first, 0) <= 0) {
        ::close(fd);
        return -1;
    }
    // The connection now belongs to the caller, who has to close it.
    return fd;
}

// The server runs as a thread of this process, so memory it holds for its clients counts here. The
// kernel states the figure in units of 1024 bytes: 2048 becomes 2,097,152. Without such a line the
// result is 0.
std::uint64_t resident_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

TEST_F(AssetEndpoint, AnswersALongRangeInFullWhileStalledReadersHoldLittleMemory) {
    // A large file (sparse, so it costs no disk) whose open-ended ranges span hundreds of chunks.
    constexpr std::uint64_t large_size = 400'000'000;
    const std::string large = (m_folder / "Full Game.mp4").string();
    {
        // Only 4096 bytes are written, and the stream is closed before the resize. The part that
        // resize_file adds reads as zeros, which the check of the tail relies on.
        std::ofstream(large, std::ios::binary).write(m_content.data(), 4096);
        std::filesystem::resize_file(large, large_size);
    }
    const std::string target = asset_url(m_token_path, large);

    // Readers that take the first bytes of the whole range and then stop reading.
    const std::uint64_t before = resident_bytes();
    std::vector<int> stalled;
    for (int reader = 0; reader < 4; ++reader) {
        stalled.push_back(stalled_reader(m_port, target, m_host, "bytes=" + std::to_string(reader) + "-"));
    }
    for (int fd : stalled) EXPECT_GE(fd, 0);
    // Gives the server time to read ahead as far as it is going to; measured at once, one that
    // loads whole ranges could still look small.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t grown = resident_bytes() - std::min(before, resident_bytes());
    // The limit is 64 MiB, or 67,108,864 bytes, while four whole ranges held in memory would take
    // about 1.6 GB.
    EXPECT_LT(grown, 64u << 20) << "four stalled readers of a " << large_size << "-byte range";

    // Meanwhile a range that ends near the end of the file is answered whole, from a point
    // many chunks in.
    const std::uint64_t start = large_size - 7'654'321;
    Response tail = fetch(m_port, target, m_host, "bytes=" + std::to_string(start) + "-");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.headers["content-range"], "bytes " + std::to_string(start) + "-" + std::to_string(large_size - 1) + "/" +
                                                 std::to_string(large_size));
    EXPECT_EQ(tail.headers["content-length"], "7654321");
    EXPECT_EQ(tail.body.size(), 7'654'321u);
    EXPECT_EQ(tail.body.find_first_not_of('\0'), std::string::npos);
    // Closed only now, so that the four readers are still stalled while the tail is fetched.
    for (int fd : stalled) {
        if (fd >= 0) ::close(fd);
    }
}

TEST_F(AssetEndpoint, AFileThatShrinksMidAnswerEndsTheConnection) {
    // The headers promised the whole range; when the file can no longer give it, a kept-alive
    // client must see the connection end rather than wait for bytes that never come.
    const std::string shrinking = (m_folder / "Recording.mp4").string();
    std::ofstream(shrinking, std::ios::binary).write(m_content.data(), 4096);
    std::filesystem::resize_file(shrinking, 50'000'000);
    // When this returns, the answer for 50,000,000 bytes has begun. The file must shrink after
    // that, or the server would simply answer for a file of 4096 bytes.
    const int fd = stalled_reader(m_port, asset_url(m_token_path, shrinking), m_host, "bytes=0-");
    ASSERT_GE(fd, 0);
    std::filesystem::resize_file(shrinking, 4096);
    std::uint64_t received = 0;
    char buffer[65536];
    ssize_t count;
    while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0) received += static_cast<std::uint64_t>(count);
    // 0 is an orderly close by the server. A connection left open would give -1 once the
    // ten-second timeout set in stalled_reader runs out.
    EXPECT_EQ(count, 0) << "the connection stayed open after " << received << " bytes";
    EXPECT_LT(received, 50'000'000u);
    ::close(fd);
}

TEST_F(AssetEndpoint, TwoHundredSimultaneousRangeRequestsFinishQuickly) {
    // A client that stopped reading a whole-file answer must not hold up anyone else.
    const int stalled = stalled_reader(m_port, m_target, m_host);
    ASSERT_GE(stalled, 0);

    // One thread drives every connection, so the figure is the endpoint's and not the cost
    // of starting two hundred client threads.
    constexpr int clients = 200;
    constexpr std::size_t length = 100'000;
    // One connection in the poll loop. The request goes out first, with sent marking how far, then
    // raw gathers the answer until done is set; fd stays open until the checks after the loop.
    struct Client {
        int fd = -1;
        std::string request;
        std::size_t sent = 0;
        std::string raw;
        bool done = false;
    };
    // Sized once and never resized, because owners holds pointers to its elements.
    std::vector<Client> connections(clients);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto started = std::chrono::steady_clock::now();
    for (int client = 0; client < clients; ++client) {
        Client& each = connections[client];
        // The ranges overlap but stay inside the file: client 199 starts at 2,388,000 and ends at
        // 2,487,999.
        const std::size_t start = static_cast<std::size_t>(client) * 12'000;
        each.request = "GET " + m_target + " HTTP/1.1\r\nHost: " + m_host + "\r\nConnection: close\r\nRange: bytes=" +
                       std::to_string(start) + "-" + std::to_string(start + length - 1) + "\r\n\r\n";
        // On a non-blocking socket connect can return at once with EINPROGRESS, so the two hundred
        // handshakes overlap instead of each waiting for the one before.
        each.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(each.fd, 0);
        const int connected = ::connect(each.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(connected == 0 || errno == EINPROGRESS) << std::strerror(errno);
    }
    // Ends the loop even if some connections hang; their incomplete answers then fail the
    // comparison below.
    const auto deadline = started + std::chrono::seconds(15);
    std::vector<char> buffer(1 << 16);
    for (int open = clients; open > 0 && std::chrono::steady_clock::now() < deadline;) {
        // Both lists are rebuilt together on each pass, so watched[index] belongs to
        // owners[index]. Finished connections are left out, since a closed one would make poll
        // return at once every time.
        std::vector<pollfd> watched;
        std::vector<Client*> owners;
        for (Client& each : connections) {
            if (each.done) continue;
            // A connecting socket becomes writable once the handshake is over, so waiting for
            // POLLOUT covers both connecting and sending.
            const short events = each.sent < each.request.size() ? POLLOUT : POLLIN;
            watched.push_back({each.fd, events, 0});
            owners.push_back(&each);
        }
        // The 100 ms limit brings the loop back to its deadline check even when nothing happens.
        if (::poll(watched.data(), watched.size(), 100) < 0) break;
        for (std::size_t index = 0; index < watched.size(); ++index) {
            Client& each = *owners[index];
            // poll also reports errors and hang-ups that were not asked for; the send or recv
            // below then finds out which it was.
            if (watched[index].revents == 0) continue;
            if (each.sent < each.request.size()) {
                const ssize_t count =
                    ::send(each.fd, each.request.data() + each.sent, each.request.size() - each.sent, MSG_NOSIGNAL);
                if (count > 0) each.sent += static_cast<std::size_t>(count);
                // EAGAIN only means that the socket isn't ready yet. Another error finishes this
                // client, and open has to fall with it or the loop would run to its deadline.
                if (count < 0 && errno != EAGAIN) each.done = true, --open;
                continue;
            }
            const ssize_t count = ::recv(each.fd, buffer.data(), buffer.size(), 0);
            if (count > 0) {
                each.raw.append(buffer.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EAGAIN) {
                each.done = true;
                --open;
            }
        }
    }
    // Taken before the comparisons, so that checking 20 MB of answers doesn't count towards the
    // time.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ::close(stalled);
    for (int client = 0; client < clients; ++client) {
        Client& each = connections[client];
        ::close(each.fd);
        const std::size_t start = static_cast<std::size_t>(client) * 12'000;
        const auto end_of_head = each.raw.find("\r\n\r\n");
        // rfind from position 0 tests only the beginning. compare takes everything after the
        // headers, so an answer that is too long fails just as a short one does.
        const bool whole = each.raw.rfind("HTTP/1.1 206", 0) == 0 && end_of_head != std::string::npos &&
                           each.raw.compare(end_of_head + 4, std::string::npos, m_content, start, length) == 0;
        EXPECT_TRUE(whole) << "client " << client << ": " << each.raw.size() << " bytes, "
                           << each.raw.substr(0, each.raw.find("\r\n"));
    }
    // With a listen queue of 10 the kernel drops most of these connections and the clients
    // retry only after one, three, seven seconds.
    EXPECT_LT(took.count(), 3000) << clients << " simultaneous range requests took " << took.count() << " ms";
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
    // Waits for the first bytes, so that the server is stopped in the middle of an answer and not
    // before it.
    ASSERT_GT(::recv(fd, first, sizeof first, 0), 0);
    m_server.reset();  // returns: the server thread ends and closes the connection
    char rest[65536];
    ssize_t count;
    // Empties what the kernel had already buffered. The result after that tells an orderly close,
    // 0, from a reset or a timeout, -1.
    while ((count = ::recv(fd, rest, sizeof rest, 0)) > 0) {
    }
    EXPECT_EQ(count, 0);
    ::close(fd);
}

}  // namespace
}  // namespace velic::shell
