#pragma once
// The access list: which shell services the page may call, from which window, and on
// which paths. Built once from the compiled-in capability; read-only afterwards, so
// every function here is thread-safe.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace velic {

enum class OriginKind { local, remote };

struct Scope {
    std::vector<std::string> allow;  // path patterns, "$APPDATA" already expanded
    std::vector<std::string> deny;
};

struct Grant {
    std::vector<std::string> windows;   // window label patterns
    std::vector<std::string> webviews;  // web view label patterns (none here)
    OriginKind origin = OriginKind::local;
    std::optional<int> scope;           // index into AccessList::scopes
};

// The scopes that apply to one admitted call.
struct ScopeSet {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

class AccessList {
public:
    std::map<std::string, std::vector<Grant>> allowed;  // "plugin:fs|read_file" -> grants
    std::map<std::string, std::vector<Grant>> denied;
    std::map<int, Scope> scopes;
    std::map<std::string, Scope> global_scopes;  // service name -> scope for all its commands

    // Decides a service call. nullopt: refused. Otherwise the allow and deny patterns of
    // the matching grants' scopes plus the service's global scope.
    std::optional<ScopeSet> decide(std::string_view command_key, std::string_view window_label,
                                   OriginKind origin) const;

    // Builds the list from the capability document, path patterns as written ("$APPDATA/...").
    // Throws on a malformed document (a broken build, never user input).
    static AccessList from_capability(const nlohmann::json& capability);

    // Replaces a leading "$APPDATA" in every path pattern with the application-data folder.
    void expand_app_data(const std::filesystem::path& app_data);
};

// "forbidden path: " + path
std::string forbidden_path_sentence(const std::string& path);

// Resolves "." and ".." and repeated separators without touching the disk. The result of
// an absolute path is absolute; ".." never climbs above the root.
std::filesystem::path normalize_lexically(const std::filesystem::path& path);

// Glob over absolute paths: "**" is any run of names (none included), "*" any characters
// within one name, "?" one character. A pattern segment that begins with "*." names an
// extension and compares without regard to case.
bool path_matches(std::string_view pattern, std::string_view path);

// Checks an absolute, lexically normalised path against a scope set.
Status check_path(const ScopeSet& scopes, const std::filesystem::path& path);

// Checks the path a call really reaches: `resolved` is the requested path with its existing
// part resolved (no links in it). It must match an allowed pattern, either as written or with
// the pattern's leading literal folders resolved the same way (so a data folder that is itself
// a link still admits what lies inside its target), and no denied pattern in either form. A
// refusal names `requested`: "forbidden path: " + requested. Touches the disk (realpath).
Status check_resolved_path(const ScopeSet& scopes, const std::filesystem::path& resolved,
                           const std::filesystem::path& requested);

// The service name of "plugin:<service>|<command>", or empty when the key has another form.
std::string_view service_of(std::string_view command_key);

}  // namespace velic
