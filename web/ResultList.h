#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// One form submission's "name=value" lines, in the order of its controls.
using TResults = std::vector<std::string>;

// Submissions stacked across forms, each under its key; the stack owns them.
class TResultList {
public:
    struct Item {
        std::string Key;
        TResults Results;
    };

    TResultList() = default;
    TResultList(const TResultList&) = delete;
    TResultList& operator=(const TResultList&) = delete;
    // Frees the submissions from the last to the first, as they were stacked.
    ~TResultList();

    // Index of the first item whose key equals Key without regard to case, or -1.
    int IndexOf(std::string_view Key) const;
    void Delete(int Index);
    void Add(std::string Key, TResults Results);

    const std::vector<Item>& Items() const { return Items_; }
    bool Empty() const { return Items_.empty(); }

private:
    std::vector<Item> Items_;
};

// Stacks Results under the action text from its seventh character on,
// whatever the prefix (PRINTC?x under "?x", CALL?prog under "rog"). A key
// stacked again replaces its earlier submission and moves to the end, so a
// form sent twice counts once. Creates the stack on first use.
void StackResults(std::unique_ptr<TResultList>& ResultStack, const std::string& ActionText,
                  TResults Results);

// Every stacked line, the first stacked submission first.
TResults CollectResults(const TResultList* ResultStack);

// The lines as a result file has them: each ends in CR LF.
std::string ResultFileText(const TResults& Lines);

} // namespace web
