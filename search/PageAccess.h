#pragma once

#include <functional>
#include <string>

namespace store {
class WebDirectory;
struct TCompDef;
} // namespace store

namespace search {

// Decides which pages a reader may find: a protected page whose security
// library does not grant its level is never listed. Its words lead nowhere,
// not even to its alternate page, which would tell that they stand in it.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    virtual bool opens(const std::string& name) = 0;
};

// Protection as the directory of a compiled web records it.
class StoreAccess : public PageAccess {
public:
    using Check = std::function<bool(const store::TCompDef&)>;
    StoreAccess(const store::WebDirectory& directory, Check granted)
        : directory_(directory), granted_(std::move(granted)) {}

    // The entry of that name is no protected page, or its library grants
    // its level now.
    bool opens(const std::string& name) override;

private:
    const store::WebDirectory& directory_;
    Check granted_;
};

} // namespace search
