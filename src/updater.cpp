#include "updater.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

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
    if (!settings.endpoints.empty()) config.endpoint = settings.endpoints.front();
    config.pubkey = settings.pubkey;
    config.install_mode = settings.install_mode;
#ifdef VELIC_TEST_HOOKS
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
        default: return "a number";
    }
}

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
    static const std::regex pattern(
        R"(\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2}))");
    return std::regex_match(text, pattern);
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view text) {
    JsonParse parsed = parse_json_limited(text);
    if (!parsed.ok()) return fail("The update manifest is not valid JSON: " + parsed.error->reason + ".");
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
    if (Status https = check_https_url(*url); !https) {
        return fail("The update manifest" + where + "'s \"url\" " + in_quotes(*url) + " is not an HTTPS address.");
    }
    Result<std::string> signature = manifest_text(*entry, "signature", where);
    if (!signature) return fail(signature.error());
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    release.raw = manifest;
    return release;
}

bool offers_newer_version(const SemanticVersion& offered, const SemanticVersion& running) { return offered > running; }

Status check_https_url(std::string_view url) {
    const std::string text(url);
    if (platform::contains_nul(text)) return fail("The address " + in_quotes(text) + " is not an HTTPS address.");
    CURLU* handle = curl_url();
    if (!handle) return fail("The address could not be read.");
    Status outcome = fail("The address " + in_quotes(text) + " is not an HTTPS address.");
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host &&
            std::string_view(scheme) == "https" && *host) {
            outcome = success();
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return outcome;
}

Status check_installer_program(std::string_view bytes) {
    if (bytes.starts_with("#!/bin/sh") || bytes.starts_with("\x7f" "ELF")) return success();
    return fail("The downloaded update is not an installer program for Linux.");
}

// ---- minisign ----------------------------------------------------------------------------

namespace {

bool sodium_ready() {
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
    if (trimmed.empty()) return std::nullopt;
    std::string decoded(trimmed.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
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
    std::memcpy(target.data(), source.data() + offset, N);
}

}  // namespace

std::string key_id_text(const KeyId& key_id) {
    // Minisign shows the id as a little-endian 64-bit number.
    std::string text;
    char digits[3];
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        std::snprintf(digits, sizeof digits, "%02X", *byte);
        text += digits;
    }
    return text;
}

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
    if (!key_line || key_line->size() != 2 + 8 + 32 || !key_line->starts_with("Ed")) {
        return fail("The update public key of this build has no Ed25519 key line.");
    }
    MinisignPublicKey key;
    copy_into(key.key_id, *key_line, 2);
    copy_into(key.key, *key_line, 10);
    return key;
}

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
    if (!signature_line || signature_line->size() != 2 + 8 + 64) {
        return fail("The update signature's signature line is not a minisign signature.");
    }
    MinisignSignature signature;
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
    signature.trusted_comment = lines[2].substr(trusted_prefix.size());
    const std::optional<std::string> global = decode_base64(lines[3]);
    if (!global || global->size() != 64) return fail("The update signature's global signature is malformed.");
    copy_into(signature.global_signature, *global, 0);
    return signature;
}

Status verify_minisign(std::string_view bytes, const MinisignPublicKey& key, const MinisignSignature& signature,
                       const Blake2b512* prehash) {
    if (!sodium_ready()) return fail("The update signature cannot be checked: libsodium did not start.");
    if (signature.key_id != key.key_id) {
        return fail("The update signature was made with key " + key_id_text(signature.key_id) +
                    ", not with this build's key " + key_id_text(key.key_id) + ".");
    }
    int verified = -1;
    if (signature.algorithm == SignatureAlgorithm::prehashed) {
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
    std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global_message += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global_message.data()),
                                    global_message.size(), key.key.data()) != 0) {
        return fail("The update signature's trusted comment does not match its global signature.");
    }
    return success();
}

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

