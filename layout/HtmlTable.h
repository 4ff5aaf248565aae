#pragma once

#include "layout/Alignment.h"
#include "layout/Cell.h"
#include "layout/LayoutPass.h"
#include "layout/SectionBase.h"

#include "html/Attributes.h"
#include "platform/Colour.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace layout {

inline constexpr int ColumnSlots = 31;

// One table cell, or a filler (ColSpan 0) standing where a spanning cell
// covers a column or row. A filler's cell has no document and no sections.
class TCellObj {
public:
    TCellObj(TDocumentState* NewOwner, TVAlign VAlign, const html::TAttributeList& Attributes);
    // A printing copy: spans, widths, alignment and content, never a colour.
    TCellObj(TDocumentState* NewOwner, const TCellObj& Source);
    static std::unique_ptr<TCellObj> Filler(int RowSpan);

    int ColSpan = 1, RowSpan = 1;
    int CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::int32_t ContentHeight = 0;
    int ValignOffset = 0;
    TVAlign VAlign = TVAlign::Top;
    int GivenCellWidth = 0;
    bool IsPercent = false;
    bool BgColorSet = false;
    platform::Colour BgColor = 0;
    bool NoWrap = false; // NOWRAP: the content is never narrower than its unbroken lines

private:
    // Kept ahead of the content: layout walks every cell several times.
    std::uint64_t rangeEpoch_ = 0, heightEpoch_ = 0;
    int rangeMin_ = 0, rangeMax_ = 0, heightWidth_ = 0;
    std::int32_t height_ = 0;
    // Where the content was last laid out: epoch, width, Y and first cursor.
    std::uint64_t placedEpoch_ = 0;
    int placedWidth_ = 0;
    std::int32_t placedY_ = 0, placedCursor_ = 0;
    void Placed(const TLayoutPass& Pass, int Width, std::int32_t Y, std::int32_t Cursor);
    TCellObj();

public:
    TCell Cell;

    bool IsFiller() const { return ColSpan == 0; }
    bool HasContent() const { return Cell.Count() > 0; }

    // The content's width range and its height for a width, each computed
    // once per outermost table layout (nested tables ask again and again).
    void MeasuredRange(TLayoutPass& Pass, platform::Canvas& Canvas, int& Min, int& Max);
    std::int32_t MeasuredHeight(TLayoutPass& Pass, platform::Canvas& Canvas, int Width);
    // Lays the content out for good at Y; a layout made earlier in this
    // outermost layout for the same width is moved there instead.
    void Place(TLayoutPass& Pass, platform::Canvas& Canvas, std::int32_t Y, int Width,
               std::int32_t& NextPos);
};

// One row.
class TCellList : public std::vector<std::unique_ptr<TCellObj>> {
public:
    std::int32_t RowHeight = 0;
};

// TABLE: rows of cells and a caption, laid out in the flow.
class ThtmlTable : public TSectionBase {
public:
    ThtmlTable(TDocumentState* NewOwner, const html::TAttributeList& Attributes, TJustify AJustify);
    ThtmlTable(TDocumentState* NewOwner, const ThtmlTable& Source);

    std::vector<std::unique_ptr<TCellList>> Rows;
    std::unique_ptr<TCellObj> Caption;
    bool Initialized = false;
    bool Border = false;
    bool CaptionAbove = true;
    int TableIndent = 0;
    int Indent = 0;
    TJustify Justify = TJustify::Left;
    int ColumnCount = 0;
    int TableWidth = 0;
    int Width = 0;
    int GivenWidth = 0;
    bool IsPercent = false;
    bool FixedWidthRule = false;
    std::int32_t CaptionHeight = 0;
    std::int32_t TableHeight = 0;
    int CellPadding = 2;
    int CellSpacing = 3;
    int CaptionMinWidth = 0;
    std::array<int, ColumnSlots> Widths{};
    std::array<int, ColumnSlots> Percents{};
    int LeftMargin = 0; // the cell's left margin where the table stands
    // How far the content of any cell may paint above its row or below its
    // box, so that drawing skips only rows that cannot reach the band.
    std::int32_t InkAbove = 0, InkBelow = 0;
    bool BgColorSet = false, BorderColorSet = false;
    platform::Colour BgColor = 0, BorderColor = 0;

    // Cell overhead: padding on both sides plus the spacing.
    int CellOverhead() const { return 2 * CellPadding + CellSpacing; }

    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                          std::int32_t To) const override;
    std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                             int& MaxWidth, std::int32_t& NextPos) override;
    void Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const override;
    bool LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) override;
    std::int32_t PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                            std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest) override;
    std::int32_t SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) override;
    bool PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                         std::int32_t& Y) override;
    void RefreshFonts() override;
    void WidthRange(platform::Canvas& Canvas, int& Min, int& Max) override;
    const char* ClassName() const override { return "ThtmlTable"; }

    // Grid normalisation; runs once.
    void Initialize();

private:
    struct Hit {
        TCellObj* Cell = nullptr;
        int DX = 0;          // from the cell's left edge to the content's
        std::int32_t DY = 0; // from the table's top to the content's top
    };
    // The cell under a point; Nearest: the cell nearest to it.
    Hit CellAt(int X, std::int32_t Y, bool Nearest = false);
    // The table's left edge, from the cell's.
    int GridX() const { return LeftMargin + TableIndent; }
    // Every content cell in document order: top caption, rows, bottom caption.
    template <class F> void ForEachPart(F Part) const;
    void ColumnMinMax(platform::Canvas& Canvas, std::vector<int>& MinW, std::vector<int>& MaxW);
    void ComputeWidths(platform::Canvas& Canvas, int NewWidth);
    void LayOutRows(platform::Canvas& Canvas, std::int32_t Y, std::int32_t& NextPos);
    void DrawFrame(platform::Canvas& Canvas, const TPainting& Paint, const platform::Rect& R,
                   bool Raised) const;
    void MeasureInk();
    int ColumnsWidth(int From, int Span) const;
};

} // namespace layout
