/*
 * Lays out, paints and searches HTML tables, with cells that may hold further tables. A table
 * first completes its grid with fillers, then measures cell and caption widths, settles the column
 * widths, measures heights and last places the cells. Cells remember ranges, heights and
 * placements under the epoch of the shared layout pass, so nested tables need not repeat work
 * within one pass. Drawing and hit testing rely on the geometry that FormatBlock stored, so it has
 * to run before them. Searching, copying and cursor lookup go through the caption and cells in the
 * order in which layout handed out text positions.
 */
#include "layout/HtmlTable.h"

#include "layout/DocumentState.h"
#include "layout/IndentManager.h"
#include "layout/Limits.h"
#include "layout/Section.h"
#include "layout/Spaces.h"
#include "layout/TableGrid.h"

#include "html/ColourFromText.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace layout {

using platform::Canvas;
using platform::Colour;
using platform::Rect;

namespace {

// Fillers are counted too, so the result is an upper bound that suits reserving space, not the
// number of real cells.
std::size_t entryCount(const std::vector<std::unique_ptr<TCellList>>& Grid) {
    std::size_t N = 0;
    for (const auto& Line : Grid) N += Line->size();
    return N;
}

// Pairs Enter with Leave on whichever way the scope is left. WidthRange and FormatBlock both open
// one before they measure, and through nested tables these scopes can stack.
struct LayoutScope {
    explicit LayoutScope(TLayoutPass& P) : Pass(P) { Pass.Enter(); }
    ~LayoutScope() { Pass.Leave(); }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
    TLayoutPass& Pass;
};

// Inside a cell's height-only pass: nested tables need their heights, not
// the final placement of their cells, which the real pass makes anyway.
struct MeasuringScope {
    // A counter, not a flag: when a nested cell's measurement ends, the outer one is still under
    // way and must still read as measuring.
    explicit MeasuringScope(TLayoutPass& P) : Pass(P) { ++Pass.Measuring; }
    ~MeasuringScope() { --Pass.Measuring; }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;
    TLayoutPass& Pass;
};

// Paragraphs, gaps and rules without floats lay out the same at any Y, so
// such content can be moved. Tables inside are laid out only in part while
// they are measured, and floats keep state in the cell's margins.
bool movable(const TCell& C) {
    if (!C.Margins.L.empty() || !C.Margins.R.empty()) return false;
    return std::all_of(C.Sections.begin(), C.Sections.end(), [](const auto& Item) {
        const TSectionBase* Base = Item.get();
        return dynamic_cast<const TSection*>(Base) || dynamic_cast<const TParagraphSpace*>(Base) ||
               dynamic_cast<const THeadingSpace*>(Base) || dynamic_cast<const THorzLine*>(Base);
    });
}

// Shifts a laid-out cell without reflowing it. The cell and its sections hold absolute tops and
// cursors, so both must move by the same amounts. The ink bounds need no change because they are
// offsets from FromY.
void moveCell(TCell& C, std::int32_t Dy, std::int32_t Dc) {
    C.FromY += Dy;
    C.FirstCursor += Dc;
    for (auto& Item : C.Sections) {
        Item->LaidTop += Dy;
        Item->FirstCursor += Dc;
    }
}

// WIDTH in pixels, or in percent when written with "%" (1 to 100 only).
void readWidth(const html::TAttributeList& A, int& Given, bool& Percent) {
    // Without the attribute both outputs keep their values. A percentage outside the range still
    // sets Percent but leaves Given alone: a Value of 150 with "%" counts as a percentage with no
    // usable width.
    const html::TAttribute* W = A.Find(html::syWidth);
    if (!W) return;
    if (W->Name.find('%') == std::string::npos) {
        Given = W->Bounded(0, MaxPixels);
    } else {
        Percent = true;
        if (W->Value >= 1 && W->Value <= 100) Given = W->Value;
    }
}

// When the attribute is present, Set takes the result of the conversion, so a failed one leaves
// the colour marked as not set. Without the attribute nothing changes.
void readColour(const html::TAttributeList& A, html::THtmlSymbol Sym, bool& Set, Colour& C) {
    if (const html::TAttribute* At = A.Find(Sym)) Set = html::ColourFromText(At->Name, C);
}

} // namespace

TCellObj::TCellObj(TDocumentState* NewOwner, TVAlign AVAlign,
                   const html::TAttributeList& Attributes)
    : VAlign(AVAlign), Cell(NewOwner) {
    ColSpan = Attributes.Number(html::syColSpan, 1, 1, MaxPixels);
    RowSpan = Attributes.Number(html::syRowSpan, 1, 1, MaxPixels);
    readWidth(Attributes, GivenCellWidth, IsPercent);
    readColour(Attributes, html::syBgColor, BgColorSet, BgColor);
    NoWrap = Attributes.Find(html::syNoWrap) != nullptr;
}

