/*
 * Serves local files over HTTP from a thread of its own. start() makes the token and the thread,
 * then waits on a promise until run() has a listening socket or an error; requests then go from
 * handle() to serve(), which checks method, host, token and scope before it opens the file. Bodies
 * are fed by append_next_chunk, called once directly and then after each written chunk. The token
 * and scope are set before the thread starts and the port before the promise is fulfilled, so
 * these members need no lock. The destructor stops the loop and joins the thread.
 */
#include "shell/asset_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "access_list.h"
#include "shell/asset_protocol.h"

namespace velic::shell {

namespace {

// A byte range of a file streamed chunk by chunk as the connection takes it: the next chunk
// is read only when the last one has been written, so a connection holds at most one chunk
// however slowly its client reads.
struct Stream {
    // Owned by this object and closed in its destructor. A copy would close the descriptor twice,
    // so the one heap instance is passed by pointer.
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t remaining = 0;
    ~Stream() {
        if (fd >= 0) ::close(fd);
    }
};

// Adds at most one chunk, or completes the body when nothing remains. A range of 2,500,000 bytes
// goes out as 1,024,000, 1,024,000 and 452,000 bytes, and the call after that finds zero
// remaining.
void append_next_chunk(SoupServerMessage* message, Stream* stream) {
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    if (stream->remaining == 0) {
        soup_message_body_complete(body);
        return;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(stream->remaining, max_chunk_length));
    auto* buffer = static_cast<char*>(g_malloc(wanted));
    ssize_t count;
    do {
        // pread takes an explicit offset, so the earlier sniffing read has no effect on where the
        // body starts. A read interrupted by a signal is tried again.
        count = ::pread(stream->fd, buffer, wanted, static_cast<off_t>(stream->offset));
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        // The file shrank or failed: the answer cannot hold what its headers promised, so the
        // connection ends here and the client sees a short answer instead of waiting for it.
        g_free(buffer);
        stream->remaining = 0;
        if (GSocket* socket = soup_server_message_get_socket(message)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
        soup_message_body_complete(body);
        return;
    }
    stream->offset += static_cast<std::uint64_t>(count);
    // Counts what was really read, not what was asked for, so a short read just leaves more for
    // the next chunk.
    stream->remaining -= static_cast<std::uint64_t>(count);
    // The body takes over the buffer here, which is why only the failure path frees it.
    soup_message_body_append_take(body, reinterpret_cast<guchar*>(buffer), static_cast<gsize>(count));
}

void on_wrote_chunk(SoupServerMessage* message, gpointer data) { append_next_chunk(message, static_cast<Stream*>(data)); }

void free_stream(gpointer data, GClosure*) { delete static_cast<Stream*>(data); }

void not_found(SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
}

// Takes over `fd` and streams [offset, offset + length) of it as the answer's body.
void stream_body(SoupServerMessage* message, int fd, std::uint64_t offset, std::uint64_t length) {
    auto* stream = new Stream{fd, offset, length};
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    // Without this the body would keep the chunks already written, and memory would grow with the
    // size of the range.
    soup_message_body_set_accumulate(body, FALSE);
    // The signal connection owns the stream: free_stream runs when the handler is removed, at the
    // latest with the message, so the file is also closed when a client leaves halfway.
    g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(on_wrote_chunk), stream, free_stream, GConnectFlags(0));
    append_next_chunk(message, stream);
}

// A loopback listening socket with the system's longest listen queue: libsoup's own listens
// with a queue of 10, and simultaneous connections beyond it wait for the kernel's retries.
Result<GObjectPtr<GSocket>> listening_socket() {
    GErrorOut error;
    GObjectPtr<GSocket> socket =
        adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error.out()));
    if (!socket) return fail(error.message());
    gchar* somaxconn_text = nullptr;
    std::optional<std::string_view> somaxconn;
    // A failed read is no error: the optional stays empty and listen_backlog falls back to its
    // default. The view points into somaxconn_text, which its owner frees at the end of the
    // function.
    if (g_file_get_contents("/proc/sys/net/core/somaxconn", &somaxconn_text, nullptr, nullptr)) somaxconn = somaxconn_text;
    const GCharPtr somaxconn_owner(somaxconn_text);
    // Has to come before g_socket_listen, because a backlog set later has no effect.
    g_socket_set_listen_backlog(socket.get(), listen_backlog(somaxconn));
    GObjectPtr<GInetAddress> loopback = adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    // Port 0 lets the system pick a free port; run() reads the chosen one back from the server.
    GObjectPtr<GSocketAddress> address = adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!g_socket_bind(socket.get(), address.get(), FALSE, error.out()) || !g_socket_listen(socket.get(), error.out())) {
        return fail(error.message());
    }
    return socket;
}

}  // namespace

