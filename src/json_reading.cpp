#include "json_reading.h"

#include <charconv>
#include <cstdint>

namespace velic {

namespace {

std::string shortest_double_text(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string json_value_description(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case nlohmann::json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + shortest_double_text(value.get<double>()) + "`";
        case nlohmann::json::value_t::string:
            return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "unexpected value";
    }
}

std::string mismatch_reason(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + json_value_description(value) + ", expected " + std::string(expected);
}

std::string missing_field_reason(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string invalid_length_reason(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

}  // namespace velic
