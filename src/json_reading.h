#pragma once
// The wording of argument-reading errors, shared by every command's reader:
// "invalid type: integer `5`, expected a string", "missing field `jobId`",
// "invalid length 2, expected ...".

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velic {

// How a value met in the arguments is named: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string json_value_description(const nlohmann::json& value);

// "invalid type: <description>, expected <expected>"
std::string mismatch_reason(const nlohmann::json& value, std::string_view expected);
// "missing field `<key>`"
std::string missing_field_reason(std::string_view key);
// "invalid length <length>, expected <expected>"
std::string invalid_length_reason(std::size_t length, std::string_view expected);

}  // namespace velic
