#pragma once

#include "layout/PageItems.h"

#include <optional>
#include <vector>

class QWidget;

namespace layout {
class TSectionList;
}

namespace viewer {

// The items and the text of the page shown and the item the keyboard is on: Tab walks the
// links, map areas and form controls in the order of the page. Both are
// read once per layout, when first asked for.
class TPageFocus {
public:
    const std::vector<layout::TPageItem>& Items(layout::TSectionList& Doc,
                                                platform::Canvas& Canvas);
    const layout::TPageText& Text(const layout::TSectionList& Doc);
    // Counts the layouts: what was read of an older one is stale.
    unsigned Generation() const { return Layouts; }
    // The layout changed: the items are walked again, and none has the keyboard.
    void Forget();

    // The item the keyboard is on; -1 none.
    int Current() const { return CurrentItem; }
    void SetCurrent(int Index) { CurrentItem = Index; }
    // The item Tab (Next) or Shift+Tab reaches from From (-1: from outside
    // the page); -1 past either end.
    int Step(int From, bool Next) const;
    // The item whose control has Window; -1 none.
    int IndexOf(const QWidget* Window) const;
    // The window of a control item; none for the others.
    static QWidget* WindowOf(const layout::TPageItem& Item);

private:
    std::optional<std::vector<layout::TPageItem>> Walked;
    std::optional<layout::TPageText> Read;
    unsigned Layouts = 0;
    int CurrentItem = -1;
};

} // namespace viewer
