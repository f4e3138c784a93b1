#pragma once
// The page's files, embedded Brotli-compressed in the executable at build time.

#include <cstddef>
#include <span>

namespace velic::page {

struct EmbeddedFile {
    const char* path;  // begins with "/", e.g. "/index.html"
    const unsigned char* data;
    std::size_t compressed_size;
    std::size_t original_size;
};

std::span<const EmbeddedFile> embedded_files();

// SHA-256 source expressions ('sha256-<base64>') of the page's scripts, for a
// content-security policy.
std::span<const char* const> script_digests();

}  // namespace velic::page
