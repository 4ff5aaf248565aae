#pragma once

#include <functional>
#include <optional>
#include <string>

namespace store {
class WebDirectory;
struct TCompDef;
} // namespace store

namespace search {

// Decides which pages a reader may find: a protected page whose security
// library does not grant its level never shows, not even as a snippet.
class PageAccess {
public:
    virtual ~PageAccess() = default;
    // The page to list for a page that matched: itself, the page shown in
    // its place, or none.
    virtual std::optional<std::string> shownAs(const std::string& name) = 0;
};

// Protection as the directory of a compiled web records it. A refused page
// is replaced by its alternate (which may be protected itself), as loading
// it would do.
class StoreAccess : public PageAccess {
public:
    using Check = std::function<bool(const store::TCompDef&)>;
    StoreAccess(const store::WebDirectory& directory, Check granted)
        : directory_(directory), granted_(std::move(granted)) {}

    std::optional<std::string> shownAs(const std::string& name) override;

    // Alternates followed from one page at most; a longer chain is taken to
    // loop.
    static constexpr int MaxAlternates = 16;

private:
    const store::WebDirectory& directory_;
    Check granted_;
};

} // namespace search
