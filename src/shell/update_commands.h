#pragma once
// The update service's commands "plugin:updater|check", "plugin:updater|download" and
// "plugin:updater|install" as command-table entries over updater::UpdateService, with the
// update and its downloaded bytes held in the shell's resource table.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dispatcher.h"
#include "shell/services.h"
#include "updater.h"

namespace velic::shell {

// The downloads that run, so that the program's end can end them: each download obeys the
// token, and end_all cancels it and waits until every running download has removed its
// partial file. Thread-safe; end_all blocks.
class UpdateDownloads {
public:
    // Held by one running download for as long as it runs.
    class Running {
    public:
        explicit Running(UpdateDownloads& downloads);
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running();

    private:
        UpdateDownloads& m_downloads;
    };

    const platform::CancelToken& token() const { return m_token; }
    // Cancels every download, running or still to come, and waits until none runs, at most
    // `limit`. True when none runs any more.
    bool end_all(std::chrono::milliseconds limit);

private:
    platform::CancelToken m_token;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_running = 0;
};

// `leave` ends the program through the shell's normal exit once an installer has started;
// it is called from a worker thread. `host` (with its resource table), `service` and
// `downloads` must outlive the entries.
std::vector<CommandEntry> update_service_table(const ServiceHost& host,
                                               std::shared_ptr<const updater::UpdateService> service,
                                               std::function<void()> leave, UpdateDownloads& downloads);

}  // namespace velic::shell
