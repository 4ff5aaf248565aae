#pragma once

#include "platform/Exception.h"

namespace search {

// A search that cannot run: the message says why in the reader's words.
class ESearchError : public platform::Exception {
public:
    using Exception::Exception;
};

// The index image is damaged or is no index of ours; browsing the web is
// not affected.
class EIndexUnreadable : public ESearchError {
public:
    explicit EIndexUnreadable(const std::string& detail)
        : ESearchError("The search index cannot be read (" + detail + ").") {}
};

} // namespace search
