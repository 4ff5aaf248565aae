#pragma once

#include "layout/IndentManager.h"
#include "layout/SectionBase.h"

#include <memory>
#include <vector>

namespace layout {

// An ordered list of sections with its own margins: the document itself, and
// the content of every table cell and caption.
class TCell {
public:
    explicit TCell(TDocumentState* Owner);
    // A printing copy of Source whose sections belong to NewOwner.
    TCell(TDocumentState* NewOwner, const TCell& Source);
    TCell(const TCell&) = delete;
    TCell& operator=(const TCell&) = delete;
    virtual ~TCell();

    std::vector<std::unique_ptr<TSectionBase>> Sections;
    TDocumentState* OwnerDoc = nullptr;
    std::int32_t FromY = 0;
    std::int32_t FirstCursor = 0;
    std::int32_t Len = 0;
    // The rows the content may paint, from FromY (see TSectionBase).
    std::int32_t InkTop = 0, InkBottom = 0;
    IndentManager Margins;

    int Count() const { return static_cast<int>(Sections.size()); }
    TSectionBase& operator[](int I) const { return *Sections[I]; }

    // Closes a section: appends it (nothing for none) and makes it the
    // document's.
    void Add(std::unique_ptr<TSectionBase> Section);

    virtual std::int32_t Reflow(platform::Canvas& Canvas, std::int32_t Y, int Width,
                                int& ScrollWidth, std::int32_t& NextPos);
    virtual void WidthRange(platform::Canvas& Canvas, int& Min, int& Max);
    // Paints the sections that meet the band; X is the window X of the
    // cell's left edge.
    void Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const;
    // X from the cell's left edge, Y from its top.
    virtual bool LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink);
    // Nearest: a point beside the content answers its nearest position
    // instead of -1 (above it the first, below it the last).
    std::int32_t PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                            std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest = false);
    std::int32_t SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase);
    bool PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X, std::int32_t& Y);
    // Adds the text of the sections that overlap the selection From to To.
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From, std::int32_t To) const;
    void RefreshFonts();
};

} // namespace layout
