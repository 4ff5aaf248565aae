/*
 * Builds the three kinds of list item, which differ only in the ListKind, and for a numbered item
 * the ItemNumber, that they set on a shared paragraph.
 */
#include "layout/ListItems.h"

#include "layout/DocumentState.h"

namespace layout {

TUListItem::TUListItem(TDocumentState& Doc, int Level, const TMyFont& AFont, std::string_view Href)
    : TSection(Doc, Level, AFont, Href, TJustify::Left) {
    ListKind = TListKind::Bulleted;
}

// Sets no ListKind itself: TOListItem and TDListItem inherit this constructor for their copies,
// and Bulleted would be wrong for them.
TUListItem::TUListItem(TDocumentState* NewOwner, const TUListItem& Source)
    : TSection(NewOwner, Source) {}

std::unique_ptr<TSectionBase> TUListItem::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TUListItem>(NewOwner, *this);
}

TOListItem::TOListItem(TDocumentState& Doc, int Level, int Number, const TMyFont& AFont,
                       std::string_view Href)
    : TUListItem(Doc, Level, AFont, Href) {
    ItemNumber = Number;
    // Replaces the Bulleted that the base constructor has just set.
    ListKind = TListKind::Numbered;
}

std::unique_ptr<TSectionBase> TOListItem::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TOListItem>(NewOwner, *this);
}

TDListItem::TDListItem(TDocumentState& Doc, int Level, const TMyFont& AFont, std::string_view Href)
    : TUListItem(Doc, Level, AFont, Href) {
    ListKind = TListKind::Definition;
}

std::unique_ptr<TSectionBase> TDListItem::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TDListItem>(NewOwner, *this);
}

} // namespace layout
