#pragma once
// Strict reading of the JSON files the application keeps (the archive's records, the
// questionnaire files): a value is taken only when its key is present, not null, and of the
// expected JSON type; anything else throws StrictJSON::Failure, which the decoders turn into
// "does not decode".
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace StrictJSON {

struct Failure {};

// The value under `key` of an object; throws when obj is no object, or the key is absent or null.
const nlohmann::json &member(const nlohmann::json &obj, const char *key);
std::string text(const nlohmann::json &value);
std::string text(const nlohmann::json &obj, const char *key);
bool flag(const nlohmann::json &obj, const char *key);
const nlohmann::json &object(const nlohmann::json &obj, const char *key);
// A whole number that fits a signed 64-bit integer.
std::int64_t integer(const nlohmann::json &obj, const char *key);
const nlohmann::json &array(const nlohmann::json &obj, const char *key);
std::vector<std::string> texts(const nlohmann::json &value);
// A text that may be absent or null (none then).
std::optional<std::string> optionalText(const nlohmann::json &obj, const char *key);
// A list of texts that may be absent or null (none then).
std::optional<std::vector<std::string>> optionalTexts(const nlohmann::json &obj, const char *key);

}  // namespace StrictJSON
