#include "layout/ListItems.h"

#include "layout/SectionList.h"

namespace layout {

TUListItem::TUListItem(TSectionList& Doc, int Level, const TMyFont& AFont, std::string_view Href)
    : TSection(Doc, Level, AFont, Href, TJustify::Left) {
    ListKind = TListKind::Bulleted;
}

TUListItem::TUListItem(TSectionList* NewOwner, const TUListItem& Source)
    : TSection(NewOwner, Source) {}

std::unique_ptr<TSectionBase> TUListItem::Duplicate(TSectionList* NewOwner) const {
    return std::make_unique<TUListItem>(NewOwner, *this);
}

TOListItem::TOListItem(TSectionList& Doc, int Level, int Number, const TMyFont& AFont,
                       std::string_view Href)
    : TUListItem(Doc, Level, AFont, Href) {
    ItemNumber = Number;
    ListKind = TListKind::Numbered;
}

std::unique_ptr<TSectionBase> TOListItem::Duplicate(TSectionList* NewOwner) const {
    return std::make_unique<TOListItem>(NewOwner, *this);
}

TDListItem::TDListItem(TSectionList& Doc, int Level, const TMyFont& AFont, std::string_view Href)
    : TUListItem(Doc, Level, AFont, Href) {
    ListKind = TListKind::Definition;
}

std::unique_ptr<TSectionBase> TDListItem::Duplicate(TSectionList* NewOwner) const {
    return std::make_unique<TDListItem>(NewOwner, *this);
}

} // namespace layout
