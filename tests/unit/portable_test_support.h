/*
 * Gives package tests a throwaway folder tree, files with repeatable bytes, a small manifest and a
 * channel that remembers its messages. The tree exists only as long as its ScratchFolder, so paths
 * taken from it must not be used afterwards. The manifest is built in memory alone; a test has to
 * create the media it names and save it.
 */
#pragma once
// Shared fixtures of the package export and reading tests: a scratch folder with a
// film folder and a destination, media files of chosen sizes, and a recording channel.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "command.h"
#include "portable_export.h"

namespace velic::testing {

class RecordingChannel : public ProgressChannel {
public:
    void send(const json& message) override {
        std::function<void(const json&)> hook;
        {
            std::lock_guard guard(m_mutex);
            m_messages.push_back(message);
            // The hook is copied under the lock but called after it is released, so it can call
            // messages() or phases() without deadlocking. The message is already recorded by then.
            hook = on_message;
        }
        if (hook) hook(message);
    }
    std::vector<json> messages() const {
        std::lock_guard guard(m_mutex);
        return m_messages;
    }
    std::vector<std::string> phases() const {
        std::vector<std::string> result;
        // at() throws if a message has no phase, so this suits only channels whose messages all
        // carry one.
        for (const auto& message : messages()) result.push_back(message.at("phase").get<std::string>());
        return result;
    }
    // Set this before sending starts: send() reads it under the mutex, but assigning it takes no
    // lock.
    std::function<void(const json&)> on_message;

private:
    mutable std::mutex m_mutex;
    std::vector<json> m_messages;
};

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velic-package-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters, so it needs a writable buffer.
        m_root = ::mkdtemp(pattern.data());
        // Resolving links here lets paths built from the root match resolved ones, even where the
        // temporary folder is itself a link.
        m_root = std::filesystem::canonical(m_root);
        std::filesystem::create_directories(film());
        std::filesystem::create_directories(out());
    }
    ~ScratchFolder() {
        std::error_code error;
        // Restore permissions a test may have taken away, then remove everything.
        for (auto it = std::filesystem::recursive_directory_iterator(m_root, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            // The mode is restored before increment() enters the folder, which could not be listed
            // otherwise.
            if (it->is_directory(error)) ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(m_root, error);
    }
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path film() const { return m_root / "Film"; }
    std::filesystem::path out() const { return m_root / "Out"; }

    // The same seed and size give the same bytes, and size 0 gives an empty file. Missing parent
    // folders are created.
    std::filesystem::path write_file(const std::filesystem::path& path, std::size_t size, unsigned seed = 1) const {
        std::filesystem::create_directories(path.parent_path());
        std::string bytes(size, '\0');
        std::mt19937 random(seed);
        for (auto& byte : bytes) byte = static_cast<char>(random() & 0xFF);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::string read_text(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Hidden working folders left in the destination.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".velic-export-")) names.push_back(name);
        }
        return names;
    }

private:
    std::filesystem::path m_root;
};

inline json manifest_for(const std::vector<std::string>& paths) {
    json media = json::array();
    // Entries carry no byteLength; a test that needs a stated size adds it.
    for (const auto& path : paths) media.push_back({{"path", path}});
    return json{{"format", "velic-film-package"},
                {"formatVersion", 1},
                {"exportedByVersion", "1.0.1-beta.7"},
                {"media", media},
                {"games", json::array({json::object()})}};
}

}  // namespace velic::testing
