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

std::size_t entryCount(const std::vector<std::unique_ptr<TCellList>>& rows) {
    std::size_t n = 0;
    for (const auto& r : rows) n += r->size();
    return n;
}

struct LayoutScope {
    explicit LayoutScope(TLayoutPass& P) : Pass(P) {
        if (Pass.Depth++ == 0) ++Pass.Count;
    }
    ~LayoutScope() { --Pass.Depth; }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
    TLayoutPass& Pass;
};

// Inside a cell's height-only pass: nested tables need their heights, not
// the final placement of their cells, which the real pass makes anyway.
struct MeasuringScope {
    explicit MeasuringScope(TLayoutPass& P) : Pass(P) { ++Pass.Measuring; }
    ~MeasuringScope() { --Pass.Measuring; }
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;
    TLayoutPass& Pass;
};

// Paragraphs, gaps and rules without floats lay out the same at any Y, so
// such content can be moved. Tables inside are laid out only in part while
// they are measured, and floats keep state in the cell's margins.
bool movable(const TCell& c) {
    if (!c.Margins.L.empty() || !c.Margins.R.empty()) return false;
    return std::all_of(c.Sections.begin(), c.Sections.end(), [](const auto& s) {
        const TSectionBase* p = s.get();
        return dynamic_cast<const TSection*>(p) || dynamic_cast<const TParagraphSpace*>(p) ||
               dynamic_cast<const THeadingSpace*>(p) || dynamic_cast<const THorzLine*>(p);
    });
}

void moveCell(TCell& c, std::int32_t dy, std::int32_t dc) {
    c.FromY += dy;
    c.FirstCursor += dc;
    for (auto& s : c.Sections) {
        s->LaidTop += dy;
        s->FirstCursor += dc;
    }
}

// WIDTH in pixels, or in percent when written with "%" (1 to 100 only).
void readWidth(const html::TAttributeList& a, int& given, bool& percent) {
    const html::TAttribute* w = a.Find(html::syWidth);
    if (!w) return;
    if (w->Name.find('%') == std::string::npos) {
        given = w->Bounded(0, MaxPixels);
    } else {
        percent = true;
        if (w->Value >= 1 && w->Value <= 100) given = w->Value;
    }
}

