/*
 * Finds, downloads, verifies and starts an update. UpdateService::check fetches the manifest and
 * compares versions; download streams the package through https_fetch into a PackageSink, whose
 * thread writes it with an InstallerWriter and hashes it, and then checks the minisign signature;
 * install starts the file. The calls go in that order, and install accepts a download just for the
 * very PendingUpdate object it was made from. The package's private folder passes from the
 * InstallerWriter to the DownloadedUpdate, and its owner at the time removes it on failure. Faults
 * travel as ready sentences in Status and Result.
 */
#include "updater.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <regex>
#include <thread>
#include <utility>

#include "json_reading.h"
#include "platform/files.h"
#include "platform/process.h"

namespace velic::updater {

namespace fs = std::filesystem;
using json = nlohmann::json;

// ---- configuration -----------------------------------------------------------------------

UpdaterConfig updater_config(const UpdaterSettings& settings,
                             [[maybe_unused]] const std::function<const char*(const char*)>& environment) {
    UpdaterConfig config;
    // Just the first endpoint is used; with an empty list the endpoint keeps its default.
    if (!settings.endpoints.empty()) config.endpoint = settings.endpoints.front();
    config.pubkey = settings.pubkey;
    config.install_mode = settings.install_mode;
#ifdef VELIC_TEST_HOOKS
    // In builds with the test hooks a set variable replaces the endpoint or the key even when it
    // is empty, while an empty CA file name is ignored.
    if (const char* endpoint = environment("VELIC_TEST_UPDATER_ENDPOINT")) config.endpoint = endpoint;
    if (const char* pubkey = environment("VELIC_TEST_UPDATER_PUBKEY")) config.pubkey = pubkey;
    if (const char* ca_file = environment("VELIC_TEST_UPDATER_CA_FILE"); ca_file && *ca_file) config.ca_file = ca_file;
#endif
    return config;
}

// ---- the release manifest ----------------------------------------------------------------

namespace {

std::string in_quotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// What a manifest's member is, in words.
std::string kind_of(const json& value) {
    switch (value.type()) {
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list";
        case json::value_t::string: return "a text";
        case json::value_t::boolean: return "true or false";
        case json::value_t::null: return "null";
        // nlohmann::json keeps signed, unsigned and floating numbers as separate types; they share
        // this branch.
        default: return "a number";
    }
}

// Fetches a member that must exist and be a string. The where text is empty for the top level or
// names the platform entry, so that the sentence tells which object was at fault.
Result<std::string> manifest_text(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) return fail("The update manifest" + where + " has no " + in_quotes(key) + " member.");
    if (!found->is_string()) {
        return fail("The update manifest" + where + "'s " + in_quotes(key) + " is " + kind_of(*found) +
                    ", not a text.");
    }
    return found->get<std::string>();
}

bool is_rfc3339_date_time(const std::string& text) {
    // regex_match needs the whole text to fit, so "2030-01-02T03:04:05Z" passes and the same text
    // with something after it does not. The static pattern is compiled once, on first use.
    static const std::regex pattern(
        R"(\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2}))");
    return std::regex_match(text, pattern);
}

}  // namespace

// Checks from the outside in and stops at the first fault: JSON syntax, duplicate members, the
// object, its fields, then the entry for this platform. A manifest is returned when every check
// has passed, never a half-filled one.
Result<ReleaseManifest> parse_release_manifest(std::string_view text) {
    JsonParse parsed = parse_json_limited(text);
    if (!parsed.ok()) return fail("The update manifest is not valid JSON: " + parsed.error->reason + ".");
    // Two members of one name could be read either way, so the manifest is refused instead of
    // letting one of them win.
    if (!parsed.duplicates.empty()) {
        const DuplicateField& duplicate = parsed.duplicates.front();
        return fail("The update manifest names the member " + in_quotes(duplicate.key) + " twice.");
    }
    const json& manifest = parsed.value;
    if (!manifest.is_object()) return fail("The update manifest is " + kind_of(manifest) + ", not a JSON object.");

    ReleaseManifest release;
    Result<std::string> version = manifest_text(manifest, "version", "");
    if (!version) return fail(version.error());
    Result<SemanticVersion> semantic = SemanticVersion::parse(*version);
    if (!semantic) {
        return fail("The update manifest's \"version\" " + in_quotes(*version) + " is not a semantic version.");
    }
    // The text is kept beside the parsed version: comparison uses the parsed form, the page is
    // shown the version as written.
    release.version_text = *version;
    release.version = std::move(*semantic);

    Result<std::string> notes = manifest_text(manifest, "notes", "");
    if (!notes) return fail(notes.error());
    release.notes = std::move(*notes);
    Result<std::string> pub_date = manifest_text(manifest, "pub_date", "");
    if (!pub_date) return fail(pub_date.error());
    if (!is_rfc3339_date_time(*pub_date)) {
        return fail("The update manifest's \"pub_date\" " + in_quotes(*pub_date) + " is not an RFC 3339 date and time.");
    }
    release.pub_date = std::move(*pub_date);

    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end()) return fail("The update manifest has no \"platforms\" member.");
    if (!platforms->is_object()) {
        return fail("The update manifest's \"platforms\" is " + kind_of(*platforms) + ", not an object.");
    }
    // Entries for other platforms are not looked at, so a fault in one of them does not block this
    // update.
    const auto entry = platforms->find(platform_key);
    if (entry == platforms->end()) {
        return fail(std::string("The update manifest has no ") + in_quotes(platform_key) + " entry in \"platforms\".");
    }
    const std::string where = std::string(" entry ") + in_quotes(platform_key);
    if (!entry->is_object()) {
        return fail("The update manifest" + where + " is " + kind_of(*entry) + ", not an object.");
    }
    Result<std::string> url = manifest_text(*entry, "url", where);
    if (!url) return fail(url.error());
    // The function's own sentence is replaced by one that says where in the manifest the address
    // stands.
    if (Status https = check_https_url(*url); !https) {
        return fail("The update manifest" + where + "'s \"url\" " + in_quotes(*url) + " is not an HTTPS address.");
    }
    Result<std::string> signature = manifest_text(*entry, "signature", where);
    if (!signature) return fail(signature.error());
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    // The whole manifest is kept, with members not read here; update_record hands it to the page
    // as rawJson.
    release.raw = manifest;
    return release;
}

