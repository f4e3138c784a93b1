/*
 * Decides whether a window may run a command and which paths that command may touch.
 * AccessList::from_capability turns the capability's JSON into grants, kept under keys such as
 * "plugin:service|command", and into scopes of path patterns. expand_app_data must follow before
 * anything is decided, because a pattern that still begins with "$APPDATA" matches no path. decide
 * then collects the patterns that apply to one call, and check_path and check_resolved_path hold a
 * path against them. In both checks a deny pattern wins over an allow pattern, and a path that no
 * allow pattern matches is refused.
 */
#include "access_list.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/files.h"

namespace velic {

namespace {

// Empty names are dropped, so "/a//b/" gives "a" and "b", and a leading "/" leaves no trace. The
// results are views into the text, which must outlive them.
std::vector<std::string_view> split_names(std::string_view text) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

char fold(char c, bool ignore_case) {
    // tolower is undefined for negative values, and char may be signed, hence the cast.
    return ignore_case ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
}

// One name against one pattern segment with "*" and "?".
bool name_matches(std::string_view pattern, std::string_view name, bool ignore_case) {
    // star remembers the last "*" and resume the place in the name up to which it has taken
    // characters. On a mismatch the star takes one more and matching starts again behind it: with
    // "*.mp4" and "a.b.mp4" the first dot fails at "b", and the star grows until the second dot
    // fits. Going back to the last star is enough, so no recursion is needed.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p], ignore_case) == fold(name[n], ignore_case))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here; what is left of the pattern may only be stars, which can stand for
    // nothing.
    return p == pattern.size();
}

bool names_match(const std::vector<std::string_view>& pattern, std::size_t pi, const std::vector<std::string_view>& path,
                 std::size_t ni) {
    // Both must end together, so a pattern without "**" never matches a path with more names than
    // it has.
    if (pi == pattern.size()) return ni == path.size();
    if (pattern[pi] == "**") {
        // A trailing "**" stands for what lies inside: at least one name. ("X/**" is not X.)
        const bool trailing = pi + 1 == pattern.size() && pi > 0;
        for (std::size_t skip = trailing ? ni + 1 : ni; skip <= path.size(); ++skip) {
            if (names_match(pattern, pi + 1, path, skip)) return true;
        }
        return false;
    }
    if (ni == path.size()) return false;
    // Only segments such as "*.mp4" ignore case, so "A.MP4" fits; a folder name in the pattern
    // must agree in case.
    const bool extension_segment = pattern[pi].size() > 2 && pattern[pi].substr(0, 2) == "*.";
    return name_matches(pattern[pi], path[ni], extension_segment) && names_match(pattern, pi + 1, path, ni + 1);
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return name_matches(pattern, label, false); });
}

// The pattern with its leading names that hold no wildcard resolved on the disk, or nullopt
// when that changes nothing or cannot be done.
std::optional<std::string> with_resolved_root(const std::string& pattern) {
    if (pattern.empty() || pattern.front() != '/') return std::nullopt;
    std::string root = "/";
    std::string rest;
    bool literal = true;
    for (std::string_view name : split_names(pattern)) {
        if (literal && name.find_first_of("*?") != std::string_view::npos) literal = false;
        std::string& part = literal ? root : rest;
        if (!part.empty() && part.back() != '/') part += '/';
        part += name;
    }
    if (root == "/") return std::nullopt;
    const Result<std::filesystem::path> resolved = platform::resolve_existing_part(root);
    if (!resolved || resolved->generic_string() == root) return std::nullopt;
    std::string result = resolved->generic_string();
    if (!rest.empty()) result += (result.back() == '/' ? "" : "/") + rest;
    return result;
}

// The resolved forms are added to the patterns as written and replace none. The loop walks the
// argument, not the result, which grows meanwhile.
std::vector<std::string> with_resolved_roots(const std::vector<std::string>& patterns) {
    std::vector<std::string> result = patterns;
    for (const std::string& pattern : patterns) {
        if (std::optional<std::string> resolved = with_resolved_root(pattern)) result.push_back(std::move(*resolved));
    }
    return result;
}