void readColour(const html::TAttributeList& a, html::THtmlSymbol sym, bool& set, Colour& c) {
    if (const html::TAttribute* at = a.Find(sym)) set = html::ColourFromText(at->Name, c);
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

TCellObj::TCellObj(TDocumentState* NewOwner, const TCellObj& Source)
    : ColSpan(Source.ColSpan), RowSpan(Source.RowSpan), CellWidth(Source.CellWidth),
      CellHeight(Source.CellHeight), ContentHeight(Source.ContentHeight),
      ValignOffset(Source.ValignOffset), VAlign(Source.VAlign),
      GivenCellWidth(Source.GivenCellWidth), IsPercent(Source.IsPercent), NoWrap(Source.NoWrap),
      Cell(Source.Cell.OwnerDoc ? NewOwner : nullptr, Source.Cell) {}

TCellObj::TCellObj() : Cell(nullptr) {}

std::unique_ptr<TCellObj> TCellObj::Filler(int RowSpan) {
    std::unique_ptr<TCellObj> f(new TCellObj());
    f->ColSpan = 0;
    f->RowSpan = RowSpan;
    return f;
}

void TCellObj::MeasuredRange(TLayoutPass& Pass, Canvas& Canvas, int& Min, int& Max) {
    if (Pass.Epoch() == 0 || rangeEpoch_ != Pass.Epoch()) {
        rangeMin_ = rangeMax_ = 0;
        Cell.WidthRange(Canvas, rangeMin_, rangeMax_);
        if (NoWrap) rangeMin_ = rangeMax_;
        rangeEpoch_ = Pass.Epoch();
    }
    Min = rangeMin_;
    Max = rangeMax_;
}

std::int32_t TCellObj::MeasuredHeight(TLayoutPass& Pass, Canvas& Canvas, int AWidth) {
    if (Pass.Epoch() == 0 || heightEpoch_ != Pass.Epoch() || heightWidth_ != AWidth) {
        MeasuringScope measuring(Pass);
        int scrollWidth = 0;
        std::int32_t scratch = 0;
        height_ = Cell.Reflow(Canvas, 0, AWidth, scrollWidth, scratch);
        heightEpoch_ = Pass.Epoch();
        heightWidth_ = AWidth;
        Placed(Pass, AWidth, 0, 0);
    }
    return height_;
}

void TCellObj::Placed(const TLayoutPass& Pass, int AWidth, std::int32_t Y, std::int32_t Cursor) {
    placedEpoch_ = Pass.Epoch();
    placedWidth_ = AWidth;
    placedY_ = Y;
    placedCursor_ = Cursor;
}

void TCellObj::Place(TLayoutPass& Pass, Canvas& Canvas, std::int32_t Y, int AWidth,
                     std::int32_t& NextPos) {
    const std::int32_t first = NextPos;
    if (Pass.Epoch() && placedEpoch_ == Pass.Epoch() && placedWidth_ == AWidth && movable(Cell)) {
        moveCell(Cell, Y - placedY_, NextPos - placedCursor_);
        NextPos += Cell.Len;
    } else {
        int scrollWidth = 0;
        Cell.Reflow(Canvas, Y, AWidth, scrollWidth, NextPos);
    }
    Placed(Pass, AWidth, Y, first);
}

ThtmlTable::ThtmlTable(TDocumentState* NewOwner, const html::TAttributeList& Attributes,
                       TJustify AJustify)
    : TSectionBase(NewOwner), Caption(new TCellObj(NewOwner, TVAlign::Top, html::TAttributeList())),
      Justify(AJustify) {
    if (const html::TAttribute* a = Attributes.Find(html::syAlign)) {
        const std::string v = platform::asciiUpper(a->Name);
        if (v == "CENTER")
            Justify = TJustify::Centre;
        else if (v == "RIGHT")
            Justify = TJustify::Right;
    }
    readColour(Attributes, html::syBgColor, BgColorSet, BgColor);
    readColour(Attributes, html::syBorderColor, BorderColorSet, BorderColor);
    if (const html::TAttribute* a = Attributes.Find(html::syBorder)) Border = a->Value > 0;
    if (const html::TAttribute* a = Attributes.Find(html::syCellPadding); a && a->Value >= 0)
        CellPadding = a->Bounded(0, 49) + 1;
    if (const html::TAttribute* a = Attributes.Find(html::syCellSpacing); a && a->Value >= 0)
        CellSpacing = a->Bounded(0, 39) + 1;
    readWidth(Attributes, GivenWidth, IsPercent);
}

ThtmlTable::ThtmlTable(TDocumentState* NewOwner, const ThtmlTable& S)
    : TSectionBase(NewOwner, S), Caption(new TCellObj(NewOwner, *S.Caption)),
      Initialized(S.Initialized), Border(S.Border), CaptionAbove(S.CaptionAbove),
      TableIndent(S.TableIndent), Indent(S.Indent), Justify(S.Justify), ColumnCount(S.ColumnCount),
      TableWidth(S.TableWidth), Width(S.Width), GivenWidth(S.GivenWidth), IsPercent(S.IsPercent),
      FixedWidthRule(S.FixedWidthRule), CaptionHeight(S.CaptionHeight), TableHeight(S.TableHeight),
      CellPadding(S.CellPadding), CellSpacing(S.CellSpacing), CaptionMinWidth(S.CaptionMinWidth),
      Widths(S.Widths), Percents(S.Percents) {
    for (const auto& row : S.Rows) {
        auto copy = std::make_unique<TCellList>();
        copy->RowHeight = row->RowHeight;
        for (const auto& cell : *row) copy->push_back(std::make_unique<TCellObj>(NewOwner, *cell));
        Rows.push_back(std::move(copy));
    }
}

std::unique_ptr<TSectionBase> ThtmlTable::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<ThtmlTable>(NewOwner, *this);
}