// The copy takes over finished layout results, so it has its geometry before any new layout. A
// cell without an owner document, such as a filler's, stays without one instead of being attached
// to NewOwner.
TCellObj::TCellObj(TDocumentState* NewOwner, const TCellObj& Source)
    : ColSpan(Source.ColSpan), RowSpan(Source.RowSpan), CellWidth(Source.CellWidth),
      CellHeight(Source.CellHeight), ContentHeight(Source.ContentHeight),
      ValignOffset(Source.ValignOffset), VAlign(Source.VAlign),
      GivenCellWidth(Source.GivenCellWidth), IsPercent(Source.IsPercent), NoWrap(Source.NoWrap),
      Cell(Source.Cell.OwnerDoc ? NewOwner : nullptr, Source.Cell) {}

TCellObj::TCellObj() : Cell(nullptr) {}

// A filler occupies a grid slot that has no cell of its own, which keeps an entry's index in its
// row equal to its column number. Its ColSpan of 0 sets it apart from parsed cells, and measuring,
// placing and drawing skip it.
std::unique_ptr<TCellObj> TCellObj::Filler(int RowSpan) {
    std::unique_ptr<TCellObj> Made(new TCellObj());
    Made->ColSpan = 0;
    Made->RowSpan = RowSpan;
    return Made;
}

// Measures the content once per epoch and answers later calls from the stored range. Epoch 0 means
// nothing may be reused, so each call then measures afresh. The range covers the content only;
// ColumnMinMax adds the cell's padding and spacing.
void TCellObj::MeasuredRange(TLayoutPass& Pass, Canvas& Canvas, int& Min, int& Max) {
    if (Pass.Epoch() == 0 || rangeEpoch_ != Pass.Epoch()) {
        rangeMin_ = rangeMax_ = 0;
        Cell.WidthRange(Canvas, rangeMin_, rangeMax_);
        // Content that may not wrap needs its full width, so the minimum rises to the maximum: a
        // range of 40 to 200 becomes 200 to 200.
        if (NoWrap) rangeMin_ = rangeMax_;
        rangeEpoch_ = Pass.Epoch();
    }
    Min = rangeMin_;
    Max = rangeMax_;
}

// Height depends on width, so the stored value holds only for the same epoch and the same width.
// The trial reflow runs at Y 0 with a throwaway cursor, so the document's real text positions do
// not advance.
std::int32_t TCellObj::MeasuredHeight(TLayoutPass& Pass, Canvas& Canvas, int AWidth) {
    if (Pass.Epoch() == 0 || heightEpoch_ != Pass.Epoch() || heightWidth_ != AWidth) {
        MeasuringScope InMeasure(Pass);
        int ScrollWidth = 0;
        std::int32_t Scratch = 0;
        height_ = Cell.Reflow(Canvas, 0, AWidth, ScrollWidth, Scratch);
        heightEpoch_ = Pass.Epoch();
        heightWidth_ = AWidth;
        // The trial reflow left the content laid out at Y 0 and cursor 0. Recording this lets
        // Place shift it to its final position instead of reflowing it.
        Placed(Pass, AWidth, 0, 0);
    }
    return height_;
}

// Records where the content lies now. This must be updated after each reflow or move, because
// Place works out its shift from these values and a stale one would displace the cell.
void TCellObj::Placed(const TLayoutPass& Pass, int AWidth, std::int32_t Y, std::int32_t Cursor) {
    placedEpoch_ = Pass.Epoch();
    placedWidth_ = AWidth;
    placedY_ = Y;
    placedCursor_ = Cursor;
}

// Brings the content to its final position and advances NextPos past its text. Content measured at
// Y 0 and cursor 0, then placed at Y 120 with NextPos 40, moves by 120 and 40. If the epoch or
// width differs, or the content cannot be moved, it is reflowed in place.
void TCellObj::Place(TLayoutPass& Pass, Canvas& Canvas, std::int32_t Y, int AWidth,
                     std::int32_t& NextPos) {
    // Kept because both branches advance NextPos, while Placed needs the cursor at which the cell
    // starts.
    const std::int32_t First = NextPos;
    if (Pass.Epoch() && placedEpoch_ == Pass.Epoch() && placedWidth_ == AWidth && movable(Cell)) {
        moveCell(Cell, Y - placedY_, NextPos - placedCursor_);
        NextPos += Cell.Len;
    } else {
        int ScrollWidth = 0;
        Cell.Reflow(Canvas, Y, AWidth, ScrollWidth, NextPos);
    }
    Placed(Pass, AWidth, Y, First);
}

