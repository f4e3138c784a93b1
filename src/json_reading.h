#pragma once
// The reader kit for JSON that comes from outside the program (the page's calls, package
// manifests, settings files, tool reports):
//
// - parse_json_limited: parses with a depth limit and notes every member name met twice in
//   one object, without running anything recursive on the input;
// - the wording of argument errors, shared by every command's reader:
//   "invalid args `key` for command `name`: <reason>", where the reason is
//   "invalid type: integer `5`, expected a string", "missing field `jobId`",
//   "invalid length 2, expected ...", "unknown field `x`, expected one of ...",
//   "duplicate field `x`";
// - read_record: a record read from a JSON object by key or from an array by position.
//
// Plain C++; every function is thread-safe.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace velic {

// --- parsing ------------------------------------------------------------------------

// The deepest nesting of arrays and objects accepted in JSON from outside.
inline constexpr std::size_t json_depth_limit = 128;

// A member name met a second time in one object. The parsed value keeps the last one.
struct DuplicateField {
    std::string object_pointer;  // the object holding it, as a JSON pointer ("" for the root)
    std::string key;
};

struct JsonParseError {
    enum class Kind { syntax, too_deep };
    Kind kind = Kind::syntax;
    // "nested more than 128 levels deep", or the parser's description of the fault
    // ("parse error at line 1, column 5: syntax error while parsing value - ...").
    std::string reason;
    // Member names and array positions (as decimal text) leading to the array or object
    // that was open when reading stopped; empty when it stopped at the top level.
    std::vector<std::string> path;
};

struct JsonParse {
    // The value read; after a failure, what was read before it (the open arrays and objects
    // hold the members read so far).
    nlohmann::json value;
    std::vector<DuplicateField> duplicates;  // in the order met
    std::optional<JsonParseError> error;
    bool ok() const { return !error.has_value(); }
};

// Parses `text` as one JSON value nested at most `max_depth` levels (an array or object is
// one level; scalars inside it add none). Never recursive: the parse and the limit hold
// for any input size.
JsonParse parse_json_limited(std::string_view text, std::size_t max_depth = json_depth_limit);

// The value of `text`, or a discarded value when it is not JSON or nests deeper than the
// limit: the depth-limited stand-in for `json::parse(text, nullptr, false)`.
nlohmann::json parse_json_or_discarded(std::string_view text, std::size_t max_depth = json_depth_limit);

// True when `value` nests arrays and objects more than `max_depth` levels. Not recursive.
bool json_deeper_than(const nlohmann::json& value, std::size_t max_depth);

// "nested more than <limit> levels deep"
std::string too_deep_reason(std::size_t limit = json_depth_limit);

// The JSON pointer token of a member name ("~" and "/" escaped).
std::string json_pointer_token(std::string_view key);

// --- wording --------------------------------------------------------------------------

// How a value met in the arguments is named: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string json_value_description(const nlohmann::json& value);

// "invalid type: <description>, expected <expected>"
std::string mismatch_reason(const nlohmann::json& value, std::string_view expected);
// "missing field `<key>`"
std::string missing_field_reason(std::string_view key);
// "invalid length <length>, expected <expected>"
std::string invalid_length_reason(std::size_t length, std::string_view expected);
// "unknown field `<key>`, expected one of `a`, `b`"
std::string unknown_field_reason(std::string_view key, const std::vector<std::string>& expected);
// "duplicate field `<key>`"
std::string duplicate_field_reason(std::string_view key);

// "invalid args `key` for command `name`: reason"
std::string invalid_args_sentence(std::string_view key, std::string_view command, std::string_view reason);
// "command NAME missing required key KEY"
std::string missing_key_reason(std::string_view command, std::string_view key);

// --- records ---------------------------------------------------------------------------

// What a record does with an object member that names none of its fields.
enum class UnknownFields { ignore, refuse };

// In which order the members of an object are read (the first error met is the answer).
enum class MemberOrder {
    by_name,   // the object's own order: ascending member names
    by_field,  // the record's field order
};

// Whether a field may be left out. A field left out keeps the record's default.
enum class Presence {
    required,            // in both forms
    optional,            // in both forms
    optional_in_object,  // left out of an object only; an array needs a value at its position
};

