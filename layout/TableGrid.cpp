/*
 * Works out the column widths and row heights of a table from numbers alone, without touching
 * cells or a canvas. columnMinMax gathers the narrowest and widest useful width of each column
 * along with its percentage, and distributeWidths fits those ranges into the width at hand;
 * pixelWidthRule goes straight from given pixel widths to columns. Cells are handled from the
 * smallest span to the largest throughout, because a spanning cell is shared out according to what
 * narrower cells have already claimed.
 */
#include "layout/TableGrid.h"

#include "platform/Geometry.h"

#include <numeric>

namespace layout {

using platform::mulDiv;

namespace {

// From must not lie past the end of V; a Count that reaches too far is cut off at the end.
int sum(const std::vector<int>& V, std::size_t From = 0, std::size_t Count = std::size_t(-1)) {
    std::size_t To = Count == std::size_t(-1) ? V.size() : std::min(V.size(), From + Count);
    return std::accumulate(V.begin() + static_cast<std::ptrdiff_t>(From),
                           V.begin() + static_cast<std::ptrdiff_t>(To), 0);
}

// The cells in rounds by span, each round in document order.
std::vector<const GridCell*> bySpan(const std::vector<GridCell>& Cells, int ColumnCount) {
    std::vector<const GridCell*> Order;
    // Cells that do not fit inside the grid are dropped here, so callers can index columns without
    // checks. The pointers refer into Cells, which must outlive the result.
    for (const auto& C : Cells)
        if (C.colSpan >= 1 && C.column >= 0 && C.column + C.colSpan <= ColumnCount)
            Order.push_back(&C);
    std::stable_sort(Order.begin(), Order.end(),
                     [](const GridCell* A, const GridCell* B) { return A->colSpan < B->colSpan; });
    return Order;
}

// Spreads a spanning cell's given width over the spanned entries (percents
// or pixel widths): entries without a size take an even share of what the
// sized ones leave; when all are sized but fall short they are scaled up.
// Returns the total the entries are read against (T), or 0 when the cell
// and its columns give no size at all.
int shareSpan(int* Entries, int Span, int Given) {
    int Sized = 0, Unsized = 0;
    for (int I = 0; I < Span; ++I) {
        if (Entries[I] >= 1)
            Sized += Entries[I];
        else
            ++Unsized;
    }
    if (Given <= 0 && Sized <= 0) return 0;
    // Entries {50, 0, 0} with 110 given become {50, 30, 30}. If the sized entries already exceed
    // the given width, the share is 0.
    int Share = Unsized == 0 ? 0 : std::max(0, (Given - Sized) / Unsized);
    int Total = std::max(Given, Sized);
    // Entries {20, 30} with 100 given become {40, 60}. Sized cannot be 0 here, as every entry is
    // at least 1.
    if (Unsized == 0 && Sized < Given)
        for (int I = 0; I < Span; ++I) Entries[I] = mulDiv(Entries[I], Given, Sized);
    for (int I = 0; I < Span; ++I)
        if (Entries[I] == 0) Entries[I] = Share;
    return Total;
}

} // namespace

int ColumnRanges::sumMin() const {
    return sum(minW);
}
int ColumnRanges::sumMax() const {
    return sum(maxW);
}

ColumnRanges columnMinMax(const std::vector<GridCell>& Cells, int ColumnCount) {
    ColumnRanges R;
    R.minW.assign(ColumnCount, 0);
    R.maxW.assign(ColumnCount, 0);
    R.percents.assign(ColumnCount, 0);
    for (const GridCell* C : bySpan(Cells, ColumnCount)) {
        const int J = C->column, S = C->colSpan;
        if (S == 1) {
            R.maxW[J] = std::max(R.maxW[J], C->maxWidth);
            R.minW[J] = std::max(R.minW[J], C->minWidth);
            R.percents[J] = std::max(R.percents[J], C->givenWidth);
            continue;
        }
        const int SumMax = sum(R.maxW, J, S), SumMin = sum(R.minW, J, S);
        // shareSpan also writes the filled-in percentages back, so wider spans see them later.
        // Percentages {20, 0} under a cell of 60% become {20, 40}, and its maximum of 300 splits
        // into 100 and 200.
        if (int Total = shareSpan(&R.percents[J], S, C->givenWidth); Total > 0) {
            for (int K = J; K < J + S; ++K) {
                R.maxW[K] = std::max(R.maxW[K], mulDiv(C->maxWidth, R.percents[K], Total));
                R.minW[K] = std::max(R.minW[K], mulDiv(C->minWidth, R.percents[K], Total));
            }
        } else if (SumMax != 0 && SumMin != 0) {
            // The columns grow in proportion to their present widths: {100, 50} under a cell of
            // 300 become {200, 100}. A cell that already fits changes nothing.
            for (int K = J; K < J + S; ++K) {
                R.maxW[K] = std::max(R.maxW[K], mulDiv(C->maxWidth, R.maxW[K], SumMax));
                R.minW[K] = std::max(R.minW[K], mulDiv(C->minWidth, R.minW[K], SumMin));
            }
        } else {
            // There are no proportions to go by, so the cell is split evenly and the remainder is
            // dropped.
            for (int K = J; K < J + S; ++K) {
                R.maxW[K] = C->maxWidth / S;
                R.minW[K] = C->minWidth / S;
            }
        }
    }
    return R;
}

std::vector<int> pixelWidthRule(const std::vector<GridCell>& Cells, int ColumnCount,
                                int Available) {
    std::vector<int> Widths(ColumnCount, 0);
    for (const GridCell* C : bySpan(Cells, ColumnCount)) {
        if (C->colSpan == 1)
            Widths[C->column] = std::max(Widths[C->column], C->givenWidth);
        else
            shareSpan(&Widths[C->column], C->colSpan, C->givenWidth);
    }
    int Open = static_cast<int>(std::count(Widths.begin(), Widths.end(), 0));
    if (Open > 0) {
        // With 500 available and widths {100, 0, 0}, each open column gets 200. The floor of 40
        // can make the total exceed Available.
        int Each = std::max(40, (Available - sum(Widths)) / Open);
        for (int& W : Widths)
            if (W == 0) W = Each;
    }
    return Widths;
}

std::vector<int> distributeWidths(ColumnRanges R, int NewWidth, bool HasWidth) {
    const std::size_t N = R.minW.size();
    int SumMin = R.sumMin(), SumMax = R.sumMax();
    // Columns never go below their minimum, so the result may be wider than NewWidth.
    if (SumMin >= NewWidth) return R.minW;

    const int TotalPct = sum(R.percents);
    if ((TotalPct > 0 && TotalPct <= 100) || HasWidth) {
        int SumNP = 0, Pw = 0;
        for (std::size_t I = 0; I < N; ++I) {
            // Finds the table width at which every column could have its maximum: a column of 100
            // at 25% asks for 400.
            if (R.percents[I] < 1)
                SumNP += R.maxW[I];
            else
                Pw = std::max(Pw, mulDiv(R.maxW[I], 100, R.percents[I]));
        }
        // The columns without a percentage must fit in what the percentages leave: 150 beside 25%
        // asks for 200. At 100% or more nothing is left for them, and 30000 sends any narrower
        // table to the shrinking below.
        int Np = TotalPct < 100 ? mulDiv(SumNP, 100, 100 - TotalPct) : (SumNP > 0 ? 30000 : 0);
        int Need = std::max(Pw, Np);
        if (Need <= NewWidth) {
            if (HasWidth) Need = NewWidth;
            // For a need of 400 with one column at 25%, that column gets 100 and the other 300 go
            // to columns with maxima of 100 and 50 as 200 and 100.
            const int Rest = mulDiv(Need, 100 - TotalPct, 100);
            std::vector<int> Widths(N);
            for (std::size_t I = 0; I < N; ++I)
                Widths[I] = R.percents[I] >= 1 ? mulDiv(Need, R.percents[I], 100)
                            : SumNP > 0        ? mulDiv(R.maxW[I], Rest, SumNP)
                                               : 0;
            return Widths;
        }
        // Too wide: shrink the percentages until the fixed parts fit, dropping
        // any column whose share falls below its minimum. Every pass lowers
        // each remaining percentage, so the loop ends.
        for (;;) {
            int PctSum = 0, MinNP = 0, Left = 0;
            for (std::size_t I = 0; I < N; ++I) {
                if (R.percents[I] < 1) continue;
                int W = mulDiv(NewWidth, R.percents[I], 100) - 1;
                if (W < R.minW[I])
                    R.percents[I] = 0;
                else
                    PctSum += W, ++Left;
            }
            for (std::size_t I = 0; I < N; ++I)
                if (R.percents[I] < 1) MinNP += R.minW[I];
            // With every percentage dropped, the untouched minima and maxima decide below.
            if (Left == 0) break;
            if (PctSum + MinNP <= NewWidth) {
                // Equal minimum and maximum pin the column, so the interpolation at the end cannot
                // move it.
                for (std::size_t I = 0; I < N; ++I)
                    if (R.percents[I] >= 1)
                        R.minW[I] = R.maxW[I] = mulDiv(NewWidth, R.percents[I], 100);
                SumMin = R.sumMin();
                SumMax = R.sumMax();
                break;
            }
            if (PctSum <= 0) break; // nothing left to scale by
            // Two columns of 50% in 400 pixels, beside a fixed minimum of 100, take 398 and drop
            // to 37% each. The next pass needs 294 + 100, which fits.
            for (std::size_t I = 0; I < N; ++I)
                if (R.percents[I] >= 1) R.percents[I] = R.percents[I] * (NewWidth - MinNP) / PctSum;
        }
    }
    // The second test also keeps the divisor below from being 0.
    if (SumMax <= NewWidth || SumMax == SumMin) return R.maxW;
    std::vector<int> Widths(N);
    // Each column gets the same fraction of its range. Minima {50, 100} and maxima {100, 300} in
    // 250 pixels give {70, 180}.
    for (std::size_t I = 0; I < N; ++I)
        Widths[I] = R.minW[I] + mulDiv(R.maxW[I] - R.minW[I], NewWidth - SumMin, SumMax - SumMin);
    return Widths;
}

int gridWidth(int Available, int GivenWidth, bool IsPercent, int CellSpacing) {
    int W = GivenWidth < 1 ? Available
            : IsPercent    ? mulDiv(Available, GivenWidth, 100)
                           : GivenWidth;
    // A table of 50% in 600 pixels with a spacing of 2 gets 298.
    return std::max(20, W - CellSpacing);
}

std::vector<int> rowHeights(const std::vector<RowCell>& Cells, int RowCount, int Overhead) {
    // A row in which no cell starts still keeps the overhead as its height.
    std::vector<int> Heights(RowCount, Overhead);
    std::vector<const RowCell*> Order;
    for (const auto& C : Cells)
        if (C.row >= 0 && C.row < RowCount && C.rowSpan >= 1) Order.push_back(&C);
    std::stable_sort(Order.begin(), Order.end(), [](const RowCell* A, const RowCell* B) {
        return A->rowSpan != B->rowSpan ? A->rowSpan < B->rowSpan : A->row < B->row;
    });
    // Rounds by span; within one, the tallest cell starting in a row decides.
    for (std::size_t I = 0; I < Order.size();) {
        const int Span = Order[I]->rowSpan, Row = Order[I]->row;
        int Tallest = 0;
        for (; I < Order.size() && Order[I]->rowSpan == Span && Order[I]->row == Row; ++I)
            Tallest = std::max(Tallest, Order[I]->contentHeight);
        const int H = Tallest + Overhead;
        if (Span == 1) {
            Heights[Row] = H;
            continue;
        }
        const int Last = std::min(RowCount, Row + Span);
        const int Have = sum(Heights, Row, Last - Row);
        // Adding 1 makes up for the rounded-down division: three rows of 20 under a cell needing
        // 70 grow by 4 each, to 72 in total.
        if (H > Have)
            for (int K = Row; K < Last; ++K) Heights[K] += (H - Have) / Span + 1;
    }
    return Heights;
}

int valignOffset(TVAlign VAlign, int CellHeight, int ContentHeight, int Overhead) {
    switch (VAlign) {
    case TVAlign::Middle:
        // CellHeight includes the overhead, so that is taken off first: a cell of 100 with content
        // of 40 and overhead of 10 gives 25 here and 50 for Bottom.
        return (CellHeight - ContentHeight - Overhead) / 2;
    case TVAlign::Bottom:
        return CellHeight - ContentHeight - Overhead;
    case TVAlign::Top:
        break;
    }
    return 0;
}

} // namespace layout
