/*
 * Turns the JSON arguments of a call into typed values or into the reason for refusing them. The
 * single-value readers give just the mismatch reason, and key_arg adds the argument and command
 * names; channel_arg reads from the whole call and so builds the full sentence itself. The check
 * for repeated names works from the list recorded when the message was parsed, because a parsed
 * object no longer shows them.
 */
#include "command_arguments.h"

#include <cmath>
#include <limits>

namespace velic {

Result<bool> read_bool(const json& value) {
    if (!value.is_boolean()) return fail(mismatch_reason(value, "a boolean"));
    return value.get<bool>();
}

Result<std::string> read_string(const json& value) {
    if (!value.is_string()) return fail(mismatch_reason(value, "a string"));
    return value.get<std::string>();
}

Result<double> read_number(const json& value) {
    if (!value.is_number()) return fail(mismatch_reason(value, "a number"));
    return value.get<double>();
}

Result<std::int64_t> read_integer(const json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Accepts 3.0 as 3 and refuses 3.5. The bound lies below 2^53, where a double still holds
        // whole numbers exactly, and it also keeps infinity away from the cast.
        if (std::floor(number) == number && std::abs(number) < 9.0e15) return static_cast<std::int64_t>(number);
    }
    return fail(mismatch_reason(value, "an integer"));
}

Result<std::uint64_t> read_u64(const json& value) {
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and
    // those above the int64 range would not survive the signed read below.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0) return static_cast<std::uint64_t>(number);
        return fail("invalid value: " + json_value_description(value) + ", expected u64");
    }
    return fail(mismatch_reason(value, "u64"));
}

Result<double> read_f64(const json& value) {
    if (!value.is_number()) return fail(mismatch_reason(value, "f64"));
    return value.get<double>();
}

Argument<std::shared_ptr<ProgressChannel>> channel_arg(std::string key) {
    return Argument<std::shared_ptr<ProgressChannel>>{
        [key = std::move(key)](const Call& call) -> Result<std::shared_ptr<ProgressChannel>> {
            if (!call.args.is_object() || !call.args.contains(key)) {
                return fail(invalid_args_sentence(key, call.name, missing_key_reason(call.name, key)));
            }
            const json& value = call.args.at(key);
            // A call without a channel_for function is refused like a value that is not a channel;
            // calling the empty function would throw.
            std::shared_ptr<ProgressChannel> channel = call.channel_for ? call.channel_for(value) : nullptr;
            if (!channel) return fail(invalid_args_sentence(key, call.name, mismatch_reason(value, "a channel")));
            return channel;
        }};
}

Argument<CallingWindow> calling_window_arg() {
    return Argument<CallingWindow>{[](const Call& call) -> Result<CallingWindow> {
        if (!call.window.is_window_web_view) return fail(caption_caller_sentence);
        return call.window;
    }};
}

std::optional<std::string> duplicate_field_refusal(const Call& call) {
    if (call.duplicate_fields.empty()) return std::nullopt;
    const DuplicateField& first = call.duplicate_fields.front();
    // The argument holding it: the first token of its object's pointer, or the name itself.
    std::string argument = first.key;
    if (!first.object_pointer.empty()) {
        // For "/args/0" this takes "args". With no second slash find returns npos, and substr cuts
        // the huge count down to the rest of the text.
        const std::string token = first.object_pointer.substr(1, first.object_pointer.find('/', 1) - 1);
        argument.clear();
        for (std::size_t index = 0; index < token.size(); ++index) {
            // Undoes JSON Pointer escaping in a single pass: "~1" is a slash and "~0" a tilde. Two
            // replacements in the wrong order would turn "~01" into a slash instead of "~1".
            if (token[index] == '~' && index + 1 < token.size()) {
                argument.push_back(token[index + 1] == '1' ? '/' : '~');
                ++index;
            } else {
                argument.push_back(token[index]);
            }
        }
    }
    return invalid_args_sentence(argument, call.name, duplicate_field_reason(first.key));
}

}  // namespace velic
