#pragma once
// The main window's caption (title bar) colours. The three attribute steps are applied in
// order through a backend; the shell's backend is GTK (per-window CSS on the header bar),
// tests use a fake. Main thread only, except where noted.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "result.h"

namespace velic {

struct CaptionAttribute {
    int number;
    std::uint32_t dark;   // colour references are 0x00BBGGRR
    std::uint32_t light;
};

inline constexpr CaptionAttribute caption_attributes[] = {
    {20, 1, 0},                    // dark mode
    {35, 0x00161210, 0x00F4F4F4},  // caption colour
    {36, 0x00F5F5F5, 0x00242120},  // caption text colour
};

class CaptionBackend {
public:
    virtual ~CaptionBackend() = default;
    // The window's native handle, or the reason it cannot be had.
    virtual Result<void*> native_handle(void* window) = 0;
    // Sets one attribute; a negative status is a refusal (reported as an HRESULT).
    virtual std::int32_t set_attribute(void* handle, int attribute, std::uint32_t value) = 0;
    // Keeps the window alive while a task holds it. Thread-safe.
    virtual void retain(void* window) = 0;
    virtual void release(void* window) = 0;
};

// The backend the program uses; set by the shell at start-up (nullptr until then).
CaptionBackend* caption_backend();
void set_caption_backend(CaptionBackend* backend);

// "0x" + lower-case hexadecimal of the status's 32-bit pattern, no leading zeros.
std::string hresult_text(std::int32_t status);

// Sets the three attributes for `dark`. Failures go to `errors` only, one line each.
void apply_native_caption_theme(CaptionBackend& backend, void* window, bool dark, std::ostream& errors);

// Converts between 0x00BBGGRR and "#RRGGBB".
std::string colour_reference_to_css(std::uint32_t reference);

}  // namespace velic
