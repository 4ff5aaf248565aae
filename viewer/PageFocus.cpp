/*
 * Reads the page's items and text on first request, keeps them until Forget drops them, steps the
 * keyboard through the items and matches items to form widgets. Step and IndexOf answer -1 until
 * Items has walked the page. Forget also raises the layout count, by which holders of older items
 * see that they are stale.
 */
#include "viewer/PageFocus.h"

#include "layout/FormControls.h"
#include "platform/QtFormWidgets.h"

#include <QWidget>

namespace viewer {

const std::vector<layout::TPageItem>& TPageFocus::Items(layout::TSectionList& Doc,
                                                        platform::Canvas& Canvas) {
    if (!Walked) Walked = layout::PageItems(Doc, Canvas);
    return *Walked;
}

const layout::TPageText& TPageFocus::Text(const layout::TSectionList& Doc) {
    if (!Read) Read = layout::PageText(Doc);
    return *Read;
}

void TPageFocus::Forget() {
    Walked.reset();
    Read.reset();
    ++Layouts;
    CurrentItem = -1;
}

int TPageFocus::Step(int From, bool Next) const {
    if (!Walked) return -1;
    const int Count = static_cast<int>(Walked->size());
    // From outside, the start lies just past one end: with 5 items, Next starts at -1 and tries 0
    // first, Shift+Tab starts at 5 and tries 4.
    int I = From < 0 ? (Next ? -1 : Count) : From;
    for (I += Next ? 1 : -1; I >= 0 && I < Count; I += Next ? 1 : -1) {
        const layout::TPageItem& Item = (*Walked)[static_cast<std::size_t>(I)];
        // A control without a window (a hidden field) takes no keyboard.
        if (Item.Focusable() && (Item.Kind != layout::TPageItem::TKind::Control || WindowOf(Item)))
            return I;
    }
    return -1;
}

int TPageFocus::IndexOf(const QWidget* Window) const {
    if (!Walked || !Window) return -1;
    for (std::size_t I = 0; I < Walked->size(); ++I) {
        const QWidget* Own = WindowOf((*Walked)[I]);
        // The focus may sit in an inner widget of a control, so descendants count as the control
        // too.
        if (Own && (Own == Window || Own->isAncestorOf(Window))) return static_cast<int>(I);
    }
    return -1;
}

QWidget* TPageFocus::WindowOf(const layout::TPageItem& Item) {
    const auto* Control = dynamic_cast<const layout::TFormControlObj*>(Item.Control);
    if (!Control || !Control->Window()) return nullptr;
    QWidget* Window = platform::qtWindowOf(*Control->Window());
    return Window && Window->focusPolicy() != Qt::NoFocus ? Window : nullptr;
}

} // namespace viewer