void ThtmlTable::Initialize() {
    if (Initialized) return;
    bool anyPercent = false, anyWidth = false;
    for (const auto& row : Rows)
        for (const auto& cell : *row) {
            anyPercent |= cell->IsPercent;
            anyWidth |= cell->GivenCellWidth > 0;
        }
    FixedWidthRule = !anyPercent && anyWidth;
    ColumnCount = normaliseGrid(Rows, [](int rowSpan) { return TCellObj::Filler(rowSpan); });
    if (BgColorSet)
        for (const auto& row : Rows)
            for (const auto& cell : *row)
                if (!cell->BgColorSet) {
                    cell->BgColorSet = true;
                    cell->BgColor = BgColor;
                }
    Initialized = true;
}

int ThtmlTable::ColumnsWidth(int From, int Span) const {
    int w = 0;
    for (int j = std::max(0, From); j < std::min(From + Span, ColumnSlots); ++j) w += Widths[j];
    return w;
}

template <class F> void ThtmlTable::ForEachPart(F f) const {
    if (CaptionAbove && f(*Caption)) return;
    for (const auto& row : Rows)
        for (const auto& cell : *row)
            if (!cell->IsFiller() && f(*cell)) return;
    if (!CaptionAbove) f(*Caption);
}

void ThtmlTable::ColumnMinMax(Canvas& Canvas, std::vector<int>& MinW, std::vector<int>& MaxW) {
    const int e = CellOverhead();
    std::vector<GridCell> cells;
    cells.reserve(entryCount(Rows));
    for (const auto& row : Rows)
        for (int j = 0; j < static_cast<int>(row->size()); ++j) {
            TCellObj& c = *(*row)[j];
            if (c.IsFiller()) continue;
            int mn = 0, mx = 0;
            c.MeasuredRange(OwnerDoc->LayoutPass, Canvas, mn, mx);
            cells.push_back({j, c.ColSpan, c.GivenCellWidth, mn + e, mx + e});
        }
    int capMax = 0;
    Caption->MeasuredRange(OwnerDoc->LayoutPass, Canvas, CaptionMinWidth, capMax);
    ColumnRanges r = columnMinMax(cells, ColumnCount);
    if (FixedWidthRule) {
        // The author's widths hold whenever the content fits; a column is
        // never narrower than its widest word, picture, control or line
        // that cannot break, which would otherwise run over its neighbour.
        MinW = pixelWidthRule(cells, ColumnCount, 0);
        for (int j = 0; j < ColumnCount; ++j) MinW[j] = std::max(MinW[j], r.minW[j]);
        MaxW = MinW;
        return;
    }
    std::copy(r.percents.begin(), r.percents.end(), Percents.begin());
    MinW = std::move(r.minW);
    MaxW = std::move(r.maxW);
}

void ThtmlTable::ComputeWidths(Canvas& Canvas, int NewWidth) {
    std::vector<int> minW, maxW, widths;
    ColumnMinMax(Canvas, minW, maxW);
    if (FixedWidthRule) {
        std::vector<GridCell> cells;
        cells.reserve(entryCount(Rows));
        for (const auto& row : Rows)
            for (int j = 0; j < static_cast<int>(row->size()); ++j)
                if (const TCellObj& c = *(*row)[j]; !c.IsFiller())
                    cells.push_back({j, c.ColSpan, c.GivenCellWidth, 0, 0});
        widths = pixelWidthRule(cells, ColumnCount, NewWidth);
        for (int j = 0; j < ColumnCount; ++j) widths[j] = std::max(widths[j], minW[j]);
    } else {
        ColumnRanges r{std::move(minW), std::move(maxW),
                       std::vector<int>(Percents.begin(), Percents.begin() + ColumnCount)};
        widths = distributeWidths(std::move(r), NewWidth, GivenWidth > 0);
    }
    Widths.fill(0);
    std::copy(widths.begin(), widths.end(), Widths.begin());
}

void ThtmlTable::WidthRange(Canvas& Canvas, int& Min, int& Max) {
    LayoutScope scope(OwnerDoc->LayoutPass);
    Initialize();
    std::vector<int> minW, maxW;
    ColumnMinMax(Canvas, minW, maxW);
    Min = std::accumulate(minW.begin(), minW.end(), 0) + CellSpacing;
    Max = std::accumulate(maxW.begin(), maxW.end(), 0) + CellSpacing;
    if (!IsPercent) {
        Min = std::max(Min, GivenWidth);
        Max = std::max(Max, GivenWidth);
    }
    Min = std::max(Min, CaptionMinWidth);
    Max = std::max(Max, CaptionMinWidth);
}