std::string expand_variable(const std::string& pattern, const std::filesystem::path& app_data) {
    static constexpr std::string_view variable = "$APPDATA";
    if (pattern.rfind(variable, 0) != 0) return pattern;
    return app_data.generic_string() + pattern.substr(variable.size());
}

}  // namespace

std::string forbidden_path_sentence(const std::string& path) { return "forbidden path: " + path; }

// Works on the text alone and never asks the disk, so links are not followed. "/a/./b/../c"
// becomes "/a/c" and "a/.." becomes ".".
std::filesystem::path normalize_lexically(const std::filesystem::path& path) {
    const std::string text = path.generic_string();
    const bool absolute = !text.empty() && text.front() == '/';
    std::vector<std::string_view> kept;
    for (std::string_view name : split_names(text)) {
        if (name == ".") continue;
        if (name == "..") {
            // A ".." removes the name before it, but not an earlier "..", so "../../x" stays as it
            // is. In an absolute path a ".." with nothing before it is dropped, as the root has no
            // parent: "/../x" is "/x".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(name);
            }
            continue;
        }
        kept.push_back(name);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) result += '/';
        result += kept[i];
    }
    if (result.empty()) result = ".";
    return result;
}

bool path_matches(std::string_view pattern, std::string_view path) {
    if (pattern.empty() || path.empty()) return false;
    if (path.front() != '/') return false;
    // Patterns are absolute or begin with "**"; a relative remainder cannot match.
    if (pattern.front() != '/' && pattern.substr(0, 2) != "**") return false;
    return names_match(split_names(pattern), 0, split_names(path), 0);
}

// Compares the path as written: ".." counts as an ordinary name here, so the path has to be
// normalized beforehand. An empty allow list refuses everything.
Status check_path(const ScopeSet& scopes, const std::filesystem::path& path) {
    const std::string text = path.generic_string();
    const auto matches = [&](const std::string& pattern) { return path_matches(pattern, text); };
    if (std::any_of(scopes.deny.begin(), scopes.deny.end(), matches) ||
        std::none_of(scopes.allow.begin(), scopes.allow.end(), matches)) {
        return fail(forbidden_path_sentence(text));
    }
    return success();
}

Status check_resolved_path(const ScopeSet& scopes, const std::filesystem::path& resolved,
                           const std::filesystem::path& requested) {
    const std::string text = resolved.generic_string();
    const auto matches = [&](const std::string& pattern) { return path_matches(pattern, text); };
    const std::vector<std::string> allow = with_resolved_roots(scopes.allow);
    const std::vector<std::string> deny = with_resolved_roots(scopes.deny);
    if (std::any_of(deny.begin(), deny.end(), matches) || std::none_of(allow.begin(), allow.end(), matches)) {
        return fail(forbidden_path_sentence(requested.generic_string()));
    }
    return success();
}

// "plugin:fs|read" gives "fs"; a key without the prefix or the bar gives an empty view. The result
// points into the argument.
std::string_view service_of(std::string_view command_key) {
    static constexpr std::string_view prefix = "plugin:";
    if (command_key.substr(0, prefix.size()) != prefix) return {};
    const std::size_t bar = command_key.find('|');
    if (bar == std::string_view::npos) return {};
    return command_key.substr(prefix.size(), bar - prefix.size());
}

