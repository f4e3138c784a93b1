#pragma once
// Publication of a finished video: a complete, flushed, size-checked copy is made
// beside the destination under a temporary name and then moved into place with a
// move that never replaces an existing file.
//
// Blocking; runs on the export's worker thread. Takes no lock. The cancel token may
// be cancelled from any thread while it runs.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/cancel_token.h"
#include "result.h"

namespace velic {

inline constexpr const char* export_cancelled_sentence = "Export cancelled. No completed video was published.";

// Puts a copy of `source` at `destination` without ever replacing anything there.
// Fails with the cancellation sentence, or with
// "Could not publish the video: {reason}. Check free space, ...". The temporary
// file ".velic-highlight-publish-{pid}-{nanos}.tmp" is removed on every failure.
Status publish_verified_output(const std::filesystem::path& source, const std::filesystem::path& destination,
                               const platform::CancelToken& cancel);

// The temporary file name used beside the destination.
std::string publication_temporary_name();

// Nanoseconds since 1970 in decimal; "0" when the clock reads earlier.
std::string nanos_since_epoch_text();

#ifdef VELIC_TEST_HOOKS
// Called at named points of a publication ("copied-piece" after each written piece,
// "before-move" right before the final move), on the publishing thread.
void set_publication_test_hook(std::function<void(std::string_view stage)> hook);
#endif

}  // namespace velic
