#pragma once
// FFmpeg setup: resolution, verification and the FFmpeg commands.

#include <filesystem>

#include "command.h"
#include "platform/process.h"
#include "result.h"

namespace velic {

// The FFmpeg executable an export must use, or the status message as the error.
// Takes the FFmpeg check lock (waiting for it), verifies, releases it. Blocking.
Result<std::filesystem::path> resolve_ffmpeg_for_export(const AppEnvironment& app);

// A process description for the executable with standard input closed and nothing else set.
platform::ProcessOptions hidden_command(const std::filesystem::path& executable);

}  // namespace velic
