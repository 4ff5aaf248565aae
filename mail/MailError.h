#pragma once

#include "platform/Exception.h"

namespace mail {

// A configuration error or a command the server refused; for a refusal the
// message is the server's reply line, its code and its text.
class EMailError : public platform::Exception {
public:
    using Exception::Exception;
};

// A sockets call failed; the message is the text of its Winsock error number.
class ESocketError : public platform::Exception {
public:
    using Exception::Exception;
};

class ECanceledError : public platform::Exception {
public:
    ECanceledError() : Exception("Operation has been canceled") {}
};

class ETimedOutError : public platform::Exception {
public:
    ETimedOutError() : Exception("Operation timed out") {}
};

} // namespace mail