struct Transfer {
    CURL* handle = nullptr;
    const FetchOptions* options = nullptr;
    const FetchObserver* observer = nullptr;
    std::string body;
    bool started = false;
    long status = 0;
    bool too_large = false;
    bool wrong_status = false;

    void start() {
        if (started) return;
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (observer->started) {
            observer->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                          : std::nullopt);
        }
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (!transfer->started) {
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &transfer->status);
        if (transfer->status != 200) {
            transfer->wrong_status = true;
            return 0;
        }
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > static_cast<curl_off_t>(transfer->options->size_limit)) {
            transfer->too_large = true;
            return 0;
        }
        if (announced > 0) transfer->body.reserve(static_cast<std::size_t>(announced));
        transfer->start();
    }
    if (transfer->body.size() + length > transfer->options->size_limit) {
        transfer->too_large = true;
        return 0;
    }
    transfer->body.append(data, length);
    if (transfer->observer->received) transfer->observer->received(std::string_view(data, length));
    return length;
}

std::string size_text(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

Result<std::string> https_get(const std::string& url, const FetchOptions& options, const FetchObserver& observer) {
    if (Status https = check_https_url(url); !https) return fail(https.error());
    CURL* handle = curl_easy_init();
    if (!handle) return fail("The update transfer could not be prepared.");
    Transfer transfer;
    transfer.handle = handle;
    transfer.options = &options;
    transfer.observer = &observer;

    const long timeout_ms = std::max<long>(1, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, redirect_limit);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.ca_file) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.ca_file->c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.size_limit));
    // Larger reads: fewer calls per megabyte on long downloads.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 512L * 1024L);
    if (!options.user_agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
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
    if (transfer.wrong_status) {
        return fail("The update server answered with status " + std::to_string(transfer.status) + " for " +
                    "the " + options.subject + ".");
    }
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return fail(subject + " is larger than " + size_text(options.size_limit) + ".");
    }
    switch (code) {
        case CURLE_OK:
            return std::move(transfer.body);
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

DownloadEvents::DownloadEvents(std::function<void(const json&)> send, Clock clock, std::chrono::milliseconds interval)
    : m_send(std::move(send)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_interval(interval) {}

void DownloadEvents::started(std::optional<std::uint64_t> content_length) {
    json data = json::object();
    if (content_length) data["contentLength"] = *content_length;
    m_send(json{{"event", "Started"}, {"data", std::move(data)}});
    m_last_sent = m_clock();
}

void DownloadEvents::received(std::size_t length) {
    m_held += length;
    if (m_clock() - m_last_sent >= m_interval) flush();
}

void DownloadEvents::flush() {
    if (m_held == 0) return;
    m_send(json{{"event", "Progress"}, {"data", {{"chunkLength", m_held}}}});
    m_held = 0;
    m_last_sent = m_clock();
}

void DownloadEvents::finished() {
    flush();
    m_send(json{{"event", "Finished"}});
}

// ---- install -----------------------------------------------------------------------------

fs::path updates_folder() { return platform::user_cache_dir() / app_identifier; }

std::vector<std::string> installer_arguments(const std::string& install_mode, bool restart, pid_t pid,
                                             const fs::path& program) {
    std::vector<std::string> arguments{"--" + install_mode};
    if (restart) arguments.push_back("--restart");
    arguments.insert(arguments.end(), {"--wait-pid", std::to_string(pid), "--app", program.string()});
    return arguments;
}

Result<fs::path> write_installer(const fs::path& folder, std::string_view bytes) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail("The update folder " + folder.string() + " could not be created: " + error.message() + ".");
    std::string pattern = (folder / (std::string(update_folder_prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        return fail("The update folder could not be created: " + platform::os_error_text(errno) + ".");
    }
    const fs::path private_folder = pattern;
    // mkdtemp asks for 0700, which the umask may have narrowed.
    ::chmod(private_folder.c_str(), 0700);
    const fs::path file = private_folder / installer_file_name;
    auto give_up = [&](const std::string& what, int error_number) -> Result<fs::path> {
        std::error_code ignored;
        fs::remove_all(private_folder, ignored);
        return fail("The update installer could not be " + what + ": " + platform::os_error_text(error_number) + ".");
    };
    platform::FileDescriptor descriptor(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!descriptor) return give_up("written", errno);
    // The umask may have taken bits away: the owner must be able to run it, nobody else.
    if (::fchmod(descriptor.get(), 0700) != 0) return give_up("written", errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return give_up("written", errno);
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(descriptor.get()) != 0) return give_up("written", errno);
    if (const int close_error = descriptor.close(); close_error != 0) return give_up("written", close_error);
    return file;
}

void remove_leftover_update_folders(const fs::path& folder) {
    platform::FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor) return;
    DIR* listing = ::fdopendir(::dup(descriptor.get()));
    if (!listing) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.starts_with(update_folder_prefix)) names.push_back(name);
    }
    ::closedir(listing);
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

Result<std::shared_ptr<DownloadedUpdate>> UpdateService::download(const std::shared_ptr<const PendingUpdate>& update,
                                                                  std::chrono::milliseconds timeout,
                                                                  const std::function<void(const json&)>& send) const {
    if (!m_config.configured()) return fail(not_configured_sentence);
    FetchOptions options;
    options.timeout = timeout;
    options.size_limit = package_size_limit;
    options.ca_file = m_config.ca_file;
    options.subject = "update package";
    options.user_agent = m_product.name + "/" + m_product.version;
    if (!sodium_ready()) return fail("The update signature cannot be checked: libsodium did not start.");
    DownloadEvents events(send);
    // The file is hashed as it arrives, so that checking a prehashed signature after the
    // transfer does not read the whole file a second time.
    crypto_generichash_state hashing;
    crypto_generichash_init(&hashing, nullptr, 0, crypto_generichash_BYTES_MAX);
    FetchObserver observer;
    observer.started = [&](std::optional<std::uint64_t> length) { events.started(length); };
    observer.received = [&](std::string_view block) {
        crypto_generichash_update(&hashing, reinterpret_cast<const unsigned char*>(block.data()), block.size());
        events.received(block.size());
    };
    Result<std::string> bytes = https_get(update->manifest.url, options, observer);
    if (!bytes) return fail(bytes.error());
    events.finished();
    Blake2b512 hash{};
    crypto_generichash_final(&hashing, hash.data(), hash.size());
    if (Status verified = verify_update_signature(*bytes, m_config.pubkey, update->manifest.signature, &hash);
        !verified) {
        return fail(verified.error());
    }
    return std::make_shared<DownloadedUpdate>(DownloadedUpdate{update, std::move(*bytes)});
}

Status UpdateService::install(const PendingUpdate& update, const DownloadedUpdate& bytes,
                              bool restart_after_install) const {
    if (bytes.update.get() != &update) return fail("The downloaded bytes do not belong to this update.");
    if (Status program = check_installer_program(bytes.bytes); !program) return program;
    Result<fs::path> installer = write_installer(m_updates_folder, bytes.bytes);
    if (!installer) return fail(installer.error());
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("The running program's path could not be read: " + error.message() + ".");
    const std::vector<std::string> arguments =
        installer_arguments(m_config.install_mode, restart_after_install, ::getpid(), program);
    // Another thread's child may hold the written file open for a moment (it was opened for
    // writing before that child's exec closed it): try again briefly.
    for (int attempt = 0;; ++attempt) {
        Result<pid_t> started = platform::start_detached(*installer, arguments);
        if (started) return success();
        if (attempt >= 20 || started.error().find("(os error " + std::to_string(ETXTBSY) + ")") == std::string::npos) {
            return fail("The update installer could not be started: " + started.error());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace velic::updater
