/*
 * Maps page addresses to embedded Brotli-compressed files and unpacks them. page_path_of strips
 * the origin and leaves a path that find_page_file accepts, query included; the entry found there
 * is what decompress_page_file expands. The functions keep no state between calls.
 */
#include "shell/page_scheme.h"

#include <brotli/decode.h>
#include <glib.h>

#include <memory>

namespace velic::shell {

namespace {

std::string percent_decode(std::string_view text) {
    // GLib returns null for a malformed escape or an escaped zero byte; the text is then used
    // undecoded.
    std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr),
                                                     g_free);
    return decoded ? std::string(decoded.get()) : std::string(text);
}

const page::EmbeddedFile* find_exact(std::span<const page::EmbeddedFile> files, std::string_view path) {
    for (const auto& file : files) {
        if (path == file.path) return &file;
    }
    return nullptr;
}

}  // namespace

// For "/docs/?x=1" the names tried are "/docs/", "/docs/.html", "/docs/index.html" and at last
// "/index.html". Null comes back only when the list lacks "/index.html" too.
const page::EmbeddedFile* find_page_file(std::span<const page::EmbeddedFile> files, std::string_view request_path) {
    // Cut before decoding, so an escaped "%3F" stays part of the name instead of starting a query.
    std::string_view raw = request_path.substr(0, request_path.find_first_of("?#"));
    std::string path = percent_decode(raw);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    if (path == "/") return find_exact(files, "/index.html");
    if (const auto* file = find_exact(files, path)) return file;
    if (const auto* file = find_exact(files, path + ".html")) return file;
    // Trailing slashes go first, or "/docs/" would be looked up as "/docs//index.html".
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (const auto* file = find_exact(files, folder + "/index.html")) return file;
    return find_exact(files, "/index.html");
}

std::string page_content_type(std::string_view path) {
    // The last dot counts: "/app.min.js" gives "js". Without a dot the extension is empty and the
    // generic binary type is returned.
    const auto dot = path.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (extension == "html" || extension == "htm") return "text/html";
    if (extension == "js" || extension == "mjs") return "text/javascript";
    if (extension == "css") return "text/css";
    if (extension == "json" || extension == "map") return "application/json";
    if (extension == "svg") return "image/svg+xml";
    if (extension == "png") return "image/png";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    if (extension == "webp") return "image/webp";
    if (extension == "ico") return "image/x-icon";
    if (extension == "woff2") return "font/woff2";
    if (extension == "woff") return "font/woff";
    if (extension == "ttf") return "font/ttf";
    if (extension == "wasm") return "application/wasm";
    if (extension == "txt") return "text/plain";
    return "application/octet-stream";
}

Result<std::string> decompress_page_file(const page::EmbeddedFile& file) {
    std::string content(file.original_size, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written, so a file
    // that unpacks to fewer bytes than recorded is refused as well.
    std::size_t decoded_size = file.original_size;
    const auto result = BrotliDecoderDecompress(file.compressed_size, file.data, &decoded_size,
                                                reinterpret_cast<std::uint8_t*>(content.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.original_size) {
        return fail(std::string("the page file ") + file.path + " could not be decompressed");
    }
    return content;
}

std::optional<std::string> page_path_of(std::string_view uri) {
    const std::string prefix = std::string(page_origin);
    if (uri.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = uri.substr(prefix.size());
    if (rest.empty()) return std::string("/");
    if (rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;  // e.g. localhost.evil
    if (rest.front() != '/') return std::string("/");
    return std::string(rest);
}

}  // namespace velic::shell
