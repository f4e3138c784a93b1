#pragma once
// Minisign key pairs and signature files made in the test with libsodium, in the forms the
// minisign tool writes: a public-key file of two lines and a signature file of four, each
// handed to the update service as base-64 of the whole file.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

#include "updater.h"

namespace velic::updater::testing {

struct TestKeyPair {
    KeyId key_id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

inline std::string to_base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

template <std::size_t N>
std::string_view as_text(const std::array<unsigned char, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

inline TestKeyPair make_key_pair() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    TestKeyPair pair;
    crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
    randombytes_buf(pair.key_id.data(), pair.key_id.size());
    return pair;
}

// The public-key file as minisign writes it.
inline std::string public_key_file(const TestKeyPair& pair, std::string_view line_end = "\n") {
    const std::string key_line = to_base64(std::string("Ed") + std::string(as_text(pair.key_id)) +
                                           std::string(as_text(pair.public_key)));
    return "untrusted comment: minisign public key " + key_id_text(pair.key_id) + std::string(line_end) + key_line +
           std::string(line_end);
}

// What the build and the page carry: base-64 of the public-key file.
inline std::string configured_key(const TestKeyPair& pair) { return to_base64(public_key_file(pair)); }

struct SignOptions {
    bool prehashed = true;                                  // "ED", else legacy "Ed"
    std::string trusted_comment = "timestamp:1765000000\tfile:velic-zizi-update\thashed";
};

// The signature file as minisign writes it.
inline std::string signature_file(const TestKeyPair& pair, std::string_view bytes, const SignOptions& options = {}) {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    if (options.prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           nullptr, 0);
        crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), pair.secret_key.data());
    } else {
        crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size(), pair.secret_key.data());
    }
    const std::string global_message = std::string(as_text(signature)) + options.trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), pair.secret_key.data());
    const std::string signature_line = to_base64(std::string(options.prehashed ? "ED" : "Ed") +
                                                 std::string(as_text(pair.key_id)) + std::string(as_text(signature)));
    return "untrusted comment: signature from minisign secret key\n" + signature_line + "\ntrusted comment: " +
           options.trusted_comment + "\n" + to_base64(as_text(global)) + "\n";
}

// What the manifest carries: base-64 of the signature file.
inline std::string manifest_signature(const TestKeyPair& pair, std::string_view bytes, const SignOptions& options = {}) {
    return to_base64(signature_file(pair, bytes, options));
}

// An installer program that records what it was started with into `record` (written whole
// through a rename): each argument ("arg ..."), its session and process ids, where its
// standard streams lead and every descriptor it holds ("fd <n> <target>").
inline std::string recording_installer(const std::string& record) {
    return "#!/bin/sh\n"
           "out='" + record + "'\n"
           "fds=$(ls -l /proc/$$/fd/ 2>/dev/null | sed -n 's/.* \\([0-9][0-9]*\\) -> \\(.*\\)/fd \\1 \\2/p')\n"
           "{\n"
           "  for argument in \"$@\"; do printf 'arg %s\\n' \"$argument\"; done\n"
           "  printf 'pid %s\\n' \"$$\"\n"
           "  printf 'session %s\\n' \"$(cut -d' ' -f6 /proc/$$/stat)\"\n"
           "  printf '%s\\n' \"$fds\"\n"
           "} > \"$out.tmp\"\n"
           "mv \"$out.tmp\" \"$out\"\n";
}

}  // namespace velic::updater::testing