// The comparison is strict: the running version itself or an older one is no update.
bool offers_newer_version(const SemanticVersion& offered, const SemanticVersion& running) { return offered > running; }

Status check_https_url(std::string_view url) {
    const std::string text(url);
    // c_str() would end at the NUL, and curl would judge a shorter address than the caller holds.
    if (platform::contains_nul(text)) return fail("The address " + in_quotes(text) + " is not an HTTPS address.");
    CURLU* handle = curl_url();
    if (!handle) return fail("The address could not be read.");
    // The outcome starts as a failure, and just the full match below changes it, so the other
    // paths need no sentence of their own.
    Status outcome = fail("The address " + in_quotes(text) + " is not an HTTPS address.");
    // With flags 0 curl guesses no scheme: "example.org/x" without one is refused here.
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host &&
            std::string_view(scheme) == "https" && *host) {
            outcome = success();
        }
        // curl allocates both texts for the caller. One may still be null after a failed get,
        // which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return outcome;
}

Status check_installer_program(std::string_view bytes) {
    // The literal is split after \x7f because a hex escape takes as many hex digits as follow, and
    // the E of ELF is one.
    if (bytes.starts_with("#!/bin/sh") || bytes.starts_with("\x7f" "ELF")) return success();
    return fail("The downloaded update is not an installer program for Linux.");
}

// ---- minisign ----------------------------------------------------------------------------

namespace {

bool sodium_ready() {
    // sodium_init gives 0 on the first start, 1 when already started and -1 on failure. The static
    // makes the call once, even when threads arrive together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> decode_base64(std::string_view text) {
    const std::string trimmed = trim(text);
    // Empty text counts as an error here, not as zero decoded bytes.
    if (trimmed.empty()) return std::nullopt;
    // Large enough in any case: four characters decode to at most three bytes. The real length is
    // set at the end.
    std::string decoded(trimmed.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character that is not base-64 and still
    // reports success. The comparison with the text's end is what rejects rubbish after valid
    // data.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), trimmed.data(),
                          trimmed.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != trimmed.data() + trimmed.size()) {
        return std::nullopt;
    }
    decoded.resize(length);
    return decoded;
}

// The file's lines, each without its line feed and a carriage return before it.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test includes start == size so that a text without a final line feed ends properly: for
    // "a\nb" the starts are 0, 2 and then 4, which is past the size of 3.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // A final line feed leaves one empty line behind it; blank lines at the end are no content.
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
    return lines;
}

template <std::size_t N>
void copy_into(std::array<unsigned char, N>& target, const std::string& source, std::size_t offset) {
    // There is no bounds check: offset + N must lie within source. The parsers compare the decoded
    // size with the exact layout before they copy.
    std::memcpy(target.data(), source.data() + offset, N);
}

}  // namespace

std::string key_id_text(const KeyId& key_id) {
    // Minisign shows the id as a little-endian 64-bit number.
    std::string text;
    // Two hex digits and the closing NUL.
    char digits[3];
    // Walks from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 are shown as
    // 0807060504030201.
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        std::snprintf(digits, sizeof digits, "%02X", *byte);
        text += digits;
    }
    return text;
}

// There are two layers of base-64. The configured text is a whole encoded key file, and the second
// line of that file is base-64 again and holds the binary key.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    if (!sodium_ready()) return fail("The update public key cannot be checked: libsodium did not start.");
    const std::optional<std::string> file = decode_base64(text);
    if (!file) return fail("The update public key of this build is not valid base-64.");
    const std::vector<std::string> lines = lines_of(*file);
    if (lines.size() != 2) {
        return fail("The update public key of this build is not a minisign public key file of two lines.");
    }
    if (!lines[0].starts_with("untrusted comment:")) {
        return fail("The update public key of this build does not begin with an \"untrusted comment:\" line.");
    }
    const std::optional<std::string> key_line = decode_base64(lines[1]);
    // The layout is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all, which gives the
    // copy offsets 2 and 10.
    if (!key_line || key_line->size() != 2 + 8 + 32 || !key_line->starts_with("Ed")) {
        return fail("The update public key of this build has no Ed25519 key line.");
    }
    MinisignPublicKey key;
    copy_into(key.key_id, *key_line, 2);
    copy_into(key.key, *key_line, 10);
    return key;
}

