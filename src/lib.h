#pragma once
// Start-up, the setup hook, the caption theme, the command dispatcher and game
// folder creation.

#include "command.h"

namespace velic {

// Assembles the shell, builds the configuration and runs the event loop. Never returns normally.
void run();

// The dispatcher: true when the call names one of the program's commands (it is then
// answered by the command, now or later); false otherwise (the shell answers
// "Command <name> not found"). Main thread only.
bool invoke_handler(Call call, const AppEnvironment& app, CommandRuntime& runtime);

}  // namespace velic
