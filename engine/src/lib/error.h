#pragma once
// The engine's one kind of failure: a message text that travels unchanged to the caller.
#include <stdexcept>
#include <string>

namespace bw {

struct Error : std::runtime_error {
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

// A limit of the engine's reached (a decoded size, a count, a time): the whole call fails, where
// an ordinary fault in one part of a file may only leave that part out.
struct LimitError : Error {
    using Error::Error;
};

}  // namespace bw
