/*
 * Parses JSON text into a DOM under a nesting limit and words the reasons given for rejected
 * arguments. nlohmann's SAX parser sends tokens to LimitedBuilder, which keeps a stack of pointers
 * to the open containers and writes value, duplicates and error straight into the caller's
 * JsonParse. A callback that returns false ends the parse, so a container nested too deep is never
 * stored. Within an object, key() must come before the value, because it sets the slot that
 * place_value() fills.
 */
#include "json_reading.h"

#include <charconv>
#include <cstdint>
#include <exception>

namespace velic {

using json = nlohmann::json;

namespace {

std::string shortest_double_text(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    // A whole number comes out of to_chars bare, so 5.0 gives "5" and needs ".0" to still read as
    // floating point. "1e+300", "inf" and "nan" already hold an "e" or "n" and stay as they are.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Builds the value as nlohmann's own DOM builder does, with an explicit stack (never
// recursive), stopping at the first array or object that would be one level too deep
// and noting member names given twice.
class LimitedBuilder {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    LimitedBuilder(JsonParse& out, std::size_t max_depth) : m_out(out), m_max_depth(max_depth) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(number_integer_t value) { return place(value); }
    bool number_unsigned(number_unsigned_t value) { return place(value); }
    bool number_float(number_float_t value, const string_t&) { return place(value); }
    bool string(string_t& value) { return place(std::move(value)); }
    bool binary(binary_t& value) { return place(json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }

    bool key(string_t& name) {
        json& object = *m_open.back();
        // Must run before object[name] below, which creates the member and would make every name
        // look repeated. In {"a":{"b":1,"b":2}} the second "b" records the pair "/a" and "b".
        if (object.contains(name)) m_out.duplicates.push_back({pointer_to_open(), name});
        m_keys.back() = name;
        // Finds the earlier member or creates a null one, so the later value of a repeated name
        // overwrites the first. Objects are std::map by default, whose nodes stay put when others
        // are inserted.
        m_member = &object[name];
        return true;
    }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const std::exception& error) {
        std::string reason = error.what();
        // "[json.exception.parse_error.101] parse error at ..." without the library's tag.
        if (reason.starts_with("[json.exception.")) {
            // Number overflow arrives here too, under an out_of_range tag, so the cut is made at
            // the closing bracket whatever the tag says.
            const std::size_t end = reason.find("] ");
            if (end != std::string::npos) reason.erase(0, end + 2);
        }
        fail_with(JsonParseError::Kind::syntax, std::move(reason));
        return false;
    }

private:
    // Returns the address where the value finally rests, so that open() can put a new container on
    // the stack.
    json* place_value(json value) {
        if (m_open.empty()) {
            m_out.value = std::move(value);
            return &m_out.value;
        }
        json& container = *m_open.back();
        if (container.is_array()) {
            // push_back may move the elements, yet no pointer in m_open goes stale: while an
            // element is open, new values go into it and not into this array.
            container.push_back(std::move(value));
            return &container.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    bool place(json value) {
        place_value(std::move(value));
        return true;
    }

    bool open(json::value_t type) {
        // m_open.size() is the depth already reached. With a limit of 2, "[[" fills the stack and
        // a third "[" is refused; a limit of 0 refuses even a root array but lets a scalar
        // through.
        if (m_open.size() >= m_max_depth) {
            fail_with(JsonParseError::Kind::too_deep, too_deep_reason(m_max_depth));
            return false;
        }
        m_open.push_back(place_value(json(type)));
        // Pushed for arrays as well, where the entry stays empty, so that m_keys and m_open share
        // one index.
        m_keys.emplace_back();
        return true;
    }

    bool close() {
        m_open.pop_back();
        m_keys.pop_back();
        return true;
    }

    // The tokens from the root to the innermost open array or object.
    std::vector<std::string> path_to_open() const {
        std::vector<std::string> path;
        // Starts at 1 because the root has no token. A child is appended before it is opened, so
        // its array position is size() - 1: in {"a":[7,{ the innermost object has the path "a",
        // "1".
        for (std::size_t level = 1; level < m_open.size(); ++level) {
            const json& parent = *m_open[level - 1];
            path.push_back(parent.is_array() ? std::to_string(parent.size() - 1) : m_keys[level - 1]);
        }
        return path;
    }

    std::string pointer_to_open() const {
        std::string pointer;
        for (const std::string& token : path_to_open()) pointer += "/" + json_pointer_token(token);
        return pointer;
    }

    void fail_with(JsonParseError::Kind kind, std::string reason) {
        if (m_out.error) return;
        m_out.error = JsonParseError{kind, std::move(reason), path_to_open()};
    }

    JsonParse& m_out;
    std::size_t m_max_depth;
    std::vector<json*> m_open;        // the arrays and objects being filled, outermost first
    std::vector<std::string> m_keys;  // per open object: the member being read
    json* m_member = nullptr;         // where the next value of the innermost object goes
};

}  // namespace

JsonParse parse_json_limited(std::string_view text, std::size_t max_depth) {
    JsonParse parse;
    LimitedBuilder builder(parse, max_depth);
    // The true makes text after the first value an error; the false refuses comments.
    const bool read = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false);
    // Keeps ok() from being true after a refused parse for which no callback recorded a reason.
    if (!read && !parse.error) parse.error = JsonParseError{JsonParseError::Kind::syntax, "unreadable JSON", {}};
    return parse;
}

json parse_json_or_discarded(std::string_view text, std::size_t max_depth) {
    JsonParse parse = parse_json_limited(text, max_depth);
    if (!parse.ok()) return json(json::value_t::discarded);
    return std::move(parse.value);
}

bool json_deeper_than(const json& value, std::size_t max_depth) {
    struct Level {
        const json* container;
        json::const_iterator next;
    };
    if (!value.is_structured()) return false;
    if (max_depth == 0) return true;
    std::vector<Level> levels{{&value, value.cbegin()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.container->cend()) {
            levels.pop_back();
            continue;
        }
        const json& child = *level.next;
        // Step on before the push below, which may reallocate levels and leave this reference
        // dangling.
        ++level.next;
        if (!child.is_structured()) continue;
        // levels.size() is the depth of the container being walked, and its structured child lies
        // one deeper. For [[1]] a limit of 1 gives true and a limit of 2 gives false.
        if (levels.size() >= max_depth) return true;
        levels.push_back({&child, child.cbegin()});
    }
    return false;
}

std::string too_deep_reason(std::size_t limit) {
    return "nested more than " + std::to_string(limit) + " levels deep";
}

std::string json_pointer_token(std::string_view key) {
    std::string token;
    // A single pass keeps the added tildes from being escaped again: "a/b~c" becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token.push_back(c);
        }
    }
    return token;
}

std::string json_value_description(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        // The parser stores non-negative integers as unsigned; reading them as such keeps values
        // above the signed 64-bit range right.
        case json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case json::value_t::number_float:
            return "floating point `" + shortest_double_text(value.get<double>()) + "`";
        case json::value_t::string:
            // With the default error handler dump() would throw on invalid UTF-8; replace keeps
            // the message coming.
            return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        default:
            return "unexpected value";
    }
}

std::string mismatch_reason(const json& value, std::string_view expected) {
    return "invalid type: " + json_value_description(value) + ", expected " + std::string(expected);
}

std::string missing_field_reason(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string invalid_length_reason(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string unknown_field_reason(std::string_view key, const std::vector<std::string>& expected) {
    std::string list;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        if (index > 0) list += ", ";
        list += "`" + expected[index] + "`";
    }
    return "unknown field `" + std::string(key) + "`, expected one of " + list;
}

std::string duplicate_field_reason(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

// The key comes first here, but the command comes first in missing_key_reason; both are string
// views, so swapped arguments still compile.
std::string invalid_args_sentence(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace velic