void ThtmlTable::LayOutRows(Canvas& Canvas, std::int32_t Y, std::int32_t& NextPos) {
    const int e = CellOverhead();
    std::vector<RowCell> measured;
    measured.reserve(entryCount(Rows));
    for (int k = 0; k < static_cast<int>(Rows.size()); ++k) {
        TCellList& row = *Rows[k];
        for (int j = 0; j < static_cast<int>(row.size()); ++j) {
            TCellObj& c = *row[j];
            if (c.IsFiller()) continue;
            c.CellWidth = ColumnsWidth(j, c.ColSpan);
            c.ContentHeight = c.HasContent()
                                  ? c.MeasuredHeight(OwnerDoc->LayoutPass, Canvas, c.CellWidth - e)
                                  : 0;
            measured.push_back({k, c.RowSpan, c.ContentHeight});
        }
    }
    const std::vector<int> heights = rowHeights(measured, static_cast<int>(Rows.size()), e);
    for (int k = 0; k < static_cast<int>(Rows.size()); ++k) {
        TCellList& row = *Rows[k];
        row.RowHeight = heights[k];
        BlockHeight = Below(LaidTop + BlockHeight, row.RowHeight) - LaidTop;
        for (const auto& cell : row) {
            TCellObj& c = *cell;
            const int last =
                std::min<int>(k + std::max(c.RowSpan, 0), static_cast<int>(Rows.size()));
            c.CellHeight = std::accumulate(heights.begin() + k, heights.begin() + last, 0);
            if (c.IsFiller() || !c.HasContent()) continue;
            c.ValignOffset = valignOffset(c.VAlign, c.CellHeight, c.ContentHeight, e);
            if (OwnerDoc->LayoutPass.Measuring > 0)
                continue; // heights are all a measuring pass needs
            c.Place(OwnerDoc->LayoutPass, Canvas, Y + CellPadding + CellSpacing + c.ValignOffset,
                    c.CellWidth - e, NextPos);
        }
        Y = Below(Y, row.RowHeight);
    }
}

std::int32_t ThtmlTable::FormatBlock(Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                                     int& MaxWidth, std::int32_t& NextPos) {
    LayoutScope scope(OwnerDoc->LayoutPass);
    LaidTop = Y;
    FirstCursor = NextPos;
    LeftMargin = Margins.LeftMarginAt(Y);
    const int avail = Margins.RightMarginAt(Y) - LeftMargin;
    const int newWidth = gridWidth(avail, GivenWidth, IsPercent, CellSpacing);
    Initialize();
    ComputeWidths(Canvas, newWidth);
    TableWidth = CellSpacing + ColumnsWidth(0, ColumnCount);
    Width = std::max(TableWidth, CaptionMinWidth);

    BlockHeight = 0;
    CaptionHeight = 0;
    int scrollWidth = 0;
    if (CaptionAbove) {
        CaptionHeight = Caption->Cell.Reflow(Canvas, Y, Width, scrollWidth, NextPos);
        BlockHeight = CaptionHeight;
    }
    LayOutRows(Canvas, Y + BlockHeight, NextPos);
    BlockHeight += CellSpacing;
    TableHeight = BlockHeight - CaptionHeight;
    if (!CaptionAbove) {
        CaptionHeight =
            Caption->Cell.Reflow(Canvas, LaidTop + TableHeight, Width, scrollWidth, NextPos);
        BlockHeight += CaptionHeight;
    }

    Indent = 0;
    if (Width < avail) {
        if (Justify == TJustify::Centre)
            Indent = (avail - Width) / 2;
        else if (Justify == TJustify::Right)
            Indent = avail - Width;
    }
    TableIndent = (Width - TableWidth) / 2 + Indent;
    Len = NextPos - FirstCursor;
    MaxWidth = Width;
    PaintHeight = BlockHeight;
    MeasureInk();
    return BlockHeight;
}

