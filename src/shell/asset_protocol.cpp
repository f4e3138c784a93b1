/*
 * Holds the rules that turn a local path into a URL, and a request back into a path, a byte range
 * and a content type. The functions keep no state and open no files: the caller passes in header
 * text, the file size and the first bytes, and gets plain values back. asset_url and
 * asset_path_from_request mirror each other and must change together, as must decide_range and
 * content_range_header, which prints the decision. Malformed input is answered with a fallback
 * value or nullopt.
 */
#include "shell/asset_protocol.h"

#include <glib.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

namespace velic::shell {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Accepts decimal digits only, so signs, inner spaces and empty text fail before from_chars runs.
// A number too large for 64 bits fails as well and leaves `out` unchanged.
bool parse_unsigned(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The length test comes first, so a head shorter than offset plus pattern is a plain mismatch and
// memcmp stays inside the span.
bool starts_with(std::span<const std::uint8_t> head, std::size_t offset, std::string_view bytes) {
    return head.size() >= offset + bytes.size() && std::memcmp(head.data() + offset, bytes.data(), bytes.size()) == 0;
}

bool looks_like_text(std::span<const std::uint8_t> head) {
    if (head.empty()) return false;
    for (std::uint8_t byte : head) {
        if (byte == 0) return false;
        if (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t' && byte != '\f') return false;
    }
    const char* end = nullptr;
    // On failure `end` points at the first rejected byte. Only a full head of 8192 bytes can be
    // excused, and only when at most three bytes are left: a stop at 8190 passes, one at 8188 does
    // not.
    if (g_utf8_validate(reinterpret_cast<const char*>(head.data()), static_cast<gssize>(head.size()), &end)) return true;
    // A multi-byte character cut at the end of the sniffed bytes is still text.
    return head.size() == sniff_length && reinterpret_cast<const std::uint8_t*>(end) + 4 > head.data() + head.size();
}

}  // namespace

// A syntax error gives the default whole-file decision, while a well-formed range that selects no
// byte is unsatisfiable. For a 1000-byte file "bytes=900-5000" is cut to 900-999, length 100;
// "bytes=1000-" is unsatisfiable; "bytes=5-2" is ignored.
RangeDecision decide_range(std::optional<std::string_view> header, std::uint64_t size) {
    if (!header) return {};
    std::string_view value = trim(*header);
    static constexpr std::string_view unit = "bytes=";
    if (value.size() < unit.size() || g_ascii_strncasecmp(value.data(), unit.data(), unit.size()) != 0) return {};
    value.remove_prefix(unit.size());
    const std::string_view first = trim(value.substr(0, value.find(',')));
    const auto dash = first.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view start_text = trim(first.substr(0, dash));
    const std::string_view end_text = trim(first.substr(dash + 1));
    std::uint64_t start = 0, end = 0;
    if (start_text.empty()) {
        // Suffix range: the last N bytes.
        std::uint64_t suffix = 0;
        if (!parse_unsigned(end_text, suffix)) return {};
        if (suffix == 0 || size == 0) return {RangeOutcome::unsatisfiable, 0, 0};
        // The min keeps the subtraction from wrapping: the last 500 bytes of a 200-byte file start
        // at 0.
        start = size - std::min(suffix, size);
        end = size - 1;
    } else {
        if (!parse_unsigned(start_text, start)) return {};
        if (end_text.empty()) {
            end = size == 0 ? 0 : size - 1;
        } else {
            if (!parse_unsigned(end_text, end) || end < start) return {};
            end = std::min(end, size == 0 ? 0 : size - 1);
        }
        // This also catches an empty file, for which the end of 0 set above is only a placeholder.
        // Past this point end is at least start, so a partial answer has at least one byte.
        if (start >= size) return {RangeOutcome::unsatisfiable, 0, 0};
    }
    return {RangeOutcome::partial, start, end - start + 1};
}

std::string content_range_header(const RangeDecision& decision, std::uint64_t size) {
    if (decision.outcome == RangeOutcome::partial) {
        // The end is inclusive, hence the minus one: start 900 with length 100 in a 1000-byte file
        // prints "bytes 900-999/1000".
        return "bytes " + std::to_string(decision.start) + "-" + std::to_string(decision.start + decision.length - 1) + "/" +
               std::to_string(size);
    }
    return "bytes */" + std::to_string(size);
}

// The first match wins, so the order of the tests matters: signatures come before the text check,
// and specific text forms before plain text. An empty head matches nothing and gets the generic
// binary type.
std::string sniff_content_type(std::span<const std::uint8_t> head) {
    if (head.size() > sniff_length) head = head.first(sniff_length);
    if (starts_with(head, 4, "ftyp")) {
        if (starts_with(head, 8, "qt  ")) return "video/quicktime";
        if (starts_with(head, 8, "M4A ") || starts_with(head, 8, "M4B ")) return "audio/mp4";
        if (starts_with(head, 8, "avif") || starts_with(head, 8, "avis")) return "image/avif";
        if (starts_with(head, 8, "heic") || starts_with(head, 8, "heix") || starts_with(head, 8, "mif1")) return "image/heic";
        if (starts_with(head, 8, "3gp")) return "video/3gpp";
        // A file with the "ftyp" mark but a brand not listed above is taken for MP4.
        return "video/mp4";
    }
    if (starts_with(head, 0, "\x1A\x45\xDF\xA3")) {
        const std::string_view bytes(reinterpret_cast<const char*>(head.data()), head.size());
        return bytes.find("webm") != std::string_view::npos ? "video/webm" : "video/x-matroska";
    }
    if (starts_with(head, 0, "OggS")) return "audio/ogg";
    if (starts_with(head, 0, "RIFF") && starts_with(head, 8, "WAVE")) return "audio/wav";
    if (starts_with(head, 0, "RIFF") && starts_with(head, 8, "AVI ")) return "video/x-msvideo";
    if (starts_with(head, 0, "RIFF") && starts_with(head, 8, "WEBP")) return "image/webp";
    // Besides an ID3 tag, this accepts a bare frame: eleven set bits, then layer bits that are not
    // zero. FF FB passes; FF F1, an ADTS header, has zero layer bits and fails. FF D8 fails the
    // mask and so reaches the JPEG test below.
    if (starts_with(head, 0, "ID3") || (head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 &&
                                        (head[1] & 0x06) != 0)) {
        return "audio/mpeg";
    }
    if (starts_with(head, 0, "fLaC")) return "audio/flac";
    // Transport stream packets are 188 bytes long, so the sync byte must show up again at index
    // 188, which needs at least 189 bytes.
    if (head.size() > 188 && head[0] == 0x47 && head[188] == 0x47) return "video/mp2t";
    if (starts_with(head, 0, "\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts_with(head, 0, "\xFF\xD8\xFF")) return "image/jpeg";
    if (starts_with(head, 0, "GIF87a") || starts_with(head, 0, "GIF89a")) return "image/gif";
    if (starts_with(head, 0, "%PDF-")) return "application/pdf";
    if (starts_with(head, 0, "PK\x03\x04")) return "application/zip";
    if (looks_like_text(head)) {
        std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const auto lower_prefix = [&](std::string_view prefix) {
            return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
        };
        if (lower_prefix("<!doctype html") || lower_prefix("<html")) return "text/html";
        // Must come before the plain XML test, since an SVG file may open with an XML declaration
        // and carry its root element later in the sniffed bytes.
        if (lower_prefix("<svg") || (lower_prefix("<?xml") && text.find("<svg") != std::string_view::npos)) return "image/svg+xml";
        if (lower_prefix("<?xml")) return "application/xml";
        if (lower_prefix("{") || lower_prefix("[")) return "application/json";
        if (lower_prefix("webvtt")) return "text/vtt";
        return "text/plain";
    }
    return "application/octet-stream";
}

std::optional<std::string> asset_path_from_request(std::string_view request_path, std::string_view token) {
    // The two extra characters are the slashes around the token, so the index token.size() + 1
    // below is within the text.
    if (token.empty() || request_path.size() < token.size() + 2 || request_path.front() != '/') return std::nullopt;
    if (request_path.substr(1, token.size()) != token || request_path[token.size() + 1] != '/') return std::nullopt;
    const std::string_view encoded = request_path.substr(token.size() + 2);
    std::unique_ptr<char, decltype(&g_free)> decoded(
        g_uri_unescape_segment(encoded.data(), encoded.data() + encoded.size(), nullptr), g_free);
    if (!decoded) return std::nullopt;  // holds an encoded NUL or is malformed
    std::string path(decoded.get());
    if (path.empty() || path.front() != '/') return std::nullopt;
    return path;
}

// With no reserved characters allowed, slashes are escaped too: "/a b" becomes "%2Fa%20b", a
// single component that asset_path_from_request decodes again.
std::string asset_url(std::string_view origin, std::string_view path) {
    const std::string text(path);
    std::unique_ptr<char, decltype(&g_free)> encoded(g_uri_escape_string(text.c_str(), nullptr, FALSE), g_free);
    return std::string(origin) + "/" + encoded.get();
}

// The comparison is exact, so "localhost:<port>" or an address without a port is refused.
bool asset_host_allowed(std::string_view host, std::uint16_t port) {
    return host == "127.0.0.1:" + std::to_string(port);
}

int listen_backlog(std::optional<std::string_view> somaxconn) {
    std::uint64_t value = 0;
    if (somaxconn) {
        if (parse_unsigned(trim(*somaxconn), value) && value > 0) {
            // The backlog is passed on as an int, so larger values are clamped. The text "4096\n"
            // is trimmed and gives 4096; zero or unreadable text falls through to SOMAXCONN.
            return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
        }
    }
    return SOMAXCONN;
}

}  // namespace velic::shell