// nullopt means the command is refused. An empty ScopeSet is different: the command is admitted
// but has no patterns, so check_path refuses every path for it.
std::optional<ScopeSet> AccessList::decide(std::string_view command_key, std::string_view window_label,
                                           OriginKind origin) const {
    const auto grant_matches = [&](const Grant& grant) {
        return grant.origin == origin && any_matches(grant.windows, window_label);
    };
    const std::string key(command_key);
    // Denials are looked at first: one that fits this window and origin ends the matter, whatever
    // the allowed grants say.
    if (const auto denied_grants = denied.find(key); denied_grants != denied.end()) {
        if (std::any_of(denied_grants->second.begin(), denied_grants->second.end(), grant_matches)) return std::nullopt;
    }
    const auto allowed_grants = allowed.find(key);
    if (allowed_grants == allowed.end()) return std::nullopt;
    ScopeSet result;
    bool admitted = false;
    for (const Grant& grant : allowed_grants->second) {
        if (!grant_matches(grant)) continue;
        admitted = true;
        // A grant without a scope admits the command but adds no patterns; those of other matching
        // grants are still collected.
        if (!grant.scope) continue;
        if (const auto scope = scopes.find(*grant.scope); scope != scopes.end()) {
            result.allow.insert(result.allow.end(), scope->second.allow.begin(), scope->second.allow.end());
            result.deny.insert(result.deny.end(), scope->second.deny.begin(), scope->second.deny.end());
        }
    }
    if (!admitted) return std::nullopt;
    // The patterns shared by the whole service are added only once a grant has admitted the
    // command; alone they admit nothing.
    if (const auto global = global_scopes.find(std::string(service_of(command_key))); global != global_scopes.end()) {
        result.allow.insert(result.allow.end(), global->second.allow.begin(), global->second.allow.end());
        result.deny.insert(result.deny.end(), global->second.deny.begin(), global->second.deny.end());
    }
    return result;
}

// at() and get() throw when a key is missing or has the wrong type, so a malformed capability
// yields no list at all.
AccessList AccessList::from_capability(const nlohmann::json& capability) {
    AccessList list;
    const auto windows = capability.at("windows").get<std::vector<std::string>>();
    const OriginKind origin = capability.at("local").get<bool>() ? OriginKind::local : OriginKind::remote;
    for (const auto& [service, commands] : capability.at("permissions").items()) {
        for (const auto& command : commands) {
            const std::string key = "plugin:" + service + "|" + command.get<std::string>();
            list.allowed[key].push_back(Grant{windows, {}, origin, std::nullopt});
        }
    }
    int next_scope = 0;
    for (const auto& [service, commands] : capability.at("scopes").items()) {
        for (const auto& [command, patterns] : commands.items()) {
            const std::string key = "plugin:" + service + "|" + command;
            // The permissions must be read before the scopes: a scope only narrows a command
            // already granted there, and the lookup relies on those keys.
            if (!list.allowed.contains(key)) throw std::runtime_error("scope for an ungranted command " + key);
            Scope scope;
            for (const auto& pattern : patterns) scope.allow.push_back(pattern.get<std::string>());
            list.scopes[next_scope] = std::move(scope);
            // A second grant beside the unscoped one made above; decide goes through both and
            // takes the patterns from this one. Scopes for single commands hold allow patterns
            // only; deny patterns come from the global scopes.
            list.allowed[key].push_back(Grant{windows, {}, origin, next_scope});
            ++next_scope;
        }
    }
    for (const auto& [service, scope_json] : capability.at("globalScopes").items()) {
        Scope scope;
        for (const auto& pattern : scope_json.at("allow")) scope.allow.push_back(pattern.get<std::string>());
        for (const auto& pattern : scope_json.at("deny")) scope.deny.push_back(pattern.get<std::string>());
        list.global_scopes[service] = std::move(scope);
    }
    return list;
}

// Rewrites the stored patterns in place. decide hands out copies, so a ScopeSet fetched before
// this call keeps the unexpanded text.
void AccessList::expand_app_data(const std::filesystem::path& app_data) {
    const auto expand_all = [&](std::vector<std::string>& patterns) {
        for (auto& pattern : patterns) pattern = expand_variable(pattern, app_data);
    };
    for (auto& [number, scope] : scopes) {
        expand_all(scope.allow);
        expand_all(scope.deny);
    }
    for (auto& [service, scope] : global_scopes) {
        expand_all(scope.allow);
        expand_all(scope.deny);
    }
}

}  // namespace velic
