#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of every error class the program raises; the message is the text the
// user sees in the standard error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A read, write or seek that the underlying file or memory could not do.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