void ThtmlTable::MeasureInk() {
    InkIsBox();
    InkAbove = InkBelow = 0;
    if (OwnerDoc->LayoutPass.Measuring > 0) return; // the cells are placed later
    std::int32_t rowTop = LaidTop + (CaptionAbove ? CaptionHeight : 0);
    for (const auto& row : Rows) {
        for (const auto& cell : *row) {
            const TCellObj& c = *cell;
            if (c.IsFiller() || !c.HasContent()) continue;
            InkAbove = std::max(InkAbove, rowTop - (c.Cell.FromY + c.Cell.InkTop));
            InkBelow =
                std::max(InkBelow, c.Cell.FromY + c.Cell.InkBottom - (rowTop + c.CellHeight));
        }
        rowTop = Below(rowTop, row->RowHeight);
    }
    ForEachPart([&](const TCellObj& c) {
        if (c.HasContent()) {
            InkTop = std::min(InkTop, c.Cell.FromY + c.Cell.InkTop - LaidTop);
            InkBottom = std::max(InkBottom, c.Cell.FromY + c.Cell.InkBottom - LaidTop);
        }
        return false;
    });
}

void ThtmlTable::DrawFrame(Canvas& Canvas, const TPainting& Paint, const Rect& R,
                           bool Raised) const {
    Colour light = platform::clBtnHighlight;
    if (!Paint.BackImageShown && platform::resolveColour(Paint.Background) == 0xFFFFFF)
        light = 0xC0C0C0; // highlight would not show on white
    const Colour topLeft = Raised ? light : platform::clBtnShadow;
    const Colour bottomRight = Raised ? platform::clBtnShadow : light;
    const int r = R.right - 1, b = R.bottom - 1;
    Canvas.drawLine({R.left, b}, {R.left, R.top}, topLeft);
    Canvas.drawLine({R.left, R.top}, {r, R.top}, topLeft);
    Canvas.drawLine({r, R.top}, {r, b}, bottomRight);
    Canvas.drawLine({r, b}, {R.left, b}, bottomRight);
}

void ThtmlTable::Draw(Canvas& Canvas, TPainting& Paint, int X, int) const {
    const Rect& band = Paint.Request.Band;
    std::int32_t y = LaidTop;
    const std::int32_t bottom = y + BlockHeight;
    if (Paint.Printing()) {
        // A table that would be cut by the page end but fits on a page goes
        // to the next page, unless it starts near the top of this one.
        const std::int32_t pageTop = Paint.Scroll() + band.top;
        if (y < Paint.PageBottom && bottom > Paint.PageBottom && BlockHeight < band.height() &&
            y - pageTop > band.height() / 10) {
            Paint.PageBottom = std::min(Paint.PageBottom, y);
            return;
        }
    }
    if (!BandVisible(Paint)) return;

    const int gx = X + GridX();
    const std::int32_t st = Paint.Scroll();
    if (CaptionAbove) {
        Caption->Cell.Draw(Canvas, Paint, gx + Indent - TableIndent, Width);
        y += CaptionHeight;
    }
    const std::int32_t gridTop = y;
    if (BorderColorSet)
        Canvas.fillRect({gx, static_cast<int>(gridTop - st), gx + TableWidth,
                         static_cast<int>(gridTop + TableHeight - st)},
                        BorderColor);
    for (const auto& row : Rows) {
        int cx = gx;
        // Rows that cannot reach the band are not visited: a scroll step of
        // a long table then costs what its visible rows cost.
        const bool below = y - InkAbove - st >= band.bottom;
        for (int j = 0; j < static_cast<int>(row->size()) && !below; ++j) {
            const TCellObj& c = *(*row)[j];
            if (!c.IsFiller() && c.HasContent() && y + c.CellHeight + InkBelow - st > band.top) {
                const Rect box{cx + CellSpacing, static_cast<int>(y + CellSpacing - st),
                               cx + c.CellWidth, static_cast<int>(y + c.CellHeight - st)};
                if (c.BgColorSet) Canvas.fillRect(box, c.BgColor);
                c.Cell.Draw(Canvas, Paint, cx + CellSpacing + CellPadding,
                            c.CellWidth - CellSpacing - 2 * CellPadding);
                if (Border) DrawFrame(Canvas, Paint, box, false);
            }
            cx += j < ColumnSlots ? Widths[j] : 0;
        }
        y = Below(y, row->RowHeight);
    }
    if (Border)
        DrawFrame(Canvas, Paint,
                  {gx, static_cast<int>(gridTop - st), gx + TableWidth,
                   static_cast<int>(y + CellSpacing - st)},
                  true);
    if (!CaptionAbove) Caption->Cell.Draw(Canvas, Paint, gx + Indent - TableIndent, Width);
}