template <class Record>
struct RecordField {
    std::string key;
    Presence presence = Presence::required;
    // Reads the member's value into the record; the error is the mismatch reason.
    std::function<Status(Record&, const nlohmann::json&)> read;
};

// When an array longer than the record is refused.
enum class LongArrays {
    after_fields,   // once the record's positions were read (an error in them comes first)
    before_fields,  // before any position is read
};

// The shape of a record: its name ("struct <name>" in the reasons) and its fields in
// declaration order, which is also the order of the array form's positions.
template <class Record>
struct RecordShape {
    std::string name;
    std::vector<RecordField<Record>> fields;
    UnknownFields unknown = UnknownFields::refuse;
    MemberOrder order = MemberOrder::by_name;
    LongArrays long_arrays = LongArrays::after_fields;
};

// A field reader that stores what `reader` reads into `member`.
template <class Record, class T, class Reader>
std::function<Status(Record&, const nlohmann::json&)> into(T Record::*member, Reader reader) {
    return [member, reader = std::move(reader)](Record& record, const nlohmann::json& value) -> Status {
        auto read = reader(value);
        if (!read) return fail(read.error());
        record.*member = std::move(read.value());
        return success();
    };
}

// Reads a record from `value`:
// - an object, by key: each member goes to its field (an unknown one is ignored or refused
//   as the shape says); afterwards the first required field not met, in field order, is
//   refused as missing;
// - an array, by position in field order: an array that ends before a field that is not
//   optional in both forms is refused with "invalid length <position of that field>,
//   expected struct <name> with <n> elements"; a longer one, before or after its fields
//   were read as the shape says, with "invalid length <size>, expected fewer elements in
//   array";
// - anything else: "invalid type: <found>, expected struct <name>".
// The first error met ends the reading. Member names given twice are seen at parse time
// (parse_json_limited) and refused where the arguments are read, before the record.
template <class Record>
Result<Record> read_record(const nlohmann::json& value, const RecordShape<Record>& shape) {
    Record record{};
    const auto& fields = shape.fields;
    if (value.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        const auto index_of = [&](std::string_view key) {
            for (std::size_t index = 0; index < fields.size(); ++index) {
                if (fields[index].key == key) return index;
            }
            return fields.size();
        };
        if (shape.order == MemberOrder::by_field) {
            if (shape.unknown == UnknownFields::refuse) {
                for (const auto& member : value.items()) {
                    if (index_of(member.key()) == fields.size()) {
                        std::vector<std::string> keys;
                        for (const auto& field : fields) keys.push_back(field.key);
                        return fail(unknown_field_reason(member.key(), keys));
                    }
                }
            }
            for (std::size_t index = 0; index < fields.size(); ++index) {
                const auto found = value.find(fields[index].key);
                if (found == value.end()) continue;
                if (Status read = fields[index].read(record, *found); !read) return fail(read.error());
                seen[index] = true;
            }
        } else {
            for (const auto& member : value.items()) {
                const std::size_t index = index_of(member.key());
                if (index == fields.size()) {
                    if (shape.unknown == UnknownFields::ignore) continue;
                    std::vector<std::string> keys;
                    for (const auto& field : fields) keys.push_back(field.key);
                    return fail(unknown_field_reason(member.key(), keys));
                }
                if (Status read = fields[index].read(record, member.value()); !read) return fail(read.error());
                seen[index] = true;
            }
        }
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (fields[index].presence == Presence::required && !seen[index]) {
                return fail(missing_field_reason(fields[index].key));
            }
        }
        return record;
    }
    if (value.is_array()) {
        const std::size_t length = value.size();
        const auto too_long = [&] { return invalid_length_reason(length, "fewer elements in array"); };
        if (shape.long_arrays == LongArrays::before_fields && length > fields.size()) return fail(too_long());
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (index >= length) {
                if (fields[index].presence == Presence::optional) continue;
                return fail(invalid_length_reason(index, "struct " + shape.name + " with " +
                                                             std::to_string(fields.size()) + " elements"));
            }
            if (Status read = fields[index].read(record, value[index]); !read) return fail(read.error());
        }
        if (length > fields.size()) return fail(too_long());
        return record;
    }
    return fail(mismatch_reason(value, "struct " + shape.name));
}

}  // namespace velic
