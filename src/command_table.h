#pragma once
// The program's command table and the entry points of the shell into it.

#include <vector>

#include "dispatcher.h"

namespace velic {

// The program's command table.
const std::vector<CommandEntry>& command_table();

// The dispatcher over the program's table: true when the call names one of the program's
// commands (it is then answered by the command, now or later); false otherwise (the shell
// answers "Command <name> not found"). Main thread only.
bool invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime);
// The stored form of the dispatcher.
bool call_invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime);

// set_native_caption_theme: posts the caption change for the main window; replies null in
// every case.
void set_native_caption_theme(const CommandContext& context, const CallingWindow& window, bool dark);

}  // namespace velic