// The caption object is made even for a table without a caption, so the other methods can use it
// without a null check.
ThtmlTable::ThtmlTable(TDocumentState* NewOwner, const html::TAttributeList& Attributes,
                       TJustify AJustify)
    : TSectionBase(NewOwner), Caption(new TCellObj(NewOwner, TVAlign::Top, html::TAttributeList())),
      Justify(AJustify) {
    // Other ALIGN values, LEFT included, keep the justification passed in by the caller.
    if (const html::TAttribute* A = Attributes.Find(html::syAlign)) {
        const std::string V = platform::asciiUpper(A->Name);
        if (V == "CENTER")
            Justify = TJustify::Centre;
        else if (V == "RIGHT")
            Justify = TJustify::Right;
    }
    readColour(Attributes, html::syBgColor, BgColorSet, BgColor);
    readColour(Attributes, html::syBorderColor, BorderColorSet, BorderColor);
    if (const html::TAttribute* A = Attributes.Find(html::syBorder)) Border = A->Value > 0;
    // The stored padding is one more than the written value: 0 becomes 1 and 4 becomes 5. A
    // negative value leaves the default in place. CELLSPACING below works the same way with a
    // smaller limit.
    if (const html::TAttribute* A = Attributes.Find(html::syCellPadding); A && A->Value >= 0)
        CellPadding = A->Bounded(0, 49) + 1;
    if (const html::TAttribute* A = Attributes.Find(html::syCellSpacing); A && A->Value >= 0)
        CellSpacing = A->Bounded(0, 39) + 1;
    readWidth(Attributes, GivenWidth, IsPercent);
}

// Copies the computed geometry along with the attributes. Initialized is copied as well, so a copy
// of a normalised table must also receive its fillers, because its own Initialize will return at
// once.
ThtmlTable::ThtmlTable(TDocumentState* NewOwner, const ThtmlTable& S)
    : TSectionBase(NewOwner, S), Caption(new TCellObj(NewOwner, *S.Caption)),
      Initialized(S.Initialized), Border(S.Border), CaptionAbove(S.CaptionAbove),
      TableIndent(S.TableIndent), Indent(S.Indent), Justify(S.Justify), ColumnCount(S.ColumnCount),
      TableWidth(S.TableWidth), Width(S.Width), GivenWidth(S.GivenWidth), IsPercent(S.IsPercent),
      FixedWidthRule(S.FixedWidthRule), CaptionHeight(S.CaptionHeight), TableHeight(S.TableHeight),
      CellPadding(S.CellPadding), CellSpacing(S.CellSpacing), CaptionMinWidth(S.CaptionMinWidth),
      Widths(S.Widths), Percents(S.Percents) {
    for (const auto& Row : S.Rows) {
        auto Copy = std::make_unique<TCellList>();
        Copy->RowHeight = Row->RowHeight;
        for (const auto& Entry : *Row)
            Copy->push_back(std::make_unique<TCellObj>(NewOwner, *Entry));
        Rows.push_back(std::move(Copy));
    }
}

std::unique_ptr<TSectionBase> ThtmlTable::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<ThtmlTable>(NewOwner, *this);
}

// Runs once, on the first width query or layout, when the rows are in place. The guard keeps the
// grid from being normalised a second time.
void ThtmlTable::Initialize() {
    if (Initialized) return;
    bool AnyPercent = false, AnyWidth = false;
    for (const auto& Row : Rows)
        for (const auto& Entry : *Row) {
            AnyPercent |= Entry->IsPercent;
            AnyWidth |= Entry->GivenCellWidth > 0;
        }
    // Pixel widths govern the columns only when no cell uses a percentage. One cell at 100 pixels
    // and another at 50% turn the rule off, and so does a percentage whose number was rejected.
    // The table's own WIDTH plays no part.
    FixedWidthRule = !AnyPercent && AnyWidth;
    // From here on an entry's index is its column, which the width code and the drawing loops
    // depend on.
    ColumnCount = normaliseGrid(Rows, [](int SpanDown) { return TCellObj::Filler(SpanDown); });
    if (BgColorSet)
        for (const auto& Row : Rows)
            for (const auto& Entry : *Row)
                if (!Entry->BgColorSet) {
                    // Draw fills cell boxes but has no fill for the table's own background, so the
                    // colour reaches the screen through cells that did not set one. A cell's own
                    // colour wins.
                    Entry->BgColorSet = true;
                    Entry->BgColor = BgColor;
                }
    Initialized = true;
}

