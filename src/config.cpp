/*
 * Builds the application context from two JSON documents compiled into the program and from
 * updater settings fixed at build time. generate_context reads the product data, windows, security
 * settings and access list in one pass, and throws when something required is missing or
 * malformed, so no half-filled context gets out. The version text goes through
 * SemanticVersion::parse, which reports errors as a result that generate_context turns into an
 * exception. The same type also supplies the text form and the ordering of versions.
 */
#include "config.h"


#include <charconv>
#include <cmath>
#include <tuple>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "config_documents.h"
#include "platform/files.h"

namespace velic {

namespace {

using json = nlohmann::json;

bool is_numeric(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool parse_number(std::string_view text, std::uint64_t& out) {
    // "0" passes and "01" does not. A number beyond 64 bits, such as 18446744073709551616, is
    // refused by the from_chars error check instead of wrapping.
    if (!is_numeric(text) || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Empty parts are kept and there is always at least one part: "1..2" gives "1", "" and "2", and an
// empty text gives one empty part. The version checks rely on this to notice stray separators.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// The flag is set for pre-release identifiers, where "01" is refused, and clear for build
// metadata, where "001" may stand. Identifiers with a letter, such as "0a", are not affected by
// it.
bool valid_identifiers(const std::vector<std::string>& identifiers, bool numbers_without_leading_zero) {
    for (const auto& identifier : identifiers) {
        if (identifier.empty()) return false;
        if (identifier.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") !=
            std::string::npos) {
            return false;
        }
        if (numbers_without_leading_zero && is_numeric(identifier) && identifier.size() > 1 && identifier.front() == '0') {
            return false;
        }
    }
    return true;
}

WindowConfig read_window(const json& window) {
    WindowConfig config;
    // Members read with at() are required and throw when absent. Those read with value() fall back
    // to the default when the key is absent, but an explicit null still throws because it is not a
    // boolean.
    config.label = window.at("label").get<std::string>();
    config.create = window.value("create", true);
    config.url = window.at("url").get<std::string>();
    config.title = window.at("title").get<std::string>();
    config.width = window.at("width").get<int>();
    config.height = window.at("height").get<int>();
    const auto optional_int = [&](const char* key) -> std::optional<int> {
        // Null and a missing key both mean "not set" here, unlike for the boolean members.
        if (!window.contains(key) || window.at(key).is_null()) return std::nullopt;
        return window.at(key).get<int>();
    };
    config.min_width = optional_int("minWidth");
    config.min_height = optional_int("minHeight");
    config.max_width = optional_int("maxWidth");
    config.max_height = optional_int("maxHeight");
    config.x = optional_int("x");
    config.y = optional_int("y");
    config.center = window.value("center", false);
    config.resizable = window.value("resizable", true);
    config.maximizable = window.value("maximizable", true);
    config.minimizable = window.value("minimizable", true);
    config.closable = window.value("closable", true);
    config.fullscreen = window.value("fullscreen", false);
    config.maximized = window.value("maximized", false);
    config.visible = window.value("visible", true);
    config.focus = window.value("focus", true);
    config.focusable = window.value("focusable", true);
    config.decorations = window.value("decorations", true);
    config.shadow = window.value("shadow", true);
    config.transparent = window.value("transparent", false);
    config.always_on_top = window.value("alwaysOnTop", false);
    config.always_on_bottom = window.value("alwaysOnBottom", false);
    config.skip_taskbar = window.value("skipTaskbar", false);
    config.content_protected = window.value("contentProtected", false);
    config.visible_on_all_workspaces = window.value("visibleOnAllWorkspaces", false);
    config.drag_drop_enabled = window.value("dragDropEnabled", true);
    config.zoom_hotkeys_enabled = window.value("zoomHotkeysEnabled", false);
    config.incognito = window.value("incognito", false);
    config.use_https_scheme = window.value("useHttpsScheme", false);
    config.browser_extensions_enabled = window.value("browserExtensionsEnabled", false);
    config.general_autofill_enabled = window.value("generalAutofillEnabled", true);
    return config;
}

// The default window icon: a rounded square in the product's accent colour with a light
// play triangle, 16 x 16 RGBA.
WindowIcon default_window_icon() {
    WindowIcon icon;
    icon.rgba.assign(static_cast<std::size_t>(icon.width * icon.height * 4), 0);
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const bool corner = (x == 0 || x == 15) && (y == 0 || y == 15);
            // The four corner pixels keep the zeros from assign, so they stay fully transparent
            // and round the square. The coordinates here and below are fixed for a side of 16 and
            // must change with the icon size.
            if (corner) continue;
            // The triangle narrows to the right. At x = 5 the half height is 4.55, which covers
            // rows 3 to 12; at x = 11 it is 0.65, which leaves rows 7 and 8; at x = 12 it is 0 and
            // no row is close enough to 7.5.
            const double half_height = (12.0 - x) * 0.65;
            const bool triangle = x >= 5 && x <= 12 && std::abs(y - 7.5) <= half_height;
            std::uint8_t* pixel = &icon.rgba[static_cast<std::size_t>((y * icon.width + x) * 4)];
            if (triangle) {
                pixel[0] = 0xF5, pixel[1] = 0xF5, pixel[2] = 0xF5;
            } else {
                pixel[0] = 0x1F, pixel[1] = 0x6F, pixel[2] = 0xEB;
            }
            pixel[3] = 0xFF;
        }
    }
    return icon;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion version;
    std::string_view rest = text;
    // Build metadata is cut off before the dash is looked for, because it may contain dashes
    // itself: in "1.0.0+a-b" the dash does not start a pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
        if (!valid_identifiers(split(version.build, '.'), false)) return fail("invalid build metadata in " + std::string(text));
    }
    // The first dash ends the numbers and later ones belong to the identifiers, so "1.0.0-rc-1.2"
    // has the pre-release parts "rc-1" and "2". A dash with nothing after it yields one empty
    // identifier and is refused.
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = split(rest.substr(dash + 1), '.');
        rest = rest.substr(0, dash);
        if (!valid_identifiers(version.pre_release, true)) return fail("invalid pre-release in " + std::string(text));
    }
    const auto numbers = split(rest, '.');
    if (numbers.size() != 3 || !parse_number(numbers[0], version.major) || !parse_number(numbers[1], version.minor) ||
        !parse_number(numbers[2], version.patch)) {
        return fail("invalid version " + std::string(text));
    }
    return version;
}

std::string SemanticVersion::to_string() const {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    // Parts "rc" and "1" with build "7" after 1.2.3 give "1.2.3-rc.1+7", which parse reads back to
    // the same value.
    for (std::size_t i = 0; i < pre_release.size(); ++i) text += (i == 0 ? "-" : ".") + pre_release[i];
    if (!build.empty()) text += "+" + build;
    return text;
}

// Build metadata takes no part in the order, so 1.0.0+a and 1.0.0+b compare as equal here.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0) return order;
    // With equal numbers, a version without a pre-release ranks above one that has it: 1.0.0-rc is
    // less than 1.0.0.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        if (a.pre_release.empty() && b.pre_release.empty()) return std::strong_ordering::equal;
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::string& left = a.pre_release[i];
        const std::string& right = b.pre_release[i];
        const bool left_number = is_numeric(left), right_number = is_numeric(right);
        if (left_number && right_number) {
            // Numbers are compared as text, so their length cannot overflow anything: the shorter
            // is smaller (9 before 10), and equal lengths compare digit by digit. This holds
            // because parse refuses leading zeros; parts filled in by hand must keep to that too.
            if (left.size() != right.size()) return left.size() <=> right.size();
            if (auto order = left.compare(right) <=> 0; order != 0) return order;
        } else if (left_number != right_number) {
            return left_number ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto order = left.compare(right) <=> 0; order != 0) {
            return order;
        }
    }
    // When the shared parts are equal, the version with fewer parts comes first: 1.0.0-rc before
    // 1.0.0-rc.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

