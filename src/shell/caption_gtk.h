#pragma once
// The caption theme on GTK 3: the main window has a header bar of its own, whose colours
// are set through per-window CSS providers, one per caption attribute. The global
// dark-theme setting is never touched. Main thread only (retain/release: any thread).

#include <gtk/gtk.h>

#include "caption_theme.h"

namespace velic::shell {

class GtkCaptionBackend final : public CaptionBackend {
public:
    Result<void*> native_handle(void* window) override;
    std::int32_t set_attribute(void* handle, int attribute, std::uint32_t value) override;
    void retain(void* window) override;
    void release(void* window) override;
};

// Gives the window a header bar whose caption the backend can colour.
void install_caption_header_bar(GtkWindow* window, const char* title);

// The window's current theme: true when dark. Light when it cannot be read.
bool window_prefers_dark(GtkWindow* window);

}  // namespace velic::shell
