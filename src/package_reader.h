#pragma once
// `read_zizi_package`: reads and checks a film package's manifest and its media files.
// Blocking (file-system reads); runs on the blocking worker pool; thread-safe.

#include <string>

#include "command.h"
#include "result.h"

namespace velic {

inline constexpr const char* read_zizi_package_abnormal_sentence = "The Velic Zizi package could not be read.";

// The body of `read_zizi_package` (blocking): the checked manifest.
Result<json> read_zizi_package(const std::string& folder);

}  // namespace velic
