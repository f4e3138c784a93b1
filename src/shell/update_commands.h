#pragma once
// The update service's commands "plugin:updater|check", "plugin:updater|download" and
// "plugin:updater|install" as command-table entries over updater::UpdateService, with the
// update and its downloaded bytes held in the shell's resource table.

#include <functional>
#include <memory>
#include <vector>

#include "dispatcher.h"
#include "shell/services.h"
#include "updater.h"

namespace velic::shell {

// `leave` ends the program through the shell's normal exit once an installer has started;
// it is called from a worker thread. `host` (with its resource table) and `service` must
// outlive the entries.
std::vector<CommandEntry> update_service_table(const ServiceHost& host,
                                               std::shared_ptr<const updater::UpdateService> service,
                                               std::function<void()> leave);

}  // namespace velic::shell
