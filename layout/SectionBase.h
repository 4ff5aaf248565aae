#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace html {
class ClipBuffer;
}

namespace layout {

class TSectionList;
class TCell;
class IndentManager;

// A horizontal band of a page. Layout is two passes run from the top:
// FormatBlock fixes heights and line breaks for a width, Draw paints the part
// that meets a window. The hit tests speak in document Y relative to the
// section's top, and in cursor positions.
class TSectionBase {
public:
    explicit TSectionBase(TSectionList* Owner = nullptr) : OwnerDoc(Owner) {}
    // The printing copy's constructor: only the height is taken over.
    TSectionBase(TSectionList* NewOwner, const TSectionBase& Source)
        : OwnerDoc(NewOwner), BlockHeight(Source.BlockHeight) {}
    TSectionBase(const TSectionBase&) = delete;
    TSectionBase& operator=(const TSectionBase&) = delete;
    virtual ~TSectionBase() = default;

    TSectionList* OwnerDoc = nullptr;
    std::int32_t BlockHeight = 0;
    std::int32_t PaintHeight = 0;
    std::int32_t LaidTop = 0;
    std::int32_t FirstCursor = 0;
    std::int32_t Len = 0;

    virtual std::unique_ptr<TSectionBase> Duplicate(TSectionList* NewOwner) const;
    virtual void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                  std::int32_t To) const;
    virtual std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y,
                                     IndentManager& Margins, int& MaxWidth, std::int32_t& NextPos);
    virtual std::int32_t Draw(platform::Canvas& Canvas, const platform::Rect& ARect,
                              IndentManager& Margins, int X, std::int32_t Y);
    virtual bool LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink);
    virtual std::int32_t PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                                    std::int32_t& YR, int& CaretHt, TCell*& SCell);
    virtual std::int32_t SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase);
    virtual bool PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                                 std::int32_t& Y);
    virtual void RefreshFonts() { UpdateHeight(); }
    virtual void UpdateHeight() {}
    virtual void WidthRange(platform::Canvas& Canvas, int& Min, int& Max);

    // The class name as the layout dump writes it.
    virtual const char* ClassName() const { return "TSectionBase"; }

    void SetParent(TSectionList* List) {
        OwnerDoc = List;
        UpdateHeight();
    }

protected:
    // True when the band [Y, Y + PaintHeight) after scrolling meets ARect.
    bool BandVisible(const platform::Rect& ARect, std::int32_t Y) const;
};

} // namespace layout