// Adds up the columns a cell spans, cut to the slots that exist. With widths 40, 60 and 50, From 1
// and Span 2 give 110. Slots past the last column hold 0, so a span running beyond the table adds
// nothing.
int ThtmlTable::ColumnsWidth(int From, int Span) const {
    int W = 0;
    for (int J = std::max(0, From); J < std::min(From + Span, ColumnSlots); ++J) W += Widths[J];
    return W;
}

// Visits the caption and the real cells in the order in which layout assigns cursor positions,
// with the caption first or last depending on its side. Part returns true to stop the walk.
// Searching relies on this order to find the earliest match first.
template <class F> void ThtmlTable::ForEachPart(F Part) const {
    if (CaptionAbove && Part(*Caption)) return;
    for (const auto& Row : Rows)
        for (const auto& Entry : *Row)
            if (!Entry->IsFiller() && Part(*Entry)) return;
    if (!CaptionAbove) Part(*Caption);
}

// Gathers each real cell's range, widened by its overhead, and turns them into ranges per column.
// It also sets CaptionMinWidth and, outside the fixed rule, Percents, so callers must run it
// before they read either. Initialize must have run, since J is taken as the column.
void ThtmlTable::ColumnMinMax(Canvas& Canvas, std::vector<int>& MinW, std::vector<int>& MaxW) {
    TLayoutPass& Pass = TLayoutPass::Current();
    const int E = CellOverhead();
    std::vector<GridCell> Cells;
    Cells.reserve(entryCount(Rows));
    for (const auto& Row : Rows)
        for (int J = 0; J < static_cast<int>(Row->size()); ++J) {
            TCellObj& C = *(*Row)[J];
            if (C.IsFiller()) continue;
            int Mn = 0, Mx = 0;
            C.MeasuredRange(Pass, Canvas, Mn, Mx);
            Cells.push_back({J, C.ColSpan, C.GivenCellWidth, Mn + E, Mx + E});
        }
    int CapMax = 0;
    // Only the caption's minimum is kept. It can widen the table's block but does not stretch the
    // columns.
    Caption->MeasuredRange(Pass, Canvas, CaptionMinWidth, CapMax);
    ColumnRanges Range = columnMinMax(Cells, ColumnCount);
    if (FixedWidthRule) {
        // The author's widths hold whenever the content fits; a column is
        // never narrower than its widest word, picture, control or line
        // that cannot break, which would otherwise run over its neighbour.
        MinW = pixelWidthRule(Cells, ColumnCount, 0);
        for (int J = 0; J < ColumnCount; ++J) MinW[J] = std::max(MinW[J], Range.minW[J]);
        // With fixed widths the columns have no slack, so both ends of the range are equal. A
        // column the rule sets to 50 whose content needs 70 reports 70 for both.
        MaxW = MinW;
        return;
    }
    // Stored in the table because ComputeWidths reads the percentages back from here after this
    // call.
    std::copy(Range.percents.begin(), Range.percents.end(), Percents.begin());
    MinW = std::move(Range.minW);
    MaxW = std::move(Range.maxW);
}

// Settles the final column widths for a grid of NewWidth. The content minimums still act as a
// floor under the fixed rule, so the columns may add up to more than NewWidth.
void ThtmlTable::ComputeWidths(Canvas& Canvas, int NewWidth) {
    std::vector<int> MinWidths, MaxWidths, ColumnWidths;
    ColumnMinMax(Canvas, MinWidths, MaxWidths);
    if (FixedWidthRule) {
        // The rule is applied again, this time with the real target width. The content ranges are
        // passed as 0 because the minimums from ColumnMinMax are enforced separately afterwards.
        std::vector<GridCell> Cells;
        Cells.reserve(entryCount(Rows));
        for (const auto& Row : Rows)
            for (int J = 0; J < static_cast<int>(Row->size()); ++J)
                if (const TCellObj& C = *(*Row)[J]; !C.IsFiller())
                    Cells.push_back({J, C.ColSpan, C.GivenCellWidth, 0, 0});
        ColumnWidths = pixelWidthRule(Cells, ColumnCount, NewWidth);
        for (int J = 0; J < ColumnCount; ++J)
            ColumnWidths[J] = std::max(ColumnWidths[J], MinWidths[J]);
    } else {
        ColumnRanges Range{std::move(MinWidths), std::move(MaxWidths),
                           std::vector<int>(Percents.begin(), Percents.begin() + ColumnCount)};
        ColumnWidths = distributeWidths(std::move(Range), NewWidth, GivenWidth > 0);
    }
    // Clears widths left by an earlier layout, so slots past the last column count as 0 in
    // ColumnsWidth.
    Widths.fill(0);
    std::copy(ColumnWidths.begin(), ColumnWidths.end(), Widths.begin());
}