// Reads the same double encoding as the public key, but from four lines: a comment, the signature,
// the trusted comment and the global signature.
Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    if (!sodium_ready()) return fail("The update signature cannot be checked: libsodium did not start.");
    const std::optional<std::string> file = decode_base64(text);
    if (!file) return fail("The update signature is not valid base-64.");
    const std::vector<std::string> lines = lines_of(*file);
    if (lines.size() != 4) return fail("The update signature is not a minisign signature file of four lines.");
    if (!lines[0].starts_with("untrusted comment:")) {
        return fail("The update signature does not begin with an \"untrusted comment:\" line.");
    }
    const std::optional<std::string> signature_line = decode_base64(lines[1]);
    // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
    if (!signature_line || signature_line->size() != 2 + 8 + 64) {
        return fail("The update signature's signature line is not a minisign signature.");
    }
    MinisignSignature signature;
    // The two marks differ just in the case of the second letter, so the comparison must stay
    // case-sensitive. They decide whether the file's hash or the file itself was signed.
    const std::string algorithm = signature_line->substr(0, 2);
    if (algorithm == "ED") {
        signature.algorithm = SignatureAlgorithm::prehashed;
    } else if (algorithm == "Ed") {
        signature.algorithm = SignatureAlgorithm::legacy;
    } else {
        return fail("The update signature uses an unknown algorithm.");
    }
    copy_into(signature.key_id, *signature_line, 2);
    copy_into(signature.signature, *signature_line, 10);
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (!lines[2].starts_with(trusted_prefix)) {
        return fail("The update signature has no \"trusted comment: \" line.");
    }
    // Stored without its prefix, because the global signature covers the text after the prefix.
    signature.trusted_comment = lines[2].substr(trusted_prefix.size());
    const std::optional<std::string> global = decode_base64(lines[3]);
    if (!global || global->size() != 64) return fail("The update signature's global signature is malformed.");
    copy_into(signature.global_signature, *global, 0);
    return signature;
}

// For a prehashed signature a given prehash stands in for the bytes, which may then be empty. For
// the legacy form the prehash is ignored and bytes must be the whole file.
Status verify_minisign(std::string_view bytes, const MinisignPublicKey& key, const MinisignSignature& signature,
                       const Blake2b512* prehash) {
    if (!sodium_ready()) return fail("The update signature cannot be checked: libsodium did not start.");
    // Compared first, so that a file signed with another key gets a sentence naming both keys
    // instead of a plain mismatch.
    if (signature.key_id != key.key_id) {
        return fail("The update signature was made with key " + key_id_text(signature.key_id) +
                    ", not with this build's key " + key_id_text(key.key_id) + ".");
    }
    int verified = -1;
    if (signature.algorithm == SignatureAlgorithm::prehashed) {
        // The signature is over the 64-byte BLAKE2b hash; an array of another size would yield a
        // different hash.
        static_assert(std::tuple_size_v<Blake2b512> == crypto_generichash_BYTES_MAX);
        Blake2b512 hash{};
        if (prehash) {
            hash = *prehash;
        } else {
            crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size(), nullptr, 0);
        }
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
    } else {
        verified = crypto_sign_verify_detached(signature.signature.data(),
                                               reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                               key.key.data());
    }
    if (verified != 0) return fail("The update signature does not match the downloaded file.");
    // The global signature covers the 64 signature bytes followed by the trusted comment. This
    // ties the comment to this signature, so a comment taken from another file does not pass.
    std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global_message.data()),
                                    global_message.size(), key.key.data()) != 0) {
        return fail("The update signature's trusted comment does not match its global signature.");
    }
    return success();
}

// Does the whole check from texts: key, signature, then verification, with the first fault
// returned. UpdateService::download takes the same steps apart, to read both texts before the
// transfer.
Status verify_update_signature(std::string_view bytes, std::string_view pubkey_text, std::string_view signature_text,
                               const Blake2b512* prehash) {
    Result<MinisignPublicKey> key = parse_minisign_public_key(pubkey_text);
    if (!key) return fail(key.error());
    Result<MinisignSignature> signature = parse_minisign_signature(signature_text);
    if (!signature) return fail(signature.error());
    return verify_minisign(bytes, *key, *signature, prehash);
}

// ---- transport ---------------------------------------------------------------------------

namespace {

// What curl's callbacks and https_fetch share during one transfer. A callback can just tell curl
// to stop, so it records the reason here and https_fetch turns it into a sentence afterwards. The
// options and observer are borrowed and must live until curl_easy_perform has returned.
struct Transfer {
    CURL* handle = nullptr;
    const FetchOptions* options = nullptr;
    const FetchObserver* observer = nullptr;
    std::uint64_t received = 0;
    bool started = false;
    long status = 0;
    bool too_large = false;
    bool wrong_status = false;
    bool cancelled = false;
    std::optional<std::string> observer_failure;  // the observer's sentence that ended the transfer

    bool cancel_requested() {
        // Once seen, a cancel stays recorded, so the callbacks and the final report agree.
        if (!cancelled && options->cancel && options->cancel->is_cancelled()) cancelled = true;
        return cancelled;
    }

    // False when the observer refused the start.
    bool start() {
        // Runs once per transfer: from the first block, or from https_fetch when the body was
        // empty.
        if (started) return true;
        started = true;
        // Curl leaves -1 when the server announced no length; the observer then gets nullopt.
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!observer->started) return true;
        Status accepted = observer->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                                        : std::nullopt);
        if (!accepted) observer_failure = accepted.error();
        return accepted.ok();
    }
};

// Curl goes on when the returned count equals the length it passed; the error value ends the
// transfer. The order matters: cancel, status and announced size are tested before the observer
// learns of the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer->cancel_requested()) return CURL_WRITEFUNC_ERROR;
    if (!transfer->started) {
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &transfer->status);
        // Checked at the first block, so that an error page's text does not reach the observer as
        // content.
        if (transfer->status != 200) {
            transfer->wrong_status = true;
            return CURL_WRITEFUNC_ERROR;
        }
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // A package announced as too large is refused before the observer has made a folder for
        // it. An unknown length is -1 and passes; the count below still limits it.
        if (announced > static_cast<curl_off_t>(transfer->options->size_limit)) {
            transfer->too_large = true;
            return CURL_WRITEFUNC_ERROR;
        }
        if (!transfer->start()) return CURL_WRITEFUNC_ERROR;
    }
    // The limit holds for what arrives, whatever was announced: the bytes are counted.
    if (transfer->received + length > transfer->options->size_limit) {
        transfer->too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->received += length;
    if (transfer->observer->received) {
        Status taken = transfer->observer->received(std::string_view(data, length));
        if (!taken) {
            transfer->observer_failure = taken.error();
            return CURL_WRITEFUNC_ERROR;
        }
    }
    return length;
}

