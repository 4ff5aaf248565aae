/*
 * Turns a paragraph into a list item by giving it a kind and, beside its first line, a marker. The
 * constructors set kind and number; TSection does the layout, and its Draw calls DrawMarker for
 * numbered and bulleted items only. Duplicates keep both values, as the copying constructor takes
 * them from the source.
 */
#include "layout/ListItems.h"

#include "layout/SectionList.h"

#include "platform/Unicode.h"

namespace layout {

TUListItem::TUListItem(TSectionList& Doc, int Level, const TMyFont& AFont, std::string_view Href)
    : TSection(Doc, Level, AFont, Href, TJustify::Left) {
    ListKind = TListKind::Bulleted;
}

// Only Plain is copied here, since TSection copies ItemNumber and ListKind. The subclasses inherit
// this constructor, so their own bodies do not run for a duplicate.
TUListItem::TUListItem(TSectionList* NewOwner, const TUListItem& Source)
    : TSection(NewOwner, Source), Plain(Source.Plain) {}

std::unique_ptr<TSectionBase> TUListItem::Duplicate(TSectionList* NewOwner) const {
    return std::make_unique<TUListItem>(NewOwner, *this);
}

void TUListItem::DrawMarker(platform::Canvas& Canvas, int RefX, std::int32_t BaselineY,
                            std::int32_t BandTop, int LineHeight) {
    const TSectionList& Doc = *OwnerDoc;
    const std::int32_t Scroll = Doc.ScrollTop;
    if (ListKind == TListKind::Numbered) {
        // Seven characters at most: 123456 still keeps its dot.
        const std::u16string Text =
            platform::utf16FromUtf8((std::to_string(ItemNumber) + ".").substr(0, 7));
        Canvas.setFont(SectionFont);
        const int W = Canvas.textExtent(Text).cx;
        // Right-aligned, ending 5 left of RefX: with RefX 40 and W 12 the text starts at 23.
        Canvas.drawText(RefX - 5 - W, static_cast<int>(BaselineY - Scroll), Text,
                        Doc.Printing ? 0 : SectionFont.colour);
        return;
    }
    if (ListKind != TListKind::Bulleted || Plain) return;
    // Centre of the band on the canvas: BandTop 100, LineHeight 16 and no scroll give 108, so the
    // box spans 106 to 111.
    const std::int32_t M = BandTop + LineHeight / 2 - Scroll;
    const platform::Rect Box{RefX - 10, static_cast<int>(M - 2), RefX - 5, static_cast<int>(M + 3)};
    const platform::Colour Back = Doc.Background & ~platform::PaletteRelative;
    const bool Light =
        Doc.Background == platform::clBtnFace || Back == 0xFFFFFF || Back == 0xC0C0C0;
    // Levels cycle through three colours on light pages; deeper ones, and
    // every level on a dark page, get a ring in the text colour.
    static constexpr platform::Colour LevelColour[] = {0x0000FF, 0x800000, 0x000080,
                                                       0x0000FF, 0x800000, 0x000080};
    // The range test also keeps the index inside the six entries of LevelColour.
    if (Light && Level >= 0 && Level <= 5) {
        const platform::Colour C = LevelColour[Level];
        Canvas.drawEllipse(Box, C, &C);
    } else {
        Canvas.drawEllipse(Box, Doc.FontColor);
    }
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
