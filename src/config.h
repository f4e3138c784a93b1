#pragma once
// The compiled-in application configuration. generate_context builds it once at
// start-up (on the start-up thread); afterwards it is read-only and may be read from
// any thread.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "access_list.h"
#include "result.h"
#include "shell/embedded_page.h"

namespace velic {

inline constexpr const char* app_identifier = "com.morvane.app";

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers, e.g. {"beta", "7"}
    std::string build;                     // ignored for precedence

    static Result<SemanticVersion> parse(std::string_view text);
    std::string to_string() const;
    // Semantic-version precedence: a pre-release sorts before its release; identifiers
    // compare numerically when both are numbers, numbers before words, shorter list first.
    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) { return (a <=> b) == 0; }
};

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title;
    int width = 800, height = 600;
    std::optional<int> min_width, min_height, max_width, max_height;
    std::optional<int> x, y;
    bool center = false;
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool fullscreen = false, maximized = false;
    bool visible = true, focus = true, focusable = true;
    bool decorations = true, shadow = true, transparent = false;
    bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
    bool content_protected = false, visible_on_all_workspaces = false;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool incognito = false;
    bool use_https_scheme = false;
    bool browser_extensions_enabled = false;
    bool general_autofill_enabled = true;
};

struct ProductInfo {
    std::string name;
    std::string version;  // as written
    SemanticVersion semantic_version;
    std::string identifier;
    std::string description;
    std::vector<std::string> authors;
    std::string package_name;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;  // none
    bool freeze_prototype = false;
    bool asset_protocol_enabled = true;
    std::vector<std::string> asset_scope;  // "**/*"
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;  // HTTPS only; empty when the build sets none
    std::string pubkey;                  // minisign public key (base-64); empty when the build sets none
    std::string install_mode = "passive";
};

struct WindowIcon {
    int width = 16, height = 16;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

struct PageAssets {
    std::span<const page::EmbeddedFile> files;
    std::span<const char* const> script_digests;
};

struct AppContext {
    ProductInfo product;
    std::vector<WindowConfig> windows;
    SecuritySettings security;
    PageAssets page;
    std::string dev_url;                  // development server (not used by built programs)
    std::vector<std::string> bundle_icons;
    UpdaterSettings updater;
    WindowIcon default_icon;
    AccessList access;  // path patterns still hold "$APPDATA"; the shell expands them
};

// Builds the configuration from the compiled-in documents. Throws when a compiled-in value
// is malformed; the caller ends the program (exit code 101). Touches no file or variable.
AppContext generate_context(PageAssets assets);

// The application-data folder: the XDG data folder joined with the identifier.
std::filesystem::path app_data_dir();

}  // namespace velic
