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

// A file that is not there or cannot be opened for what was asked.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The window system could not give the memory a drawing needs.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
