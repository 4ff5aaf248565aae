#pragma once

#include "platform/Exception.h"

namespace store {

// A compiled web whose directory, options or trailer cannot be trusted: the
// message names what is wrong.
class EStoreError : public platform::Exception {
public:
    using Exception::Exception;
};

} // namespace store
