#pragma once
// The desktop around the program: the default browser and the file manager. Linux
// implementation over GIO (desktop.cpp). Each function may be called from any thread and
// may block it for a few seconds (the file manager is asked over the session bus).

#include <filesystem>
#include <string>

#include "result.h"

namespace velic::platform {

// Opens a web page (or any URI) with the desktop's default handler.
Status open_url(const std::string& url);

// Shows an item selected in the file manager: the freedesktop FileManager1 ShowItems call
// on the session bus, falling back to opening the item's folder.
// Test builds (VELIC_TEST_HOOKS) only: when VELIC_TEST_REVEAL_LOG names a file, the path is
// appended to that file as one line instead, and the desktop is never asked; a failure to
// write it is the failure of the reveal.
Status reveal_item(const std::filesystem::path& path);

}  // namespace velic::platform
