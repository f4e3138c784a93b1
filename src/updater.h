#pragma once
// The update service: the release manifest and its rules, minisign keys and signatures
// (read by lines, verified with libsodium), the HTTPS transport (libcurl) and the install
// of a verified installer program. Plain C++, free of GTK; the shell registers the
// commands "plugin:updater|check|download|install" over UpdateService.
//
// Every function here is thread-safe. The transport and the install block their caller:
// call them from a worker thread. curl_global_init must have run (main does it) before a
// second thread uses libcurl. A download streams into a file of its own as it arrives, so
// memory stays flat whatever the package's size.

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config.h"
#include "platform/cancel_token.h"
#include "result.h"

namespace velic::updater {

inline constexpr const char* not_configured_sentence = "updates are not configured for this build";
// The manifest's entry for this program.
inline constexpr const char* platform_key = "linux-x86_64";
inline constexpr std::size_t manifest_size_limit = std::size_t{1} << 20;
inline constexpr std::size_t package_size_limit = std::size_t{512} << 20;
inline constexpr long redirect_limit = 5;
// Progress events of a download: at most one every 50 ms (20 a second).
inline constexpr std::chrono::milliseconds progress_interval{50};
// The installer's file name inside its private folder.
inline constexpr const char* installer_file_name = "velic-zizi-update";
// Folders under the updates folder that hold a written installer begin with this.
inline constexpr std::string_view update_folder_prefix = "update-";

// ---- configuration -----------------------------------------------------------------------

struct UpdaterConfig {
    std::string endpoint;  // the manifest's HTTPS address; empty when the build sets none
    std::string pubkey;    // base-64 of a minisign public-key file; empty when the build sets none
    std::string install_mode = "passive";
    // The only trusted certificate authority (test builds); unset: the system's CA store.
    std::optional<std::filesystem::path> ca_file;
    // The largest package a download accepts (tests set a small one).
    std::size_t package_limit = package_size_limit;
    bool configured() const { return !endpoint.empty() && !pubkey.empty(); }
};

// The build's settings. In test builds (VELIC_TEST_HOOKS) VELIC_TEST_UPDATER_ENDPOINT,
// VELIC_TEST_UPDATER_PUBKEY and VELIC_TEST_UPDATER_CA_FILE, when set, replace them;
// `environment` looks a variable up (nullptr when unset).
UpdaterConfig updater_config(const UpdaterSettings& settings,
                             const std::function<const char*(const char*)>& environment);

// ---- the release manifest ----------------------------------------------------------------

// {version, notes, pub_date, platforms: {"linux-x86_64": {url, signature}}}
struct ReleaseManifest {
    std::string version_text;  // as written
    SemanticVersion version;
    std::string notes;
    std::string pub_date;
    std::string url;        // this platform's installer, HTTPS
    std::string signature;  // base-64 of its minisign signature file
    nlohmann::json raw;     // the whole manifest as fetched
};

// Reads a manifest; every fault is one sentence naming the member.
Result<ReleaseManifest> parse_release_manifest(std::string_view text);

// True when `offered` is higher than `running` in semantic-version precedence (build
// metadata ignored).
bool offers_newer_version(const SemanticVersion& offered, const SemanticVersion& running);

// Succeeds for an absolute https: URL with a host (parsed by libcurl's URL parser).
Status check_https_url(std::string_view url);

// The Linux update package is one installer program: a script beginning "#!/bin/sh" or an
// ELF executable.
Status check_installer_program(std::string_view bytes);

// ---- minisign ----------------------------------------------------------------------------

using KeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<unsigned char, 32> key{};
};

enum class SignatureAlgorithm {
    prehashed,  // "ED": Ed25519 over the BLAKE2b-512 hash of the file
    legacy,     // "Ed": Ed25519 over the file itself
};

struct MinisignSignature {
    SignatureAlgorithm algorithm = SignatureAlgorithm::prehashed;
    KeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<unsigned char, 64> global_signature{};
};

