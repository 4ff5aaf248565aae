#pragma once

// The arithmetic of table layout over plain values: grid normalisation with
// fillers, per-column width ranges, the pixel-width and percentage rules,
// row heights with row spans and vertical alignment. ThtmlTable feeds it the
// measured cells; nothing here knows about sections or canvases.

#include "layout/Alignment.h"
#include "layout/ProcessError.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace layout {

inline constexpr int MaxColumns = 30;
inline constexpr const char* TooManyColumns = "Table has too many Columns";

// One real cell as the width rules see it. Widths include the cell overhead
// (2 x padding + spacing).
struct GridCell {
    int column = 0;
    int colSpan = 1;
    int givenWidth = 0; // pixels, or percent when the table uses the percentage rule
    int minWidth = 0;
    int maxWidth = 0;
};

struct ColumnRanges {
    std::vector<int> minW, maxW, percents;
    int sumMin() const;
    int sumMax() const;
};

// Per-column minimum and maximum from the cells, visited in rounds by span.
ColumnRanges columnMinMax(const std::vector<GridCell>& Cells, int ColumnCount);

// Widths under the pixel-width rule for an available width; columns that no
// cell sizes share what is left, at least 40 pixels each.
std::vector<int> pixelWidthRule(const std::vector<GridCell>& Cells, int ColumnCount, int Available);

// Column widths for the grid width newWidth (the percentage rule and the
// min/max interpolation). hasWidth: the table has a WIDTH attribute.
std::vector<int> distributeWidths(ColumnRanges Ranges, int NewWidth, bool HasWidth);

// The grid's target width: the available width, a percentage of it or the
// given pixels, less the spacing, at least 20.
int gridWidth(int Available, int GivenWidth, bool IsPercent, int CellSpacing);

// One real cell as the row-height rule sees it.
struct RowCell {
    int row = 0;
    int rowSpan = 1;
    int contentHeight = 0;
};

// Row heights: single-row cells first, then rows grown (evenly, rounded up)
// for each larger row span in turn.
std::vector<int> rowHeights(const std::vector<RowCell>& Cells, int RowCount, int Overhead);

// Offset of a cell's content in its height.
int valignOffset(TVAlign VAlign, int CellHeight, int ContentHeight, int Overhead);

// Grid normalisation. Rows is a sequence of pointer-like rows, each a
// sequence of pointer-like cells with ColSpan and RowSpan; Make(RowSpan)
// makes a filler entry. After it every row has one entry per column it
// covers. Returns the column count; raises EProcessError when it exceeds
// MaxColumns. Cells that row-span fillers push past the column count widen
// the grid (and are checked against the limit again) rather than vanish.
template <class Rows, class MakeFiller> int normaliseGrid(Rows& Grid, MakeFiller Make) {
    int Columns = 0;
    for (auto& RowPtr : Grid) {
        auto& Line = *RowPtr;
        int Covered = 0;
        for (auto& Cell : Line)
            Covered += Cell->ColSpan > MaxColumns ? MaxColumns + 1 : Cell->ColSpan;
        if (Covered > MaxColumns) throw EProcessError(TooManyColumns);
        for (std::size_t I = Line.size(); I-- > 0;) {
            int Span = Line[I]->ColSpan, Down = Line[I]->RowSpan;
            for (int F = 1; F < Span; ++F)
                Line.insert(Line.begin() + static_cast<std::ptrdiff_t>(I) + 1, Make(Down));
        }
        Columns = std::max(Columns, static_cast<int>(Line.size()));
    }
    const int RowCount = static_cast<int>(Grid.size());
    for (int K = 0; K < Columns; ++K) {
        for (int L = 0; L < RowCount; ++L) {
            auto& Line = *Grid[L];
            if (K >= static_cast<int>(Line.size())) continue;
            auto& Cell = Line[K];
            Cell->RowSpan = std::min(Cell->RowSpan, RowCount - L);
            for (int M = L + 1; M < L + Cell->RowSpan; ++M) {
                auto& Below = *Grid[M];
                while (static_cast<int>(Below.size()) < K) Below.push_back(Make(0));
                Below.insert(Below.begin() + K, Make(0));
                if (static_cast<int>(Below.size()) > MaxColumns)
                    throw EProcessError(TooManyColumns);
                Columns = std::max(Columns, static_cast<int>(Below.size()));
            }
        }
    }
    return Columns;
}

} // namespace layout