// Called often during the transfer and about once a second while it waits: a cancelled
// token ends a stalled transfer too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Transfer*>(user)->cancel_requested() ? 1 : 0;
}

std::string size_text(std::size_t bytes) {
    // 1048576 bytes read as "1 MiB", while 1500000 stays "1500000 bytes": rounding would misstate
    // the limit.
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::string cancelled_sentence(const std::string& subject) { return "The transfer of the " + subject + " was cancelled."; }

// Runs one blocking transfer on the calling thread, so the observer is called there as well.
// Success means status 200, a size within the limit and an observer that took every block. A
// failure may come after blocks were delivered, so the caller must discard what it has.
Status https_fetch(const std::string& url, const FetchOptions& options, const FetchObserver& observer) {
    if (Status https = check_https_url(url); !https) return https;
    // A token that is already cancelled costs no connection.
    if (options.cancel && options.cancel->is_cancelled()) return fail(cancelled_sentence(options.subject));
    CURL* handle = curl_easy_init();
    if (!handle) return fail("The update transfer could not be prepared.");
    Transfer transfer;
    transfer.handle = handle;
    transfer.options = &options;
    transfer.observer = &observer;

    // Curl reads a timeout of 0 as no limit; the floor of 1 ms keeps a zero or negative value from
    // meaning endless.
    const long timeout_ms = std::max<long>(1, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // The limit for redirects is separate from the one for the first address; without it a
    // redirect could lead to plain http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, redirect_limit);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.ca_file) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.ca_file->c_str());
        // Clears the certificate directory, so that the given file is the one source of trusted
        // certificates and the system's directory is not searched beside it.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    // Keeps curl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Lets curl refuse an announced size by itself; on_body counts the bytes for servers that
    // announce none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.size_limit));
    // Larger reads: fewer calls per megabyte on long downloads.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 512L * 1024L);
    if (!options.user_agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    if (options.cancel) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
        // Progress calls are off by default, and on_progress would not run without this.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(handle);
    // An empty body never reaches on_body, so its status is checked and its start reported here. A
    // 200 answer without content is then a started transfer of zero bytes.
    if (code == CURLE_OK && !transfer.started) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.status);
        if (transfer.status == 200) {
            transfer.start();
        } else {
            transfer.wrong_status = true;
        }
    }
    curl_easy_cleanup(handle);

    const std::string subject = capitalised("the " + options.subject);
    // The recorded reasons come before curl's code, because a stop from on_body shows there as a
    // mere write error. The token is read again here: a cancel that comes after the last byte
    // still fails the transfer.
    if (transfer.cancel_requested() || code == CURLE_ABORTED_BY_CALLBACK) return fail(cancelled_sentence(options.subject));
    if (transfer.wrong_status) {
        return fail("The update server answered with status " + std::to_string(transfer.status) + " for " +
                    "the " + options.subject + ".");
    }
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return fail(subject + " is larger than " + size_text(options.size_limit) + ".");
    }
    // The observer's own sentence, such as a full disk met by the package sink, is passed on
    // unchanged.
    if (transfer.observer_failure) return fail(*transfer.observer_failure);
    switch (code) {
        case CURLE_OK:
            return success();
        case CURLE_OPERATION_TIMEDOUT:
            return fail("The update server did not deliver " + std::string("the ") + options.subject + " within " +
                        std::to_string(timeout_ms) + " ms.");
        case CURLE_UNSUPPORTED_PROTOCOL:
            return fail("The update server redirected to an address that is not HTTPS.");
        case CURLE_TOO_MANY_REDIRECTS:
            return fail("The update server redirected more than " + std::to_string(redirect_limit) + " times.");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            return fail("The update server's certificate is not trusted for its address.");
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return fail("The update server could not be reached.");
        default:
            return fail("The transfer of " + std::string("the ") + options.subject + " failed: " +
                        curl_easy_strerror(code) + ".");
    }
}

// Collects the body in memory through https_fetch and passes both events on to the caller's
// observer where it has set them. A body that was cut short by a failure is not returned.
Result<std::string> https_get(const std::string& url, const FetchOptions& options, const FetchObserver& observer) {
    std::string body;
    FetchObserver collecting;
    collecting.started = [&](std::optional<std::uint64_t> length) -> Status {
        // Announced sizes are within the limit here; the manifest's limit is small.
        if (length) body.reserve(static_cast<std::size_t>(*length));
        return observer.started ? observer.started(length) : success();
    };
    collecting.received = [&](std::string_view block) -> Status {
        body.append(block);
        return observer.received ? observer.received(block) : success();
    };
    if (Status fetched = https_fetch(url, options, collecting); !fetched) return fail(fetched.error());
    return body;
}

