#pragma once
// Reading a call's arguments: the readers of single values and the arguments a command
// lists in its table entry (by key, a progress channel, the calling window). Every error
// is the complete "invalid args ..." sentence of json_reading.h. Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "command.h"
#include "json_reading.h"

namespace velic {

// Readers of single values; the error is the mismatch reason.
Result<bool> read_bool(const json& value);
Result<std::string> read_string(const json& value);
Result<double> read_number(const json& value);
// An integer, also given as a float without a fraction (below 9e15).
Result<std::int64_t> read_integer(const json& value);
// "u64": an integer from 0 (a negative one is an invalid value, a float an invalid type).
Result<std::uint64_t> read_u64(const json& value);
// "f64": any number.
Result<double> read_f64(const json& value);

// A reader of null (nothing) or of what `reader` reads.
template <class Reader>
auto optional_of(Reader reader) {
    using T = std::remove_cvref_t<decltype(reader(std::declval<const json&>()).value())>;
    return [reader = std::move(reader)](const json& value) -> Result<std::optional<T>> {
        if (value.is_null()) return std::optional<T>();
        Result<T> read = reader(value);
        if (!read) return fail(read.error());
        return std::optional<T>(std::move(read.value()));
    };
}

// A reader of an array ("a sequence") whose elements `reader` reads in order; the first
// element refused is the answer.
template <class Reader>
auto sequence_of(Reader reader) {
    using T = std::remove_cvref_t<decltype(reader(std::declval<const json&>()).value())>;
    return [reader = std::move(reader)](const json& value) -> Result<std::vector<T>> {
        if (!value.is_array()) return fail(mismatch_reason(value, "a sequence"));
        std::vector<T> elements;
        elements.reserve(value.size());
        for (const json& element : value) {
            Result<T> read = reader(element);
            if (!read) return fail(read.error());
            elements.push_back(std::move(read.value()));
        }
        return elements;
    };
}

// One argument: how to read it from a call. The error is the complete reply sentence.
template <class T>
struct Argument {
    using type = T;
    std::function<Result<T>(const Call&)> read;
};

// An argument read by key from the call's argument object.
template <class T>
Argument<T> key_arg(std::string key, std::function<Result<T>(const json&)> reader) {
    return Argument<T>{[key = std::move(key), reader = std::move(reader)](const Call& call) -> Result<T> {
        if (!call.args.is_object() || !call.args.contains(key)) {
            return fail(invalid_args_sentence(key, call.name, missing_key_reason(call.name, key)));
        }
        Result<T> value = reader(call.args.at(key));
        if (!value) return fail(invalid_args_sentence(key, call.name, value.error()));
        return value;
    }};
}

// A progress channel argument.
Argument<std::shared_ptr<ProgressChannel>> channel_arg(std::string key);

inline constexpr const char* caption_caller_sentence =
    "set_native_caption_theme must be called from the web view of a window.";

// The calling window, which must be a top-level window's web view.
Argument<CallingWindow> calling_window_arg();

// The refusal of a call whose arguments named a member twice: "invalid args `<argument>`
// for command `<name>`: duplicate field `<member>`", for the first one met; nothing when
// every name was given once.
std::optional<std::string> duplicate_field_refusal(const Call& call);

}  // namespace velic