// Reports the narrowest and widest block the table can use, for whoever has to fit it. Each column
// includes the spacing on its left, so one more CellSpacing closes the right edge: columns of 40
// and 60 with spacing 3 make 103.
void ThtmlTable::WidthRange(Canvas& Canvas, int& Min, int& Max) {
    LayoutScope Scope(TLayoutPass::Current());
    Initialize();
    std::vector<int> MinWidths, MaxWidths;
    ColumnMinMax(Canvas, MinWidths, MaxWidths);
    Min = std::accumulate(MinWidths.begin(), MinWidths.end(), 0) + CellSpacing;
    Max = std::accumulate(MaxWidths.begin(), MaxWidths.end(), 0) + CellSpacing;
    // For a percentage GivenWidth is not in pixels, and the width it refers to is unknown here.
    // Using it would turn 50% into a minimum of 50 pixels.
    if (!IsPercent) {
        Min = std::max(Min, GivenWidth);
        Max = std::max(Max, GivenWidth);
    }
    Min = std::max(Min, CaptionMinWidth);
    Max = std::max(Max, CaptionMinWidth);
}

// Works in two rounds. Cells that span rows can affect several row heights, so all cells are
// measured before any is placed. The second round stores the row and cell heights and puts the
// content at its final position.
void ThtmlTable::LayOutRows(Canvas& Canvas, std::int32_t Y, std::int32_t& NextPos) {
    TLayoutPass& Pass = TLayoutPass::Current();
    const int E = CellOverhead();
    std::vector<RowCell> Measured;
    Measured.reserve(entryCount(Rows));
    for (int K = 0; K < static_cast<int>(Rows.size()); ++K) {
        TCellList& Row = *Rows[K];
        for (int J = 0; J < static_cast<int>(Row.size()); ++J) {
            TCellObj& C = *Row[J];
            if (C.IsFiller()) continue;
            C.CellWidth = ColumnsWidth(J, C.ColSpan);
            // The height is measured at exactly the width later given to Place, which is what lets
            // Place reuse the result.
            C.ContentHeight = C.HasContent() ? C.MeasuredHeight(Pass, Canvas, C.CellWidth - E) : 0;
            Measured.push_back({K, C.RowSpan, C.ContentHeight});
        }
    }
    const std::vector<int> Heights = rowHeights(Measured, static_cast<int>(Rows.size()), E);
    for (int K = 0; K < static_cast<int>(Rows.size()); ++K) {
        TCellList& Row = *Rows[K];
        Row.RowHeight = Heights[K];
        // Adds to the value the caller prepared, which already contains a caption above.
        // FormatBlock must therefore set BlockHeight before calling.
        BlockHeight = Below(LaidTop + BlockHeight, Row.RowHeight) - LaidTop;
        for (const auto& Entry : Row) {
            TCellObj& C = *Entry;
            // A span reaching past the last row is cut there: in a table of 4 rows, a cell in row
            // 2 with RowSpan 5 covers rows 2 and 3. A negative span counts as 0 and gives height
            // 0.
            const int Last =
                std::min<int>(K + std::max(C.RowSpan, 0), static_cast<int>(Rows.size()));
            C.CellHeight = std::accumulate(Heights.begin() + K, Heights.begin() + Last, 0);
            if (C.IsFiller() || !C.HasContent()) continue;
            C.ValignOffset = valignOffset(C.VAlign, C.CellHeight, C.ContentHeight, E);
            if (Pass.Measuring > 0) continue; // heights are all a measuring pass needs
            // The content starts below the row's top by spacing, padding and vertical alignment: a
            // row at 100 with spacing 3, padding 2 and offset 10 puts it at 115. Calls run row by
            // row, left to right, so NextPos follows reading order.
            C.Place(Pass, Canvas, Y + CellPadding + CellSpacing + C.ValignOffset, C.CellWidth - E,
                    NextPos);
        }
        Y = Below(Y, Row.RowHeight);
    }
}