// An empty clock is replaced by the steady clock, so a change of the system time does not disturb
// the interval.
DownloadEvents::DownloadEvents(std::function<void(const json&)> send, Clock clock, std::chrono::milliseconds interval)
    : m_send(std::move(send)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_interval(interval) {}

void DownloadEvents::started(std::optional<std::uint64_t> content_length) {
    json data = json::object();
    // An unknown length is left out of the event, not sent as 0.
    if (content_length) data["contentLength"] = *content_length;
    m_send(json{{"event", "Started"}, {"data", std::move(data)}});
    m_last_sent = m_clock();
}

void DownloadEvents::received(std::size_t length) {
    m_held += length;
    // Blocks are added up and sent at most once per interval. With 100 ms, blocks of 16384 bytes
    // at 40 ms and 110 ms after the last event give one event of 32768.
    if (m_clock() - m_last_sent >= m_interval) flush();
}

void DownloadEvents::flush() {
    // With nothing held there is no event, so finished() adds no empty progress step.
    if (m_held == 0) return;
    m_send(json{{"event", "Progress"}, {"data", {{"chunkLength", m_held}}}});
    m_held = 0;
    m_last_sent = m_clock();
}

void DownloadEvents::finished() {
    // Sends the held rest first: the chunk lengths then add up to the bytes received before
    // Finished goes out.
    flush();
    m_send(json{{"event", "Finished"}});
}

// ---- install -----------------------------------------------------------------------------

fs::path updates_folder() { return platform::user_cache_dir() / app_identifier; }

std::vector<std::string> installer_arguments(const std::string& install_mode, bool restart, pid_t pid,
                                             const fs::path& program) {
    // With mode "quiet", a restart, pid 4242 and program /opt/app the list is --quiet, --restart,
    // --wait-pid, 4242, --app, /opt/app. The values are separate elements, so spaces in a path
    // need no quoting.
    std::vector<std::string> arguments{"--" + install_mode};
    if (restart) arguments.push_back("--restart");
    arguments.insert(arguments.end(), {"--wait-pid", std::to_string(pid), "--app", program.string()});
    return arguments;
}

Result<InstallerWriter> InstallerWriter::create(const fs::path& folder) {
    std::error_code error;
    // A folder that already exists is no error here.
    fs::create_directories(folder, error);
    if (error) return fail("The update folder " + folder.string() + " could not be created: " + error.message() + ".");
    // mkdtemp replaces the six X characters in this very string, so pattern holds the real folder
    // name after the call. Each writer thus gets a folder of its own.
    std::string pattern = (folder / (std::string(update_folder_prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        return fail("The update folder could not be created: " + platform::os_error_text(errno) + ".");
    }
    const fs::path private_folder = pattern;
    // mkdtemp asks for 0700, which the umask may have narrowed.
    ::chmod(private_folder.c_str(), 0700);
    const fs::path file = private_folder / installer_file_name;
    // From here on the writer owns the folder and removes it on every failure.
    InstallerWriter writer(file, ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (writer.m_descriptor < 0) return fail(writer.failure_sentence(errno));
    // The umask may have taken bits away: the owner must be able to run it, nobody else.
    if (::fchmod(writer.m_descriptor, 0700) != 0) return fail(writer.failure_sentence(errno));
    return writer;
}

InstallerWriter::InstallerWriter(fs::path file, int descriptor) : m_file(std::move(file)), m_descriptor(descriptor) {}

// The source is left with no descriptor, an empty path and the finished mark. Its destructor then
// neither closes the file nor removes the folder that now belongs to the new object.
InstallerWriter::InstallerWriter(InstallerWriter&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_size(other.m_size),
      m_finished(std::exchange(other.m_finished, true)) {
    other.m_file.clear();
}

InstallerWriter::~InstallerWriter() { abandon(); }

// Closes the file and removes its whole private folder, unless finish() has succeeded or the
// object was moved from. Calling it again does nothing; errors in the removal are ignored because
// this also runs in the destructor.
void InstallerWriter::abandon() {
    if (m_descriptor >= 0) ::close(std::exchange(m_descriptor, -1));
    if (m_finished || m_file.empty()) return;
    m_finished = true;
    std::error_code ignored;
    fs::remove_all(m_file.parent_path(), ignored);
}

// The error number comes in as an argument because closing and removing in abandon() may change
// errno. Since the folder is gone afterwards, callers must treat this as the end of the writer and
// not as a mere text.
std::string InstallerWriter::failure_sentence(int error_number) {
    abandon();
    return "The update installer could not be written: " + platform::os_error_text(error_number) + ".";
}

Status InstallerWriter::write(std::string_view block) {
    // Also met after an earlier failure, which closed the descriptor: a writer does not recover.
    if (m_descriptor < 0) return fail("The update installer could not be written: it is closed.");
    std::size_t written = 0;
    while (written < block.size()) {
        // The system may take less than it was given, so the loop goes on from what was written;
        // an interruption by a signal is tried again.
        const ssize_t count = ::write(m_descriptor, block.data() + written, block.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fail(failure_sentence(errno));
        written += static_cast<std::size_t>(count);
    }
    m_size += block.size();
    return success();
}

// Closes the file and gives its path; after success the folder is the caller's to remove. With
// flush false the data may still be in the system's cache, and whoever needs it on disk must sync
// it later.
Result<fs::path> InstallerWriter::finish(bool flush) {
    if (m_descriptor < 0) return fail("The update installer could not be written: it is closed.");
    if (flush && ::fsync(m_descriptor) != 0) return fail(failure_sentence(errno));
    // Taken out of the member before closing, so that a failure does not make abandon() close the
    // same number again, which another thread may have been given meanwhile.
    const int descriptor = std::exchange(m_descriptor, -1);
    // Linux has released the descriptor even when close reports EINTR, so that is no failure.
    if (::close(descriptor) != 0 && errno != EINTR) return fail(failure_sentence(errno));
    m_finished = true;
    return m_file;
}

// Writes a package already held in memory and syncs it to disk. On an early return the writer's
// destructor removes the folder.
Result<fs::path> write_installer(const fs::path& folder, std::string_view bytes) {
    Result<InstallerWriter> writer = InstallerWriter::create(folder);
    if (!writer) return fail(writer.error());
    if (Status written = writer->write(bytes); !written) return fail(written.error());
    return writer->finish(true);
}

// Removes every entry whose name has the update prefix, without asking whether it is in use. It
// must therefore not run while a download or an unfinished installer has its folder there.
void remove_leftover_update_folders(const fs::path& folder) {
    platform::FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that does not exist or cannot be opened is left alone without an error.
    if (!descriptor) return;
    // The listing owns its own descriptor; when it cannot be made, that descriptor is ours to close.
    platform::FileDescriptor listed(::dup(descriptor.get()));
    if (!listed) return;
    DIR* listing = ::fdopendir(listed.get());
    if (!listing) return;
    // fdopendir has taken the descriptor over and closedir will close it; without the release it
    // would be closed twice.
    listed.release();
    // The names are gathered first and removed after the listing is closed, because deleting
    // entries while reading a directory can make readdir skip some.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.starts_with(update_folder_prefix)) names.push_back(name);
    }
    ::closedir(listing);
    // Removal goes by name below the open descriptor, so it stays in the folder that was listed
    // even if its path is changed meanwhile. One failed removal does not stop the others.
    for (const std::string& name : names) (void)platform::remove_tree_at(descriptor.get(), name);
}

// ---- the service -------------------------------------------------------------------------

json update_record(std::uint32_t rid, const PendingUpdate& update) {
    return json{{"rid", rid},
                {"currentVersion", update.current_version},
                {"version", update.manifest.version_text},
                {"date", update.manifest.pub_date},
                {"body", update.manifest.notes},
                {"rawJson", update.manifest.raw}};
}

UpdateService::UpdateService(UpdaterConfig config, ProductInfo product, fs::path updates_folder)
    : m_config(std::move(config)), m_product(std::move(product)), m_updates_folder(std::move(updates_folder)) {}

// There are three outcomes: a failure sentence, an empty optional when the offered version is not
// newer, or the update. No cancel token is set, so the timeout alone bounds the wait.
Result<std::optional<PendingUpdate>> UpdateService::check(std::chrono::milliseconds timeout) const {
    if (!m_config.configured()) return fail(not_configured_sentence);
    FetchOptions options;
    options.timeout = timeout;
    options.size_limit = manifest_size_limit;
    options.ca_file = m_config.ca_file;
    options.subject = "update manifest";
    options.user_agent = m_product.name + "/" + m_product.version;
    Result<std::string> text = https_get(m_config.endpoint, options);
    if (!text) return fail(text.error());
    Result<ReleaseManifest> manifest = parse_release_manifest(*text);
    if (!manifest) return fail(manifest.error());
    if (!offers_newer_version(manifest->version, m_product.semantic_version)) return std::optional<PendingUpdate>();
    return std::optional<PendingUpdate>(PendingUpdate{std::move(*manifest), m_product.version});
}

namespace {

// The first bytes of a file, at most `count`.
Result<std::string> file_start(const fs::path& file, std::size_t count) {
    platform::FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!descriptor) return fail("The downloaded update could not be read: " + platform::os_error_text(errno) + ".");
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    // A read may return less than asked, so it is repeated until count bytes or the end of the
    // file.
    while (filled < count) {
        const ssize_t read = ::read(descriptor.get(), bytes.data() + filled, count - filled);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return fail("The downloaded update could not be read: " + platform::os_error_text(errno) + ".");
        if (read == 0) break;
        filled += static_cast<std::size_t>(read);
    }
    // A file shorter than count gives a shorter text, not trailing NULs.
    bytes.resize(filled);
    return bytes;
}

// A whole file mapped read-only (the legacy signature form signs the file itself).
class MappedFile {
public:
    static Result<MappedFile> open(const fs::path& file) {
        platform::FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!descriptor || ::fstat(descriptor.get(), &status) != 0) {
            return fail("The downloaded update could not be read: " + platform::os_error_text(errno) + ".");
        }
        MappedFile mapped;
        mapped.m_size = static_cast<std::size_t>(status.st_size);
        // mmap refuses a length of 0, so an empty file becomes an empty view without a mapping.
        if (mapped.m_size == 0) return mapped;
        // The mapping stays valid after the descriptor closes at the end of this function.
        void* address = ::mmap(nullptr, mapped.m_size, PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
        if (address == MAP_FAILED) {
            return fail("The downloaded update could not be read: " + platform::os_error_text(errno) + ".");
        }
        mapped.m_address = address;
        return mapped;
    }
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept
        : m_address(std::exchange(other.m_address, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (m_address) ::munmap(m_address, m_size);
    }
    std::string_view bytes() const {
        return m_address ? std::string_view(static_cast<const char*>(m_address), m_size) : std::string_view();
    }

private:
    void* m_address = nullptr;
    std::size_t m_size = 0;
};

// Writes the package's blocks to its file and hashes them on a thread of its own while the
// transfer goes on: the transfer's thread only copies each block into one of a few fixed
// buffers (waiting while all of them are full), so the transfer is not slowed by the disk or
// the hash, and memory stays at those buffers whatever the package's size. A buffer goes on
// when it is full or when the writing thread is idle.
class PackageSink {
public:
    PackageSink(InstallerWriter& writer, bool hash) : m_writer(writer), m_hash(hash) {
        // Prepared even when no hash is wanted, because finish() always closes the hash state.
        // Without updates the result is the hash of empty input, and the legacy path does not use
        // it.
        crypto_generichash_init(&m_hashing, nullptr, 0, crypto_generichash_BYTES_MAX);
        for (std::size_t index = 0; index < buffer_count; ++index) {
            m_buffers[index].resize(buffer_size);
            m_free.push_back(index);
        }
        // Started last: the thread uses the buffers and the hash state at once.
        m_thread = std::thread([this] { run(); });
    }
    PackageSink(const PackageSink&) = delete;
    PackageSink& operator=(const PackageSink&) = delete;
    // A thread that is still joinable when destroyed would end the process, so an early exit joins
    // it here too.
    ~PackageSink() { stop(); }

    // On the transfer's thread.
    Status take(std::string_view block) {
        while (!block.empty()) {
            if (!m_current) {
                std::unique_lock lock(m_mutex);
                // Wakes on a failure as well: the writing thread ends then and frees no more
                // buffers, so waiting for one alone could last forever.
                m_changed.wait(lock, [this] { return !m_free.empty() || m_failure; });
                if (m_failure) return fail(*m_failure);
                m_current = m_free.front();
                m_free.pop_front();
                m_filled = 0;
            }
            // With 1000000 bytes in the buffer of 1048576 and a block of 100000, 48576 fill it up
            // and the other 51424 go into the next buffer.
            const std::size_t piece = std::min(block.size(), buffer_size - m_filled);
            // Copied without the lock, since the current buffer belongs to this thread until
            // hand_over.
            std::memcpy(m_buffers[*m_current].data() + m_filled, block.data(), piece);
            m_filled += piece;
            block.remove_prefix(piece);
            if (m_filled == buffer_size) hand_over();
        }
        // A slow transfer does not wait in a buffer: what came goes on to the disk at once
        // while the writing thread has nothing else to do.
        if (m_current && m_filled > 0) {
            std::unique_lock lock(m_mutex);
            if (m_full.empty()) {
                // Unlocked first because hand_over locks the same mutex, which cannot be locked
                // twice by one thread.
                lock.unlock();
                hand_over();
            }
        }
        return success();
    }

    // Waits until every block taken is written and hashed; gives the hash.
    Result<Blake2b512> finish() {
        if (m_current) hand_over();
        // After the join no other thread touches the failure or the hash state, so both are read
        // without the lock. Errors in the last blocks surface here, after take() had accepted
        // them. The hash state can be closed once, so finish() must not be called twice.
        stop();
        if (m_failure) return fail(*m_failure);
        Blake2b512 hash{};
        crypto_generichash_final(&m_hashing, hash.data(), hash.size());
        return hash;
    }

private:
    static constexpr std::size_t buffer_size = std::size_t{1} << 20;
    static constexpr std::size_t buffer_count = 4;

    // Needs a current buffer. After the push the buffer is the writing thread's, and the reset
    // makes the next take() fetch another one.
    void hand_over() {
        {
            std::lock_guard guard(m_mutex);
            m_full.emplace_back(*m_current, m_filled);
        }
        m_current.reset();
        m_changed.notify_all();
    }

    // Lets the thread write what is queued and then end. It may be called again, as the destructor
    // does after finish(), because joinable() is false by then.
    void stop() {
        {
            std::lock_guard guard(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    void run() {
        for (;;) {
            std::pair<std::size_t, std::size_t> next;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_full.empty() || m_closing; });
                // Closing ends the loop when the queue is empty, so no queued block is lost. After
                // a failure the rest is dropped, since the writer has removed its file.
                if (m_full.empty() || m_failure) return;
                next = m_full.front();
                m_full.pop_front();
            }
            // Used without the lock: the index is in neither queue now, so nobody else touches
            // this buffer.
            const std::string_view block(m_buffers[next.first].data(), next.second);
            Status written = m_writer.write(block);
            if (written && m_hash) {
                // One thread takes the blocks from a first-in, first-out queue, so the hash sees
                // them in file order.
                crypto_generichash_update(&m_hashing, reinterpret_cast<const unsigned char*>(block.data()), block.size());
            }
            {
                std::lock_guard guard(m_mutex);
                // The failure is set under the same lock that frees the buffer, so a waiting
                // take() sees it before it could use that buffer.
                if (!written) m_failure = written.error();
                m_free.push_back(next.first);
            }
            m_changed.notify_all();
        }
    }

    // Borrowed: the writer must outlive the sink, because the thread writes through it until the
    // join.
    InstallerWriter& m_writer;
    const bool m_hash;
    crypto_generichash_state m_hashing{};
    std::array<std::string, buffer_count> m_buffers;
    // Under m_mutex:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // A buffer's index is in one place at a time: here, in m_full, in m_current or in the writing
    // thread's hands. That is why the bytes themselves need no lock.
    std::deque<std::size_t> m_free;
    std::deque<std::pair<std::size_t, std::size_t>> m_full;  // buffer, bytes in it
    std::optional<std::string> m_failure;
    bool m_closing = false;
    // The transfer thread's own:
    std::optional<std::size_t> m_current;
    std::size_t m_filled = 0;
    std::thread m_thread;
};

}  // namespace

DownloadedUpdate::DownloadedUpdate(std::shared_ptr<const PendingUpdate> update, fs::path file)
    : m_update(std::move(update)), m_file(std::move(file)) {}

DownloadedUpdate::~DownloadedUpdate() {
    // The folder stays once the installer has been started from it, or when there is no file.
    if (m_kept || m_file.empty()) return;
    // Only a private folder of the updates folder, as the download made it.
    const fs::path folder = m_file.parent_path();
    if (!folder.filename().string().starts_with(update_folder_prefix)) return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Success means the package is complete in its file and its signature fits the configured key. A
// failure leaves no folder, because the writer or the DownloadedUpdate removes it on the way out.
Result<std::shared_ptr<DownloadedUpdate>> UpdateService::download(const std::shared_ptr<const PendingUpdate>& update,
                                                                  std::chrono::milliseconds timeout,
                                                                  const std::function<void(const json&)>& send,
                                                                  const platform::CancelToken& cancel) const {
    if (!m_config.configured()) return fail(not_configured_sentence);
    if (!sodium_ready()) return fail("The update signature cannot be checked: libsodium did not start.");
    // The key and the signature are read first: a fault in them needs no transfer.
    Result<MinisignPublicKey> key = parse_minisign_public_key(m_config.pubkey);
    if (!key) return fail(key.error());
    Result<MinisignSignature> signature = parse_minisign_signature(update->manifest.signature);
    if (!signature) return fail(signature.error());
    const bool prehashed = signature->algorithm == SignatureAlgorithm::prehashed;

    FetchOptions options;
    options.timeout = timeout;
    options.size_limit = m_config.package_limit;
    options.ca_file = m_config.ca_file;
    options.subject = "update package";
    options.user_agent = m_product.name + "/" + m_product.version;
    options.cancel = &cancel;
    DownloadEvents events(send);
    // The package goes to its file as it arrives and is hashed on the way: it is never held
    // whole in memory, and the prehashed signature needs no second pass over it.
    std::optional<InstallerWriter> writer;
    // Declared after the writer and so destroyed before it: the thread is joined while its writer
    // still exists.
    std::optional<PackageSink> sink;
    FetchObserver observer;
    observer.started = [&](std::optional<std::uint64_t> length) -> Status {
        // The folder is made when an acceptable answer has begun, so a refused request or a wrong
        // status leaves nothing on the disk.
        Result<InstallerWriter> created = InstallerWriter::create(m_updates_folder);
        if (!created) return fail(created.error());
        writer.emplace(std::move(*created));
        sink.emplace(*writer, prehashed);
        events.started(length);
        return success();
    };
    observer.received = [&](std::string_view block) -> Status {
        // Progress is reported after the sink has taken the block, so a refused block is not
        // counted.
        if (Status taken = sink->take(block); !taken) return taken;
        events.received(block.size());
        return success();
    };
    Status fetched = https_fetch(update->manifest.url, options, observer);
    // The sink's thread ends before its writer goes, whatever happened.
    Result<Blake2b512> hash = sink ? sink->finish() : Result<Blake2b512>(fail("no answer"));
    // The transfer's fault is named first; one that the sink reported during the transfer is
    // already in it.
    if (!fetched) return fail(fetched.error());
    if (!writer) return fail("The transfer of the update package failed: the server sent no answer.");
    // Catches a write error met after the last block had been handed over.
    if (!hash) return fail(hash.error());
    // Tells the page that the transfer is over; the signature is checked after this, so the call
    // can still fail.
    events.finished();
    // Not synced here: install() does that before it starts the file, and a package that is not
    // installed needs no sync.
    Result<fs::path> file = writer->finish(false);
    if (!file) return fail(file.error());
    // From here on the record owns the folder: a package that does not verify goes with it.
    auto downloaded = std::make_shared<DownloadedUpdate>(update, *file);
    if (prehashed) {
        // The bytes are empty on purpose: the hash made during the transfer stands for them.
        if (Status verified = verify_minisign({}, *key, *signature, &*hash); !verified) return fail(verified.error());
    } else {
        Result<MappedFile> mapped = MappedFile::open(*file);
        if (!mapped) return fail(mapped.error());
        if (Status verified = verify_minisign(mapped->bytes(), *key, *signature); !verified) return fail(verified.error());
    }
    return downloaded;
}

Status UpdateService::install(const PendingUpdate& update, const DownloadedUpdate& downloaded,
                              bool restart_after_install) const {
    // Compares the objects' addresses, not their versions: a download from an earlier check of the
    // same version is refused.
    if (downloaded.update().get() != &update) return fail("The downloaded bytes do not belong to this update.");
    // 16 bytes cover the longer of the two accepted beginnings, which has 9.
    Result<std::string> start = file_start(downloaded.file(), 16);
    if (!start) return fail(start.error());
    if (Status program = check_installer_program(*start); !program) return program;
    const fs::path& installer = downloaded.file();
    {
        // On disk before the installer runs and this program ends.
        platform::FileDescriptor descriptor(::open(installer.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!descriptor || ::fsync(descriptor.get()) != 0) {
            return fail("The update installer could not be written: " + platform::os_error_text(errno) + ".");
        }
    }
    std::error_code error;
    // The link names the program file that is running, whatever path or name it was started by.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("The running program's path could not be read: " + error.message() + ".");
    // The process id is this program's own, because the installer is told to wait for it.
    const std::vector<std::string> arguments =
        installer_arguments(m_config.install_mode, restart_after_install, ::getpid(), program);
    // Another thread's child may hold the written file open for a moment (it was opened for
    // writing before that child's exec closed it): try again briefly.
    for (int attempt = 0;; ++attempt) {
        Result<pid_t> started = platform::start_detached(installer, arguments);
        if (started) {
            // The installer reads its file after we are gone.
            downloaded.keep();
            return success();
        }
        // The start reports its error as text, so the "text file busy" case is found by its number
        // there. Another error fails at once; this one is tried up to 21 times with 20 pauses of
        // 50 ms, about one second.
        if (attempt >= 20 || started.error().find("(os error " + std::to_string(ETXTBSY) + ")") == std::string::npos) {
            return fail("The update installer could not be started: " + started.error());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace velic::updater
