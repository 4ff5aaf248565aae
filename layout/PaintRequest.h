#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"

#include <cstdint>

namespace layout {

// What one paint of a laid-out document needs beyond the document: where the
// window stands over it, which of the window's pixels to paint and what is
// selected (after Qt's QAbstractTextDocumentLayout::PaintContext). Painting
// and hit tests only read the document, so a paint never changes what the
// next hit test answers.
struct TPaintRequest {
    platform::Rect Band;                 // the window's pixels to paint
    std::int32_t ScrollTop = 0;          // the document Y at the window's top
    int X = 0;                           // the window X of the document's left edge
    int VisibleWidth = 0;                // preformatted text is clipped this far right
    std::int32_t SelFrom = 0, SelTo = 0; // the selection: SelFrom included, SelTo not
    // The window moved since the last paint: form controls this paint does
    // not place are hidden.
    bool ControlsMoved = false;
    // A page for the printer: black on white, controls drawn with what they
    // hold, and a line or table that the band's bottom would cut is left for
    // the next page.
    bool Printing = false;
};

// One paint as it goes down the document: the request, what the document
// itself gives every section, and where the printed page ends so far.
struct TPainting {
    const TPaintRequest& Request;
    platform::Colour Background; // the page's colour (opaque selected text)
    platform::Colour FontColor;  // the page's text colour
    bool BackImageShown = false; // a background picture shows behind the page
    std::int32_t PageBottom = 0; // printing: the document Y where the next page starts

    std::int32_t Scroll() const { return Request.ScrollTop; }
    bool Printing() const { return Request.Printing; }
    // The document rows Top to Bottom (exclusive) meet the band.
    bool Shows(std::int32_t Top, std::int32_t Bottom) const {
        return Top - Request.ScrollTop < Request.Band.bottom &&
               Bottom - Request.ScrollTop > Request.Band.top;
    }
};

} // namespace layout
