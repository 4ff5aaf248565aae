#pragma once

#include "layout/PaintRequest.h"

#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace html {
class ClipBuffer;
}

namespace layout {

class TDocumentState;
class TCell;
class IndentManager;

// A horizontal band of a page. FormatBlock lays it out for a width, once:
// heights, line breaks and where every line, picture and cell stands. Draw
// paints the part that meets a window and changes nothing. X is measured
// from the left edge of the section's cell; the hit tests speak in Y from
// the section's top, and in cursor positions.
class TSectionBase {
public:
    explicit TSectionBase(TDocumentState* Owner = nullptr) : OwnerDoc(Owner) {}
    // The printing copy's constructor: only the height is taken over.
    TSectionBase(TDocumentState* NewOwner, const TSectionBase& Source)
        : OwnerDoc(NewOwner), BlockHeight(Source.BlockHeight) {}
    TSectionBase(const TSectionBase&) = delete;
    TSectionBase& operator=(const TSectionBase&) = delete;
    virtual ~TSectionBase() = default;

    TDocumentState* OwnerDoc = nullptr;
    std::int32_t BlockHeight = 0;
    std::int32_t PaintHeight = 0;
    std::int32_t LaidTop = 0;
    std::int32_t FirstCursor = 0;
    std::int32_t Len = 0;
    // The rows the section may paint, from its top: its PaintHeight and the
    // ink of glyphs that reach beyond their lines.
    std::int32_t InkTop = 0, InkBottom = 0;

    virtual std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const;
    virtual void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                  std::int32_t To) const;
    virtual std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y,
                                     IndentManager& Margins, int& MaxWidth, std::int32_t& NextPos);
    // X is the window X of the cell's left edge, VisibleWidth its visible
    // width.
    virtual void Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const;
    virtual bool LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink);
    // Nearest: a point between lines, cells or paragraphs answers the
    // position nearest to it instead of -1.
    virtual std::int32_t PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                                    std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest);
    virtual std::int32_t SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase);
    virtual bool PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                                 std::int32_t& Y);
    virtual void RefreshFonts() { UpdateHeight(); }
    virtual void UpdateHeight() {}
    virtual void WidthRange(platform::Canvas& Canvas, int& Min, int& Max);

    // The class name as the layout dump writes it.
    virtual const char* ClassName() const { return "TSectionBase"; }

    void SetParent(TDocumentState* List) {
        OwnerDoc = List;
        UpdateHeight();
    }

protected:
    // The section's ink meets the band being painted.
    bool BandVisible(const TPainting& Paint) const {
        return Paint.Shows(LaidTop + InkTop, LaidTop + InkBottom);
    }
    // The ink of a section that paints only its box.
    void InkIsBox() {
        InkTop = 0;
        InkBottom = PaintHeight;
    }
};

} // namespace layout