// Lays out the whole table at Y and returns its height. Widths come first because heights depend
// on them, and the caption is laid out before or after the rows according to its side, so that the
// cursor positions match ForEachPart.
std::int32_t ThtmlTable::FormatBlock(Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                                     int& MaxWidth, std::int32_t& NextPos) {
    LayoutScope Scope(TLayoutPass::Current());
    LaidTop = Y;
    FirstCursor = NextPos;
    LeftMargin = Margins.LeftMarginAt(Y);
    const int Avail = Margins.RightMarginAt(Y) - LeftMargin;
    const int NewGridWidth = gridWidth(Avail, GivenWidth, IsPercent, CellSpacing);
    Initialize();
    ComputeWidths(Canvas, NewGridWidth);
    TableWidth = CellSpacing + ColumnsWidth(0, ColumnCount);
    // A caption whose minimum is wider than the grid widens the block. ComputeWidths has just
    // refreshed CaptionMinWidth, so this must come after it.
    Width = std::max(TableWidth, CaptionMinWidth);

    BlockHeight = 0;
    CaptionHeight = 0;
    int ScrollWidth = 0;
    if (CaptionAbove) {
        CaptionHeight = Caption->Cell.Reflow(Canvas, Y, Width, ScrollWidth, NextPos);
        BlockHeight = CaptionHeight;
    }
    LayOutRows(Canvas, Y + BlockHeight, NextPos);
    BlockHeight += CellSpacing;
    // The height of the grid alone. With a caption of 20 above, rows of 100 and spacing 3,
    // BlockHeight is 123 and TableHeight 103. With the caption below, CaptionHeight is still 0
    // here, so nothing is taken off.
    TableHeight = BlockHeight - CaptionHeight;
    if (!CaptionAbove) {
        CaptionHeight =
            Caption->Cell.Reflow(Canvas, LaidTop + TableHeight, Width, ScrollWidth, NextPos);
        BlockHeight += CaptionHeight;
    }

    // A table as wide as the available space or wider starts at the left margin whatever its
    // justification.
    Indent = 0;
    if (Width < Avail) {
        if (Justify == TJustify::Centre)
            Indent = (Avail - Width) / 2;
        else if (Justify == TJustify::Right)
            Indent = Avail - Width;
    }
    // Indent places the block, TableIndent the grid centred within it. With 500 available, a grid
    // of 200 and a caption needing 300, centring gives Indent 100 and TableIndent 150.
    TableIndent = (Width - TableWidth) / 2 + Indent;
    Len = NextPos - FirstCursor;
    MaxWidth = Width;
    PaintHeight = BlockHeight;
    // Needs the final heights and cell positions, so it comes last.
    MeasureInk();
    return BlockHeight;
}

// Finds how far content reaches outside its cells and outside the table's box. InkAbove and
// InkBelow are the largest overhangs over all cells; Draw widens its visibility tests by them, so
// that overhanging content is not cut off while scrolling.
void ThtmlTable::MeasureInk() {
    InkIsBox();
    InkAbove = InkBelow = 0;
    if (TLayoutPass::Current().Measuring > 0) return; // the cells are placed later
    std::int32_t RowTop = LaidTop + (CaptionAbove ? CaptionHeight : 0);
    for (const auto& Row : Rows) {
        for (const auto& Entry : *Row) {
            const TCellObj& C = *Entry;
            if (C.IsFiller() || !C.HasContent()) continue;
            // Ink offsets count from the cell's FromY. With a row top of 200, FromY 205 and InkTop
            // -10 the ink starts at 195, an overhang of 5. Content that stays inside leaves the
            // maximum alone.
            InkAbove = std::max(InkAbove, RowTop - (C.Cell.FromY + C.Cell.InkTop));
            InkBelow =
                std::max(InkBelow, C.Cell.FromY + C.Cell.InkBottom - (RowTop + C.CellHeight));
        }
        RowTop = Below(RowTop, Row->RowHeight);
    }
    // This pass includes the caption, since the table's ink bounds cover the whole block, relative
    // to LaidTop.
    ForEachPart([&](const TCellObj& C) {
        if (C.HasContent()) {
            InkTop = std::min(InkTop, C.Cell.FromY + C.Cell.InkTop - LaidTop);
            InkBottom = std::max(InkBottom, C.Cell.FromY + C.Cell.InkBottom - LaidTop);
        }
        return false;
    });
}

// Draws a one pixel bevel: light above and left with shadow below and right when raised, the
// reverse when sunken. The table's outer frame is raised and the cell frames are sunken.
void ThtmlTable::DrawFrame(Canvas& Canvas, const TPainting& Paint, const Rect& R,
                           bool Raised) const {
    Colour Light = platform::clBtnHighlight;
    if (!Paint.BackImageShown && platform::resolveColour(Paint.Background) == 0xFFFFFF)
        Light = 0xC0C0C0; // highlight would not show on white
    const Colour TopLeft = Raised ? Light : platform::clBtnShadow;
    const Colour BottomRight = Raised ? platform::clBtnShadow : Light;
    // The rectangle's right and bottom edges are exclusive, so the lines run one pixel inside
    // them.
    const int Right = R.right - 1, Bottom = R.bottom - 1;
    Canvas.drawLine({R.left, Bottom}, {R.left, R.top}, TopLeft);
    Canvas.drawLine({R.left, R.top}, {Right, R.top}, TopLeft);
    Canvas.drawLine({Right, R.top}, {Right, Bottom}, BottomRight);
    Canvas.drawLine({Right, Bottom}, {R.left, Bottom}, BottomRight);
}

