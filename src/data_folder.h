#pragma once
// Start-up care of the application data folder: whether the program can save there at all,
// and the temporary files that interrupted saves leave behind. Plain C++ over the disk; each
// function blocks briefly and is thread-safe.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velic {

// "Velic Zizi cannot save to <folder>: <reason>. Changes will not be kept."
std::string cannot_save_sentence(const std::filesystem::path& folder, std::string_view reason);

// Creates each folder that does not exist yet and writes and removes a small file in it. The
// warning sentence (cannot_save_sentence) for the first folder where that fails, or nullopt
// when every one can be saved to.
std::optional<std::string> check_data_folders(const std::vector<std::filesystem::path>& folders);

// True for the name of a temporary file that a save writes before renaming it into place:
// ".<name>.velic-write-<process>-<time>.tmp".
bool is_interrupted_save_name(std::string_view name);

// Removes such temporary files last changed more than `min_age` ago from the application data
// folder and the folders inside it (the web view's own folder excepted). Links are never
// followed and nothing else is touched. Returns how many files were removed.
std::size_t remove_interrupted_saves(const std::filesystem::path& app_data,
                                     std::chrono::seconds min_age = std::chrono::seconds(60));

}  // namespace velic
