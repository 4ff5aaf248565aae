#pragma once

#include <functional>
#include <string>

namespace store {
struct TCompDef;
} // namespace store

namespace search {

// Decides which pages a reader may find: a protected page whose security
// library does not grant its level is never listed. Its words lead nowhere,
// not even to its alternate page, which would tell that they stand in it.
// The reader's side of the web decides, by the rules that load its pages.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    // The stored page of that name shows as itself.
    virtual bool opens(const std::string& name) = 0;
};

// Whether a reader's security library grants a protected page's level.
using AccessCheck = std::function<bool(const store::TCompDef&)>;

} // namespace search
