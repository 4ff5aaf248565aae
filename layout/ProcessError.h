#pragma once

#include "platform/Exception.h"

namespace layout {

// A section that cannot be laid out at all (a table with too many columns).
// The cell laying it out reports the message once and drops the section.
class EProcessError : public platform::Exception {
public:
    using Exception::Exception;
};

} // namespace layout