// Paints in document coordinates less the scroll offset. Each cell goes fill, content, then frame,
// so that the fill does not cover the text.
void ThtmlTable::Draw(Canvas& Canvas, TPainting& Paint, int X, int) const {
    const Rect& Area = Paint.Request.Band;
    std::int32_t RowY = LaidTop;
    const std::int32_t Bottom = RowY + BlockHeight;
    if (Paint.Printing()) {
        // A table that would be cut by the page end but fits on a page goes
        // to the next page, unless it starts near the top of this one.
        const std::int32_t PageTop = Paint.Scroll() + Area.top;
        // On a page from 0 to 1000, a table at 700 with height 400 would end at 1100; it fits on a
        // page and starts below the first 100, so PageBottom becomes 700 and nothing is drawn. A
        // table taller than the page is drawn and cut.
        if (RowY < Paint.PageBottom && Bottom > Paint.PageBottom && BlockHeight < Area.height() &&
            RowY - PageTop > Area.height() / 10) {
            // The minimum keeps a page end that was already set higher up.
            Paint.PageBottom = std::min(Paint.PageBottom, RowY);
            return;
        }
    }
    if (!BandVisible(Paint)) return;

    const int Gx = X + GridX();
    const std::int32_t St = Paint.Scroll();
    if (CaptionAbove) {
        // Taking TableIndent off and adding Indent moves from the grid's left edge to the block's,
        // since the caption uses the full block width.
        Caption->Cell.Draw(Canvas, Paint, Gx + Indent - TableIndent, Width);
        RowY += CaptionHeight;
    }
    const std::int32_t GridTop = RowY;
    // Fills the whole grid first; cell colours go on top, so the border colour remains visible in
    // the spacing and behind cells without a colour.
    if (BorderColorSet)
        Canvas.fillRect({Gx, static_cast<int>(GridTop - St), Gx + TableWidth,
                         static_cast<int>(GridTop + TableHeight - St)},
                        BorderColor);
    for (const auto& Row : Rows) {
        int Cx = Gx;
        // Rows that cannot reach the band are not visited: a scroll step of
        // a long table then costs what its visible rows cost.
        const bool PastBand = RowY - InkAbove - St >= Area.bottom;
        for (int J = 0; J < static_cast<int>(Row->size()) && !PastBand; ++J) {
            const TCellObj& C = *(*Row)[J];
            // Tests the cell's full height, not the row's, so a cell spanning down from a row
            // above the band is still drawn.
            if (!C.IsFiller() && C.HasContent() && RowY + C.CellHeight + InkBelow - St > Area.top) {
                const Rect Box{Cx + CellSpacing, static_cast<int>(RowY + CellSpacing - St),
                               Cx + C.CellWidth, static_cast<int>(RowY + C.CellHeight - St)};
                if (C.BgColorSet) Canvas.fillRect(Box, C.BgColor);
                C.Cell.Draw(Canvas, Paint, Cx + CellSpacing + CellPadding,
                            C.CellWidth - CellSpacing - 2 * CellPadding);
                if (Border) DrawFrame(Canvas, Paint, Box, false);
            }
            // Advances for fillers and skipped cells too, otherwise the cells to their right would
            // shift left.
            Cx += J < ColumnSlots ? Widths[J] : 0;
        }
        // Runs even for rows outside the band, because the outer frame below takes its bottom edge
        // from the final RowY.
        RowY = Below(RowY, Row->RowHeight);
    }
    if (Border)
        DrawFrame(Canvas, Paint,
                  {Gx, static_cast<int>(GridTop - St), Gx + TableWidth,
                   static_cast<int>(RowY + CellSpacing - St)},
                  true);
    if (!CaptionAbove) Caption->Cell.Draw(Canvas, Paint, Gx + Indent - TableIndent, Width);
}

