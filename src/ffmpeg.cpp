// Provisional: replaced by the FFmpeg setup module (verification and status).
#include "ffmpeg.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace velic {

Result<std::filesystem::path> resolve_ffmpeg_for_export(const AppEnvironment&) {
    if (const char* configured = std::getenv("MORVANE_FFMPEG"); configured && *configured) return std::filesystem::path(configured);
    const char* search = std::getenv("PATH");
    std::stringstream entries(search ? search : "");
    std::string entry;
    while (std::getline(entries, entry, ':')) {
        std::filesystem::path candidate = std::filesystem::path(entry) / "ffmpeg";
        if (!entry.empty() && entry[0] == '/' && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return fail("Configure FFmpeg in Settings → Export to render video.");
}

platform::ProcessOptions hidden_command(const std::filesystem::path& executable) {
    platform::ProcessOptions options;
    options.program = executable;
    return options;
}

}  // namespace velic
