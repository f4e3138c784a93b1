/*
 * Carries an update through check, download and install as three separate commands linked by ids
 * in the host's ResourceTable. The check stores the pending update and returns its id, the
 * download needs that id and returns a second one for the bytes, and the install needs both.
 * UpdateDownloads counts the downloads in progress, so that end_all can cancel them and wait for
 * the count to reach zero.
 */
#include "shell/update_commands.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velic::shell {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds default_check_timeout = 30s;
constexpr std::chrono::milliseconds default_download_timeout = 600s;

Result<std::uint32_t> read_rid(const json& value) {
    Result<std::uint64_t> id = read_u64(value);
    if (!id) return fail(id.error());
    // Checked before narrowing, since 4294967297 would otherwise become id 1 and name a different
    // resource.
    if (*id > UINT32_MAX) return fail(mismatch_reason(value, "a u32"));
    return static_cast<std::uint32_t>(*id);
}

Argument<std::optional<std::uint64_t>> timeout_arg() {
    return key_arg<std::optional<std::uint64_t>>("timeout", optional_of(read_u64));
}

// A missing timeout gives the fallback, and a given one is capped at 24 hours: 100000000 ms
// becomes 86400000 ms. The cap also keeps a huge unsigned value from overflowing the signed
// millisecond count. A given 0 stays 0.
std::chrono::milliseconds timeout_or(const std::optional<std::uint64_t>& given, std::chrono::milliseconds fallback) {
    if (!given) return fallback;
    constexpr std::uint64_t longest = 24ull * 60 * 60 * 1000;
    return std::chrono::milliseconds(std::min(*given, longest));
}

std::string update_gone_sentence(std::uint32_t rid) {
    return "The update " + std::to_string(rid) + " is no longer available; check for updates again.";
}

}  // namespace

// Counts one download for as long as the object lives, so an early return or an exception lowers
// the count too.
UpdateDownloads::Running::Running(UpdateDownloads& downloads) : m_downloads(downloads) {
    std::lock_guard guard(m_downloads.m_mutex);
    ++m_downloads.m_running;
}

UpdateDownloads::Running::~Running() {
    std::lock_guard guard(m_downloads.m_mutex);
    // Notifying under the lock keeps a waiter in end_all from moving on before notify_all has
    // returned.
    if (--m_downloads.m_running == 0) m_downloads.m_ended.notify_all();
}

// Cancels first, so that downloads can stop early, then waits. Returns true at once when none is
// running, and false when some are still running at the limit.
bool UpdateDownloads::end_all(std::chrono::milliseconds limit) {
    m_token.cancel();
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, limit, [this] { return m_running == 0; });
}

std::vector<CommandEntry> update_service_table(const ServiceHost& host,
                                               std::shared_ptr<const updater::UpdateService> service,
                                               std::function<void()> leave, UpdateDownloads& downloads) {
    std::vector<CommandEntry> table;
    table.push_back(make_command(
        "plugin:updater|check", CommandMode::blocking, "The update check ended unexpectedly.",
        [&host, service](const CommandContext&, ScopeSet, std::optional<std::uint64_t> timeout) -> Result<json> {
            Result<std::optional<updater::PendingUpdate>> found = service->check(timeout_or(timeout, default_check_timeout));
            if (!found) return fail(found.error());
            // No update is a successful answer of null, distinct from a failed check.
            if (!*found) return json(nullptr);
            auto update = std::make_shared<const updater::PendingUpdate>(std::move(**found));
            // The table drops const from the type it records, so the later lookups as a const
            // PendingUpdate match this entry.
            const std::uint32_t rid = host.resources->add(update);
            return updater::update_record(rid, *update);
        },
        access_arg(host), timeout_arg()));

    table.push_back(make_command(
        "plugin:updater|download", CommandMode::blocking, "The update download ended unexpectedly.",
        [&host, service, &downloads](const CommandContext&, ScopeSet, std::shared_ptr<ProgressChannel> channel,
                                     std::uint32_t rid, std::optional<std::uint64_t> timeout) -> Result<json> {
            // This shared_ptr keeps the update alive through the download, even if the page closes
            // its id meanwhile.
            auto update = host.resources->get<const updater::PendingUpdate>(rid);
            if (!update) return fail(update_gone_sentence(rid));
            // Held until the handler returns, so end_all also waits for the result to be stored in
            // the table.
            const UpdateDownloads::Running running(downloads);
            Result<std::shared_ptr<updater::DownloadedUpdate>> downloaded = service->download(
                update, timeout_or(timeout, default_download_timeout),
                [&channel](const json& event) { channel->send(event); }, downloads.token());
            if (!downloaded) return fail(downloaded.error());
            const std::uint32_t bytes_rid = host.resources->add(std::shared_ptr<const updater::DownloadedUpdate>(*downloaded));
            return json(bytes_rid);
        },
        access_arg(host), channel_arg("onEvent"), key_arg<std::uint32_t>("rid", read_rid), timeout_arg()));

    table.push_back(make_command(
        "plugin:updater|install", CommandMode::blocking, "The update installer ended unexpectedly.",
        [&host, service, leave](const CommandContext&, ScopeSet, std::uint32_t update_rid, std::uint32_t bytes_rid,
                                bool restart, Responder respond) -> ReplyLater {
            auto update = host.resources->get<const updater::PendingUpdate>(update_rid);
            if (!update) {
                respond(CommandReply::failure(update_gone_sentence(update_rid)));
                return {};
            }
            auto bytes = host.resources->get<const updater::DownloadedUpdate>(bytes_rid);
            // The lookup gives null for a wrong type as well as an unknown id, so passing the
            // update's own id as "bytesRid" ends here.
            if (!bytes) {
                respond(CommandReply::failure("The resource " + std::to_string(bytes_rid) +
                                              " is not a verified download; download the update again."));
                return {};
            }
            // A failed start returns before leave is reached, so the program stays open. Both
            // resources remain in the table, and the same ids can be used again.
            if (Status started = service->install(*update, *bytes, restart); !started) {
                respond(CommandReply::failure(started.error()));
                return {};
            }
            // The answer goes out first; then the program closes its window and ends.
            respond(CommandReply::success());
            if (leave) leave();
            return {};
        },
        access_arg(host), key_arg<std::uint32_t>("updateRid", read_rid), key_arg<std::uint32_t>("bytesRid", read_rid),
        key_arg<bool>("restartAfterInstall", read_bool), responder_arg()));
    return table;
}

}  // namespace velic::shell