// Finds the caption or cell at a point whose Y counts from the table's top, with the offsets that
// turn the point into the cell's own coordinates. With Nearest, a point outside is drawn to the
// closest cell that has content. The result can still be empty, for instance when the table has no
// height.
ThtmlTable::Hit ThtmlTable::CellAt(int X, std::int32_t Y, bool Nearest) {
    if (Nearest) Y = std::clamp<std::int32_t>(Y, 0, std::max<std::int32_t>(0, BlockHeight - 1));
    if (Y < 0 || Y >= BlockHeight) return {};
    const int Gx = GridX();
    const bool InCaption = CaptionAbove ? Y < CaptionHeight : Y >= TableHeight;
    if (InCaption) {
        const int Left = Gx + Indent - TableIndent;
        if (!Nearest && (X < Left || X >= Left + Width)) return {};
        return {Caption.get(), Left, CaptionAbove ? 0 : TableHeight};
    }
    if (!Nearest && (X < Gx || X >= Gx + TableWidth)) return {};
    const std::int32_t GridTop = CaptionAbove ? CaptionHeight : 0;
    std::int32_t RowTop = GridTop;
    Hit Closest, First, Last;
    int NearestDistance = 0;
    for (const auto& Row : Rows) {
        int Cx = Gx;
        for (int J = 0; J < static_cast<int>(Row->size()); ++J) {
            TCellObj& C = *(*Row)[J];
            const int Content = Cx + CellSpacing + CellPadding;
            const std::int32_t Dy = RowTop + CellSpacing + CellPadding + C.ValignOffset;
            // An exact hit returns the cell even if it is empty; only the search for a nearest
            // cell asks for content.
            if (!C.IsFiller() && X >= Cx && X < Cx + C.CellWidth && Y >= RowTop &&
                Y < RowTop + C.CellHeight)
                return {&C, Content, Dy};
            if (Nearest && !C.IsFiller() && C.HasContent()) {
                // Counts pixels to the nearer edge: for a cell at 10 with width 50, X 5 gives 5
                // and X 70 gives 11. On a tie the earlier cell is kept.
                const int Distance = X < Cx ? Cx - X : X - (Cx + C.CellWidth - 1);
                if (Y >= RowTop && Y < RowTop + C.CellHeight &&
                    (!Closest.Cell || Distance < NearestDistance)) {
                    Closest = {&C, Content, Dy};
                    NearestDistance = Distance;
                }
                if (!First.Cell) First = {&C, Content, Dy};
                Last = {&C, Content, Dy};
            }
            Cx += J < ColumnSlots ? Widths[J] : 0;
        }
        RowTop += Row->RowHeight;
    }
    // Between the rows' bands (the spacing above and below them).
    if (!Closest.Cell) return Y < GridTop + CellSpacing ? First : Last;
    return Closest;
}

bool ThtmlTable::LinkAt(Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) {
    Hit H = CellAt(X, Y);
    return H.Cell && H.Cell->Cell.LinkAt(Canvas, X - H.DX, Y - H.DY, RunLink);
}

// The cell works in its own coordinates, so the point is shifted in and the caret position shifted
// back out. When no cell is found, the answer is the table's first position with Nearest and -1
// without.
std::int32_t ThtmlTable::PositionAt(Canvas& Canvas, int X, std::int32_t Y, int& XR,
                                    std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest) {
    Hit H = CellAt(X, Y, Nearest);
    if (!H.Cell) return Nearest ? FirstCursor : -1;
    std::int32_t Pos =
        H.Cell->Cell.PositionAt(Canvas, X - H.DX, Y - H.DY, XR, YR, CaretHt, SCell, Nearest);
    XR += H.DX;
    YR += H.DY;
    return Pos;
}

// Stops at the first part that reports a position of 0 or more. If none does, the negative result
// of the last part is returned.
std::int32_t ThtmlTable::SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) {
    std::int32_t Found = -1;
    ForEachPart([&](TCellObj& C) {
        Found = C.Cell.SearchFrom(From, ToFind, MatchCase);
        return Found >= 0;
    });
    return Found;
}

bool ThtmlTable::PositionToPoint(Canvas& Canvas, std::int32_t Cursor, int& X, std::int32_t& Y) {
    // The end is exclusive: with FirstCursor 40 and Len 10, cursor 50 belongs to what follows the
    // table. A table that holds no text positions is refused at once.
    if (Len <= 0 || Cursor >= FirstCursor + Len) return false;
    bool Found = false;
    ForEachPart([&](TCellObj& C) { return Found = C.Cell.PositionToPoint(Canvas, Cursor, X, Y); });
    return Found;
}

// Passes the range unclipped to each part, and the callback returns false so that a selection
// across several cells is collected in reading order.
void ThtmlTable::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                  std::int32_t To) const {
    ForEachPart([&](TCellObj& C) {
        C.Cell.CopySelectedText(Buffer, From, To);
        return false;
    });
}

// Reaches the caption and the real cells, nested content included through the cells. The stored
// widths and heights are left as they are until the next layout.
void ThtmlTable::RefreshFonts() {
    ForEachPart([](TCellObj& C) {
        C.Cell.RefreshFonts();
        return false;
    });
}

} // namespace layout
