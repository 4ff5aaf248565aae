#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace store {
class WebReader;
struct TCompDef;
} // namespace store

namespace search {

// Where the pages of an index come from: the index keeps no text of its
// own, so snippets and phrase checks read the page again.
class PageSource {
public:
    virtual ~PageSource() = default;
    // The page's HTML, or none when it is gone.
    virtual std::optional<std::string> html(const std::string& name) = 0;
    // Every page there is, in a stable order.
    virtual std::vector<std::string> names() const = 0;
};

// Pages of a web folder on disk, named by their path relative to the root
// with "/" between components; folders whose name starts with "." are left
// out, as the compiler leaves them out.
class FolderPages : public PageSource {
public:
    explicit FolderPages(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> html(const std::string& name) override;

    std::vector<std::string> names() const override;
    const std::filesystem::path& root() const { return root_; }
    // The pages asked for that could not be read, so a caller can name them.
    const std::set<std::string>& unreadable() const { return unreadable_; }

private:
    std::filesystem::path root_;
    std::set<std::string> unreadable_;
};

// Pages of a compiled web, named by their entry names. names() lists those
// whose entry `listed` takes (every page without it); html() reads any.
class StorePages : public PageSource {
public:
    using Listed = std::function<bool(const store::TCompDef&)>;
    explicit StorePages(store::WebReader& reader, Listed listed = {})
        : reader_(reader), listed_(std::move(listed)) {}
    std::optional<std::string> html(const std::string& name) override;
    std::vector<std::string> names() const override; // directory order

private:
    store::WebReader& reader_;
    Listed listed_;
};

// Files the compiler stores as pages: ".htm", ".html" or no extension, any
// case.
bool isPageName(std::string_view name);

} // namespace search