AppContext generate_context(PageAssets assets) {
#ifdef VELIC_TEST_HOOKS
    if (const char* fault = std::getenv("VELIC_TEST_FAIL_CONTEXT"); fault && *fault) {
        throw std::runtime_error("test fault injected into the configuration build");
    }
#endif
    const json app = json::parse(config_documents::app);
    const json capability = json::parse(config_documents::capability);

    AppContext context;
    context.product.name = app.at("productName").get<std::string>();
    context.product.version = app.at("version").get<std::string>();
    auto version = SemanticVersion::parse(context.product.version);
    // The version comes from the built-in document, so a bad one is a broken build and ends in an
    // exception like the other errors here.
    if (!version) throw std::runtime_error(version.error());
    context.product.semantic_version = std::move(version.value());
    context.product.identifier = app.at("identifier").get<std::string>();
    context.product.description = app.at("description").get<std::string>();
    context.product.authors = app.at("authors").get<std::vector<std::string>>();
    context.product.package_name = app.at("packageName").get<std::string>();

    for (const auto& window : app.at("app").at("windows")) context.windows.push_back(read_window(window));

    const json& security = app.at("app").at("security");
    // The key must be present, but null is allowed and leaves the policy at its initial value.
    if (!security.at("csp").is_null()) context.security.content_security_policy = security.at("csp").get<std::string>();
    context.security.freeze_prototype = security.at("freezePrototype").get<bool>();
    context.security.asset_protocol_enabled = security.at("assetProtocol").at("enable").get<bool>();
    context.security.asset_scope = security.at("assetProtocol").at("scope").get<std::vector<std::string>>();

    context.page = assets;
    context.dev_url = app.at("build").at("devUrl").get<std::string>();
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test.
    if (context.dev_url.rfind("http://", 0) != 0) throw std::runtime_error("invalid development server address");
    context.bundle_icons = app.at("bundle").at("icon").get<std::vector<std::string>>();

    const std::string endpoint = VELIC_UPDATER_ENDPOINT;
    // An empty endpoint is accepted and leaves the list without an entry from here. One that is
    // given must start with https, or the whole context fails.
    if (!endpoint.empty()) {
        if (endpoint.rfind("https://", 0) != 0) throw std::runtime_error("the update endpoint must use https");
        context.updater.endpoints.push_back(endpoint);
    }
    context.updater.pubkey = VELIC_UPDATER_PUBKEY;
    context.updater.install_mode =
        app.at("plugins").at("updater").at("windows").at("installMode").get<std::string>();

    context.default_icon = default_window_icon();
    // The path patterns still hold "$APPDATA" as written at this point. expand_app_data has to run
    // on the list before paths are checked against it, since a pattern with the placeholder does
    // not match a real absolute path.
    context.access = AccessList::from_capability(capability);
    return context;
}

std::filesystem::path app_data_dir() { return platform::user_data_dir() / app_identifier; }

}  // namespace velic
