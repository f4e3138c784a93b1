#pragma once
// The asset protocol's request rules: address form, byte ranges and content sniffing.
// Plain C++, thread-safe. The server itself is asset_server.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "result.h"

namespace velic::shell {

// The most an answer holds in memory at once: bodies are streamed from the file in chunks of
// at most this many bytes, the next one read only when the connection has taken the last.
inline constexpr std::size_t max_chunk_length = 1'024'000;
inline constexpr std::size_t sniff_length = 8'192;

enum class RangeOutcome {
    whole,          // no usable range: 200 with the whole file
    partial,        // 206 with all of [start, start + length)
    unsatisfiable,  // 416
};

struct RangeDecision {
    RangeOutcome outcome = RangeOutcome::whole;
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

// Decides a Range header for a file of `size` bytes. Only the first range of a list is
// answered, and always in full: the media player does not recover from a short answer to an
// open-ended range. A header that is not a byte range is ignored (whole file).
RangeDecision decide_range(std::optional<std::string_view> header, std::uint64_t size);

// "bytes START-END/SIZE" for a partial answer; "bytes */SIZE" for an unsatisfiable one.
std::string content_range_header(const RangeDecision& decision, std::uint64_t size);

// The content type sniffed from the first bytes of a file (at most sniff_length).
std::string sniff_content_type(std::span<const std::uint8_t> head);

// The local path addressed by a request path "/<token>/<percent-encoded path>"; nullopt when
// the token is missing or wrong or the path is not absolute.
std::optional<std::string> asset_path_from_request(std::string_view request_path, std::string_view token);

// The URL of a local file: origin + "/" + the path percent-encoded as one component.
std::string asset_url(std::string_view origin, std::string_view path);

// True when a Host header names the endpoint itself (127.0.0.1:<port>).
bool asset_host_allowed(std::string_view host, std::uint16_t port);

// The listen queue's length: the system's maximum as /proc/sys/net/core/somaxconn states it
// (`somaxconn`, the file's text), else SOMAXCONN. A short queue makes the kernel drop
// simultaneous connections, which the media player then retries only seconds later.
int listen_backlog(std::optional<std::string_view> somaxconn);

}  // namespace velic::shell