// `text` is base-64 of a minisign public-key file: a comment line, then the key line
// ("Ed", 8-byte key id, 32-byte key, in base-64). Read by lines, never by lengths. Every
// failure sentence contains "public key".
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// `text` is base-64 of a minisign signature file: untrusted comment, signature line,
// "trusted comment: " line, global signature line. Every failure sentence contains
// "signature".
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// BLAKE2b-512 of a file, as the prehashed signature form signs it.
using Blake2b512 = std::array<unsigned char, 64>;

// The key ids must match, the signature must verify over the bytes (or their BLAKE2b-512
// hash) and the global signature over the signature followed by the trusted comment.
// `prehash`, when given, is the caller's hash of `bytes` (a download hashes as the blocks
// arrive), used by the prehashed form in place of a second pass over the bytes.
Status verify_minisign(std::string_view bytes, const MinisignPublicKey& key, const MinisignSignature& signature,
                       const Blake2b512* prehash = nullptr);

// Parses both and verifies: the configured key's faults say "public key", all others
// "signature".
Status verify_update_signature(std::string_view bytes, std::string_view pubkey_text, std::string_view signature_text,
                               const Blake2b512* prehash = nullptr);

// Minisign's display of a key id: 16 upper-case hexadecimal digits.
std::string key_id_text(const KeyId& key_id);

// ---- transport ---------------------------------------------------------------------------

struct FetchOptions {
    std::chrono::milliseconds timeout{30000};
    std::size_t size_limit = manifest_size_limit;
    std::optional<std::filesystem::path> ca_file;  // the only trusted CA; unset: the system's store
    std::string subject = "update manifest";       // named in the sentences ("The update manifest is ...")
    std::string user_agent;
    // Ends the transfer early when cancelled (looked at for every block and at least about
    // once a second while nothing arrives); unset: nothing ends it but its time-out.
    const platform::CancelToken* cancel = nullptr;
};

struct FetchObserver {
    // Once, when the final answer's body begins (or the transfer ends without one), with the
    // announced size when there is one. A failure ends the transfer with its sentence.
    std::function<Status(std::optional<std::uint64_t> content_length)> started;
    // Each block of the body as it arrives. A failure ends the transfer with its sentence.
    std::function<Status(std::string_view block)> received;
};

// The sentence of a transfer that its cancel token ended.
std::string cancelled_sentence(const std::string& subject);

// GET over HTTPS only, also for every redirect (at most 5); certificate and host name
// checked; status 200 only; the body at most `size_limit` bytes, announced or received
// (counted as they arrive). The body goes only to the observer, block by block.
Status https_fetch(const std::string& url, const FetchOptions& options, const FetchObserver& observer);

// https_fetch collecting the body in memory (small bodies: the manifest).
Result<std::string> https_get(const std::string& url, const FetchOptions& options, const FetchObserver& observer = {});

// Turns the transport's observations into the download channel's events:
// {event:"Started", data:{contentLength?}}, {event:"Progress", data:{chunkLength}} and
// {event:"Finished"}. Progress is sent at most once per interval, holding the bytes received
// meanwhile; finished() sends what is held first, so the chunk lengths add up to the bytes
// received. Not thread-safe: one transfer's thread.
class DownloadEvents {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit DownloadEvents(std::function<void(const nlohmann::json&)> send, Clock clock = {},
                            std::chrono::milliseconds interval = progress_interval);
    void started(std::optional<std::uint64_t> content_length);
    void received(std::size_t length);
    void finished();

private:
    void flush();
    std::function<void(const nlohmann::json&)> m_send;
    Clock m_clock;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last_sent{};
    std::uint64_t m_held = 0;
};

// ---- install -----------------------------------------------------------------------------

// The folder under which installers are written: $XDG_CACHE_HOME/com.morvane.app.
std::filesystem::path updates_folder();

// Our fixed arguments: "--<install mode>", "--restart" when asked, "--wait-pid" and our
// process id, "--app" and the running program's path. Nothing else.
std::vector<std::string> installer_arguments(const std::string& install_mode, bool restart, pid_t pid,
                                             const std::filesystem::path& program);