// The scope is a list of path patterns, one of which must match for a file to be served. An empty
// list therefore refuses every path.
AssetServer::AssetServer(std::vector<std::string> scope) : m_scope(std::move(scope)) {}

AssetServer::~AssetServer() {
    if (m_thread.joinable()) {
        // The flag is set before the wake-up, so the loop sees it when its blocking iteration
        // returns. In the other order the thread could check the old value and block again.
        m_stopping = true;
        g_main_context_wakeup(m_context);
        m_thread.join();
    }
    // Released only after the join, since the server thread uses the context until run() returns.
    if (m_context) g_main_context_unref(m_context);
}

// Calling it again while the thread exists returns the same origin. After a failure the thread has
// been joined, so another attempt starts over with a new token.
Result<std::string> AssetServer::start() {
    if (m_thread.joinable()) return m_origin;
    unsigned char random[16];
    for (auto& byte : random) byte = static_cast<unsigned char>(g_random_int_range(0, 256));
    m_token.clear();
    static constexpr char hex[] = "0123456789abcdef";
    for (unsigned char byte : random) {
        // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 16 bytes make a
        // token of 32 characters.
        m_token += hex[byte >> 4];
        m_token += hex[byte & 15];
    }
    if (!m_context) m_context = g_main_context_new();
    std::promise<std::string> ready;
    std::future<std::string> started = ready.get_future();
    try {
        // `ready` is a local captured by reference. That holds because start() waits below until
        // run() has set the value.
        m_thread = std::thread([this, &ready] { run(ready); });
    } catch (const std::system_error& error) {
        return fail(std::string("the asset protocol could not start: ") + error.what());
    }
    const std::string error = started.get();
    if (!error.empty()) {
        // On an error run() skips its loop and returns after cleaning up, so this join is short
        // and leaves m_thread free for a later start.
        m_thread.join();
        return fail(error);
    }
    m_origin = "http://127.0.0.1:" + std::to_string(m_port) + "/" + m_token;
    return m_origin;
}

// The server thread: the server is made, listens, serves and is destroyed here, inside the
// thread's own main context.
void AssetServer::run(std::promise<std::string>& ready) {
    // libsoup attaches its sources to the thread-default context, so this must precede the server
    // and the listening. Otherwise the loop below would not see the connections.
    g_main_context_push_thread_default(m_context);
    // The first nullptr is the property's value, which turns the Server header off; the second
    // ends the argument list.
    GObjectPtr<SoupServer> server =
        adopt(static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, "server-header", nullptr, nullptr)));
    // A null path registers the handler for all paths. It gets a raw `this`, which stays valid
    // because the destructor joins this thread.
    soup_server_add_handler(server.get(), nullptr, &AssetServer::handle, this, nullptr);
    std::string error;
    GErrorOut listen_error;
    Result<GObjectPtr<GSocket>> socket = listening_socket();
    if (!socket) {
        error = "the asset protocol could not start: " + socket.error();
    } else if (!soup_server_listen_socket(server.get(), socket->get(), SoupServerListenOptions(0), listen_error.out())) {
        error = std::string("the asset protocol could not start: ") + listen_error.message();
    } else if (GSList* uris = soup_server_get_uris(server.get())) {
        m_port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    } else {
        error = "the asset protocol has no address";
    }
    // Must be worked out before the next line moves the error text away.
    const bool serving = error.empty();
    ready.set_value(std::move(error));  // `ready` is gone after this
    while (serving && !m_stopping) g_main_context_iteration(m_context, TRUE);
    soup_server_disconnect(server.get());
    server.reset();
    // Lets closed connections finish their clean-up before the context goes.
    for (int round = 0; round < 100 && g_main_context_iteration(m_context, FALSE); ++round) {
    }
    g_main_context_pop_thread_default(m_context);
}

void AssetServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
    static_cast<AssetServer*>(self)->serve(message, path);
}

void AssetServer::serve(SoupServerMessage* message, const char*) {
    const char* method = soup_server_message_get_method(message);
    // HEAD runs through the same checks and headers as GET and differs only in sending no body.
    const bool head = g_strcmp0(method, "HEAD") == 0;
    if (!head && g_strcmp0(method, "GET") != 0) {
        soup_server_message_set_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return;
    }
    // Answers go out at once: without this, a range's body waits on the client's delayed
    // acknowledgement of the headers.
    if (GSocket* socket = soup_server_message_get_socket(message)) {
        g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
    }
    SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(message);
    const char* host = soup_message_headers_get_one(request_headers, "Host");
    if (!host || !asset_host_allowed(host, m_port)) return not_found(message);
    // The path as sent (still percent-encoded), so an encoded "/" stays inside one component.
    GUri* uri = soup_server_message_get_uri(message);
    const char* raw_path = g_uri_get_path(uri);
    auto local_path = asset_path_from_request(raw_path ? raw_path : "", m_token);
    if (!local_path) return not_found(message);
    // The scope check and open() below use this same string, so the path that was matched is the
    // path that is opened.
    const std::string normalized = normalize_lexically(*local_path).string();
    if (std::none_of(m_scope.begin(), m_scope.end(),
                     [&](const std::string& pattern) { return path_matches(pattern, normalized); })) {
        soup_server_message_set_status(message, SOUP_STATUS_FORBIDDEN, nullptr);
        return;
    }

    const int fd = ::open(normalized.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return not_found(message);
    struct stat info {};
    // Checks the opened descriptor, not the path, so the answer concerns the very file being read.
    // Directories can be opened for reading too and are turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return not_found(message);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);

    std::vector<std::uint8_t> head_bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, sniff_length)));
    ssize_t sniffed = head_bytes.empty() ? 0 : ::pread(fd, head_bytes.data(), head_bytes.size(), 0);
    // A failed or empty read leaves no bytes, and the type then falls back to
    // application/octet-stream instead of failing the request.
    head_bytes.resize(sniffed > 0 ? static_cast<std::size_t>(sniffed) : 0);
    const std::string content_type = sniff_content_type(head_bytes);

    SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(response_headers, "Accept-Ranges", "bytes");
    soup_message_headers_replace(response_headers, "Cache-Control", "no-store");

    const char* range_header = soup_message_headers_get_one(request_headers, "Range");
    const RangeDecision range =
        decide_range(range_header ? std::optional<std::string_view>(range_header) : std::nullopt, size);

    if (range.outcome == RangeOutcome::unsatisfiable) {
        ::close(fd);
        soup_message_headers_replace(response_headers, "Content-Range", content_range_header(range, size).c_str());
        soup_server_message_set_status(message, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE, nullptr);
        return;
    }
    std::uint64_t offset = 0;
    std::uint64_t length = size;
    if (range.outcome == RangeOutcome::partial) {
        soup_message_headers_replace(response_headers, "Content-Range", content_range_header(range, size).c_str());
        soup_server_message_set_status(message, SOUP_STATUS_PARTIAL_CONTENT, nullptr);
        offset = range.start;
        length = range.length;
    } else {
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    }
    soup_message_headers_set_content_type(response_headers, content_type.c_str(), nullptr);
    // Promises exactly the bytes append_next_chunk must deliver; for a partial answer this is the
    // range's length, not the file's.
    soup_message_headers_set_content_length(response_headers, static_cast<goffset>(length));
    // A length of zero arises only for an empty file sent whole, since a partial range has at
    // least one byte.
    if (head || length == 0) {
        ::close(fd);
        return;
    }
    stream_body(message, fd, offset, length);
}

}  // namespace velic::shell
