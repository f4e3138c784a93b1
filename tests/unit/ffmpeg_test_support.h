#pragma once
// Helpers for the FFmpeg setup tests: a private scratch folder that also serves as TMPDIR,
// saved and restored environment variables, and small fake FFmpeg/ffprobe scripts.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ffmpeg.h"

namespace velic::testing_support {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        if (const char* old = ::getenv(m_name.c_str())) m_old = old;
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

// A fresh folder under the system temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "velic-ffmpeg-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path make_folder(const std::string& name) const {
        fs::create_directories(m_path / name);
        return m_path / name;
    }

private:
    fs::path m_path;
};

inline void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline void write_script(const fs::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Names of "velic-ffmpeg-check-*" folders in a folder.
inline std::vector<std::string> verification_leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velic-ffmpeg-check-", 0) == 0) found.push_back(name);
    }
    return found;
}

// A fake FFmpeg whose listings offer every name the exports need unless told otherwise.
struct FakeFfmpeg {
    std::string version_output = "ffmpeg version 6.1-fake Copyright (c) the fake developers\nbuilt with sh\n";
    std::set<std::string> omitted_names;          // names left out of every listing
    std::map<std::string, std::string> listings;  // flag -> whole listing, replacing the generated one
    std::string line_end = "\n";
    bool with_ffprobe = true;
    std::string ffprobe_version_output = "ffprobe version 6.1-fake Copyright (c) the fake developers\n";
    std::string ffprobe_extra;  // shell lines run before ffprobe prints

    std::string generated_listing(const CapabilityProbe& probe) const {
        std::string text = "Listing" + line_end + " ------" + line_end;
        for (std::string_view name : probe.names) {
            if (omitted_names.count(std::string(name))) continue;
            text += " X..... " + std::string(name) + "   fake " + std::string(name) + line_end;
        }
        return text;
    }

    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'')
                out += "'\\''";
            else
                out += c;
        }
        return out + "'";
    }

    // Writes "ffmpeg" (and "ffprobe") into the folder; answers the ffmpeg path.
    fs::path write(const fs::path& folder) const {
        std::string body = "case \"$1\" in\n  -version) printf '%s' " + quoted(version_output) +
                           "; exit 0;;\n  -hide_banner)\n    case \"$2\" in\n";
        for (const CapabilityProbe& probe : ffmpeg_capability_probes()) {
            const std::string flag(probe.flag);
            const auto custom = listings.find(flag);
            const std::string text = custom != listings.end() ? custom->second : generated_listing(probe);
            body += "      " + flag + ") printf '%s' " + quoted(text) + "; exit 0;;\n";
        }
        body += "    esac;;\nesac\necho \"unknown option $1\" >&2\nexit 1\n";
        write_script(folder / "ffmpeg", body);
        if (with_ffprobe) {
            write_script(folder / "ffprobe", ffprobe_extra + "\nprintf '%s' " + quoted(ffprobe_version_output) + "\n");
        }
        return folder / "ffmpeg";
    }
};

}  // namespace velic::testing_support

#include <gtest/gtest.h>

namespace velic::testing_support {

// Every test gets its own scratch folder with a private TMPDIR inside it, and checks at the
// end that no verification folder was left behind there.
class FfmpegScratchTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(verification_leftovers(m_tmp).empty()) << "a velic-ffmpeg-check-* folder was left behind";
    }

    ScratchFolder m_scratch;
    fs::path m_tmp = m_scratch.make_folder("tmp");
    ScopedEnv m_tmpdir{"TMPDIR", m_tmp.string()};
};

}  // namespace velic::testing_support