// An installer being written, block by block, into a new private folder (mkdtemp
// "update-XXXXXX", 0700) under the updates folder as "velic-zizi-update", opened
// O_CREAT|O_EXCL|O_NOFOLLOW, mode 0700 whatever the umask. Until finish() succeeds the
// folder belongs to the writer, which removes it with all it holds when it goes (a failed,
// refused or cancelled download leaves nothing). Not thread-safe: one transfer's thread.
class InstallerWriter {
public:
    static Result<InstallerWriter> create(const std::filesystem::path& folder);
    InstallerWriter(InstallerWriter&& other) noexcept;
    InstallerWriter& operator=(InstallerWriter&&) = delete;
    InstallerWriter(const InstallerWriter&) = delete;
    InstallerWriter& operator=(const InstallerWriter&) = delete;
    ~InstallerWriter();

    const std::filesystem::path& file() const { return m_file; }
    std::uint64_t size() const { return m_size; }
    Status write(std::string_view block);
    // Closes the file (after flushing it to disk when `flush`); the folder is the caller's now.
    Result<std::filesystem::path> finish(bool flush);

private:
    InstallerWriter(std::filesystem::path file, int descriptor);
    // Closes the file and removes the folder (unless finished).
    void abandon();
    // Abandons the file and gives the sentence for the error.
    std::string failure_sentence(int error_number);
    std::filesystem::path m_file;
    int m_descriptor = -1;
    std::uint64_t m_size = 0;
    bool m_finished = false;
};

// Writes the bytes through an InstallerWriter and flushes them to disk. Returns the file's path.
Result<std::filesystem::path> write_installer(const std::filesystem::path& folder, std::string_view bytes);

// Removes every "update-*" entry of `folder`, never following a link. Faults are ignored.
void remove_leftover_update_folders(const std::filesystem::path& folder);

// ---- the service -------------------------------------------------------------------------

// A newer release found by a check (the update resource).
struct PendingUpdate {
    ReleaseManifest manifest;
    std::string current_version;
};

// The verified installer of one pending update (the bytes resource): a file alone in a
// private folder (as InstallerWriter leaves it). The folder goes with this record, unless an
// installer was started from the file (it may still be reading it; the next start removes
// leftovers). Thread-safe.
class DownloadedUpdate {
public:
    DownloadedUpdate(std::shared_ptr<const PendingUpdate> update, std::filesystem::path file);
    DownloadedUpdate(const DownloadedUpdate&) = delete;
    DownloadedUpdate& operator=(const DownloadedUpdate&) = delete;
    ~DownloadedUpdate();

    const std::shared_ptr<const PendingUpdate>& update() const { return m_update; }
    const std::filesystem::path& file() const { return m_file; }
    // Leaves the file in place when this record goes.
    void keep() const { m_kept = true; }

private:
    std::shared_ptr<const PendingUpdate> m_update;
    std::filesystem::path m_file;
    mutable std::atomic<bool> m_kept{false};
};

// {rid, currentVersion, version, date, body, rawJson}
nlohmann::json update_record(std::uint32_t rid, const PendingUpdate& update);

class UpdateService {
public:
    UpdateService(UpdaterConfig config, ProductInfo product, std::filesystem::path updates_folder);

    const UpdaterConfig& config() const { return m_config; }

    // The newer release, or nothing when the manifest offers none. Fails at once, without a
    // connection, when the build has no endpoint or key.
    Result<std::optional<PendingUpdate>> check(std::chrono::milliseconds timeout) const;

    // Downloads the update's package into a private folder under the updates folder as it
    // arrives (hashing it on the way), sending the channel's events, then verifies it. A
    // download that fails, does not verify or is cancelled through `cancel` leaves no file.
    Result<std::shared_ptr<DownloadedUpdate>> download(const std::shared_ptr<const PendingUpdate>& update,
                                                       std::chrono::milliseconds timeout,
                                                       const std::function<void(const nlohmann::json&)>& send,
                                                       const platform::CancelToken& cancel = {}) const;

    // Flushes the verified installer file to disk and starts it detached with our fixed
    // arguments; the file then stays. The caller then leaves the program through its normal
    // exit.
    Status install(const PendingUpdate& update, const DownloadedUpdate& bytes, bool restart_after_install) const;

private:
    UpdaterConfig m_config;
    ProductInfo m_product;
    std::filesystem::path m_updates_folder;
};

}  // namespace velic::updater
