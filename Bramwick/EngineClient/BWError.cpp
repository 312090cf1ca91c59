/*
 * Builds BWError values only through the three named factories, each fixing its kind; the
 * constructor works out the display text once, so what() and displayText() both return that stored
 * string.
 */
#include "EngineClient/BWError.h"

#include <utility>

namespace {

std::string displayFor(BWError::Kind kind, const std::string &message) {
    switch (kind) {
    case BWError::Kind::core: return message;
    case BWError::Kind::decode: return "返回解析失败：" + message;
    case BWError::Kind::nullReturn: return "核心返回空";
    }
    // Reached only when kind holds a value outside the three enumerators; the message is then
    // shown unchanged.
    return message;
}

}  // namespace

BWError::BWError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)), display_(displayFor(kind_, message_)) {}

BWError BWError::core(std::string message) { return BWError(Kind::core, std::move(message)); }
BWError BWError::decode(std::string message) { return BWError(Kind::decode, std::move(message)); }
BWError BWError::nullReturn() { return BWError(Kind::nullReturn, {}); }
