// Build tool: compresses every file of the built page with Brotli and writes a
// C++ source that holds them, looked up by their path ("/index.html", ...).
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_page <dist folder> <output.cpp>\n";
        return 2;
    }
    const fs::path dist = argv[1];
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "embed_page: no files in " << dist << "\n";
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "// Generated at build time from the page build. Do not edit.\n"
        << "#include \"shell/embedded_page.h\"\n\nnamespace velic::page {\nnamespace {\n";
    std::vector<std::string> records;
    std::vector<std::string> digests;
    std::size_t index = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t compressed_size = BrotliEncoderMaxCompressedSize(raw.size());
        if (compressed_size == 0) compressed_size = raw.size() + 1024;
        std::vector<std::uint8_t> compressed(compressed_size);
        if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                   raw.data(), &compressed_size, compressed.data())) {
            std::cerr << "embed_page: compression failed for " << file << "\n";
            return 1;
        }
        out << "const unsigned char file_" << index << "[] = {";
        for (std::size_t i = 0; i < compressed_size; ++i) {
            if (i % 24 == 0) out << "\n";
            out << static_cast<unsigned>(compressed[i]) << ",";
        }
        out << "};\n";
        std::string path = "/" + fs::relative(file, dist).generic_string();
        if (file.extension() == ".js") {
            // A content-security-policy source expression for the script: 'sha256-<base64>'.
            unsigned char hash[crypto_hash_sha256_BYTES];
            crypto_hash_sha256(hash, raw.data(), raw.size());
            char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
            sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
            digests.push_back("'sha256-" + std::string(encoded) + "'");
        }
        records.push_back("{\"" + path + "\", file_" + std::to_string(index) + ", " + std::to_string(compressed_size) +
                          ", " + std::to_string(raw.size()) + "}");
        ++index;
    }
    out << "const EmbeddedFile all_files[] = {\n";
    for (const auto& record : records) out << "    " << record << ",\n";
    out << "};\n"
        << "const char* const all_digests[] = {\n";
    for (const auto& digest : digests) out << "    \"" << digest << "\",\n";
    out << "    nullptr,\n};\n}  // namespace\n\n"
        << "std::span<const EmbeddedFile> embedded_files() { return all_files; }\n"
        << "std::span<const char* const> script_digests() { return std::span(all_digests, " << digests.size()
        << "); }\n\n}  // namespace velic::page\n";
    return out ? 0 : 1;
}
