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
Status reveal_item(const std::filesystem::path& path);

}  // namespace velic::platform
