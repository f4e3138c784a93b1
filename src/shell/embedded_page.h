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

}  // namespace velic::page
