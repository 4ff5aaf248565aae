#pragma once

#include "platform/Canvas.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace layout {

class TFormControlBase;
class TSectionList;

// What a reader meets on a laid-out page, in document order, with where it
// stands: the headings, list items and table cells that give the page its
// shape, and the links, map areas, pictures and form controls in them. The
// keyboard moves through the links, areas and controls; assistive
// technology reads all of them. Boxes are in document coordinates: X from
// the document's left edge, Y from its top.
struct TPageItem {
    enum class TKind { Heading, ListItem, Cell, Link, Area, Image, Control };
    TKind Kind = TKind::Link;
    // One box per line a link runs over; one box for everything else.
    std::vector<platform::Rect> Boxes;
    std::int32_t From = 0, To = 0; // the cursor positions it covers, To excluded
    std::string Name;              // its text, ALT text or label (UTF-8)
    std::string Target;            // where a link or area leads, as written
    int Level = 0;                 // a heading's level
    TFormControlBase* Control = nullptr;

    // Tab reaches it.
    bool Focusable() const {
        return Kind == TKind::Link || Kind == TKind::Area || Kind == TKind::Control;
    }
    // Every box together.
    platform::Rect Bounds() const;
};

// The text of a page as assistive technology reads it: the paragraphs in
// the order of the page, one line each, with U+FFFC where a picture or
// control stands; offsets are those of this text, UTF-16.
struct TPageText {
    std::u16string Text;
    // Where each paragraph starts: its first cursor position and offset.
    struct TStart {
        std::int32_t Cursor = 0;
        int Offset = 0;
        int Length = 0;
    };
    std::vector<TStart> Starts;

    // The offset of a cursor position; the nearest paragraph's end for one
    // between paragraphs.
    int OffsetOf(std::int32_t Cursor) const;
};

TPageText PageText(const TSectionList& Doc);

// The items of a document laid out on Canvas. Nothing is changed; the walk
// measures text as the layout did, so it costs about one paint of the page
// and is made when a reader asks, never by layout or painting.
std::vector<TPageItem> PageItems(TSectionList& Doc, platform::Canvas& Canvas);

} // namespace layout
