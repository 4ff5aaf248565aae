#pragma once

#include "layout/Section.h"

namespace layout {

// A list item: a paragraph whose first line carries a marker.
class TUListItem : public TSection {
public:
    TUListItem(TDocumentState& Doc, int Level, const TMyFont& AFont, std::string_view Href);
    TUListItem(TDocumentState* NewOwner, const TUListItem& Source);

    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    const char* ClassName() const override { return "TUListItem"; }
};

// A numbered item.
class TOListItem : public TUListItem {
public:
    TOListItem(TDocumentState& Doc, int Level, int Number, const TMyFont& AFont,
               std::string_view Href);
    using TUListItem::TUListItem;
    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    const char* ClassName() const override { return "TOListItem"; }
};

// A term or definition of a definition list: no marker.
class TDListItem : public TUListItem {
public:
    TDListItem(TDocumentState& Doc, int Level, const TMyFont& AFont, std::string_view Href);
    using TUListItem::TUListItem;
    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    const char* ClassName() const override { return "TDListItem"; }
};

} // namespace layout
