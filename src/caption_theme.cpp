/*
 * Puts the dark or light caption colours on one window through the backend the shell has
 * installed. The backend pointer is one atomic shared by the whole process; it is stored without
 * taking ownership. Failures end as lines in the error stream, so the caller gets no result to
 * test.
 */
#include "caption_theme.h"

#include <atomic>
#include <cstdio>
#include <ostream>

namespace velic {

namespace {
std::atomic<CaptionBackend*> installed_backend{nullptr};
}

CaptionBackend* caption_backend() { return installed_backend.load(); }
void set_caption_backend(CaptionBackend* backend) { installed_backend.store(backend); }

std::string hresult_text(std::int32_t status) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<std::uint32_t>(status));
    return buffer;
}

// Red sits in the low byte, so 0x00161210 becomes "#101216".
std::string colour_reference_to_css(std::uint32_t reference) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", reference & 0xFF, (reference >> 8) & 0xFF,
                  (reference >> 16) & 0xFF);
    return buffer;
}

void apply_native_caption_theme(CaptionBackend& backend, void* window, bool dark, std::ostream& errors) {
    Result<void*> handle = backend.native_handle(window);
    if (!handle) {
        errors << "Native caption handle unavailable: " << handle.error() << std::endl;
        return;
    }
    for (const CaptionAttribute& attribute : caption_attributes) {
        const std::int32_t status = backend.set_attribute(*handle, attribute.number, dark ? attribute.dark : attribute.light);
        // A refused attribute is reported and the loop goes on, so the remaining ones are still
        // tried.
        if (status < 0) {
            errors << "Native caption attribute " << attribute.number << " unavailable: HRESULT " << hresult_text(status)
                   << std::endl;
        }
    }
}

}  // namespace velic