ThtmlTable::Hit ThtmlTable::CellAt(int X, std::int32_t Y, bool Nearest) {
    if (Nearest) Y = std::clamp<std::int32_t>(Y, 0, std::max<std::int32_t>(0, BlockHeight - 1));
    if (Y < 0 || Y >= BlockHeight) return {};
    const int gx = GridX();
    const bool inCaption = CaptionAbove ? Y < CaptionHeight : Y >= TableHeight;
    if (inCaption) {
        const int left = gx + Indent - TableIndent;
        if (!Nearest && (X < left || X >= left + Width)) return {};
        return {Caption.get(), left, CaptionAbove ? 0 : TableHeight};
    }
    if (!Nearest && (X < gx || X >= gx + TableWidth)) return {};
    const std::int32_t gridTop = CaptionAbove ? CaptionHeight : 0;
    std::int32_t rowTop = gridTop;
    Hit nearest, first, last;
    int nearestDistance = 0;
    for (const auto& row : Rows) {
        int cx = gx;
        for (int j = 0; j < static_cast<int>(row->size()); ++j) {
            TCellObj& c = *(*row)[j];
            const int content = cx + CellSpacing + CellPadding;
            const std::int32_t dy = rowTop + CellSpacing + CellPadding + c.ValignOffset;
            if (!c.IsFiller() && X >= cx && X < cx + c.CellWidth && Y >= rowTop &&
                Y < rowTop + c.CellHeight)
                return {&c, content, dy};
            if (Nearest && !c.IsFiller() && c.HasContent()) {
                const int distance = X < cx ? cx - X : X - (cx + c.CellWidth - 1);
                if (Y >= rowTop && Y < rowTop + c.CellHeight &&
                    (!nearest.Cell || distance < nearestDistance)) {
                    nearest = {&c, content, dy};
                    nearestDistance = distance;
                }
                if (!first.Cell) first = {&c, content, dy};
                last = {&c, content, dy};
            }
            cx += j < ColumnSlots ? Widths[j] : 0;
        }
        rowTop += row->RowHeight;
    }
    // Between the rows' bands (the spacing above and below them).
    if (!nearest.Cell) return Y < gridTop + CellSpacing ? first : last;
    return nearest;
}

bool ThtmlTable::LinkAt(Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) {
    Hit h = CellAt(X, Y);
    return h.Cell && h.Cell->Cell.LinkAt(Canvas, X - h.DX, Y - h.DY, RunLink);
}

std::int32_t ThtmlTable::PositionAt(Canvas& Canvas, int X, std::int32_t Y, int& XR,
                                    std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest) {
    Hit h = CellAt(X, Y, Nearest);
    if (!h.Cell) return Nearest ? FirstCursor : -1;
    std::int32_t pos =
        h.Cell->Cell.PositionAt(Canvas, X - h.DX, Y - h.DY, XR, YR, CaretHt, SCell, Nearest);
    XR += h.DX;
    YR += h.DY;
    return pos;
}

std::int32_t ThtmlTable::SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) {
    std::int32_t found = -1;
    ForEachPart([&](TCellObj& c) {
        found = c.Cell.SearchFrom(From, ToFind, MatchCase);
        return found >= 0;
    });
    return found;
}

bool ThtmlTable::PositionToPoint(Canvas& Canvas, std::int32_t Cursor, int& X, std::int32_t& Y) {
    if (Len <= 0 || Cursor >= FirstCursor + Len) return false;
    bool found = false;
    ForEachPart([&](TCellObj& c) { return found = c.Cell.PositionToPoint(Canvas, Cursor, X, Y); });
    return found;
}

void ThtmlTable::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                  std::int32_t To) const {
    ForEachPart([&](TCellObj& c) {
        c.Cell.CopySelectedText(Buffer, From, To);
        return false;
    });
}

void ThtmlTable::RefreshFonts() {
    ForEachPart([](TCellObj& c) {
        c.Cell.RefreshFonts();
        return false;
    });
}

} // namespace layout
