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
ColumnRanges columnMinMax(const std::vector<GridCell>& cells, int columnCount);

// Widths under the pixel-width rule for an available width; columns that no
// cell sizes share what is left, at least 40 pixels each.
std::vector<int> pixelWidthRule(const std::vector<GridCell>& cells, int columnCount, int available);

// Column widths for the grid width newWidth (the percentage rule and the
// min/max interpolation). hasWidth: the table has a WIDTH attribute.
std::vector<int> distributeWidths(ColumnRanges ranges, int newWidth, bool hasWidth);

// The grid's target width: the available width, a percentage of it or the
// given pixels, less the spacing, at least 20.
int gridWidth(int available, int givenWidth, bool isPercent, int cellSpacing);

// One real cell as the row-height rule sees it.
struct RowCell {
    int row = 0;
    int rowSpan = 1;
    int contentHeight = 0;
};

// Row heights: single-row cells first, then rows grown (evenly, rounded up)
// for each larger row span in turn.
std::vector<int> rowHeights(const std::vector<RowCell>& cells, int rowCount, int overhead);

// Offset of a cell's content in its height.
int valignOffset(TVAlign vAlign, int cellHeight, int contentHeight, int overhead);

// Grid normalisation. Rows is a sequence of pointer-like rows, each a
// sequence of pointer-like cells with ColSpan and RowSpan; makeFiller(rowSpan)
// makes a filler entry. After it every row has one entry per column it
// covers. Returns the column count; raises EProcessError when it exceeds
// MaxColumns. Cells that row-span fillers push past the column count widen
// the grid (and are checked against the limit again) rather than vanish.
template <class Rows, class MakeFiller> int normaliseGrid(Rows& rows, MakeFiller makeFiller) {
    int columns = 0;
    for (auto& rowPtr : rows) {
        auto& row = *rowPtr;
        int covered = 0;
        for (auto& cell : row)
            covered += cell->ColSpan > MaxColumns ? MaxColumns + 1 : cell->ColSpan;
        if (covered > MaxColumns) throw EProcessError(TooManyColumns);
        for (std::size_t i = row.size(); i-- > 0;) {
            int span = row[i]->ColSpan, rowSpan = row[i]->RowSpan;
            for (int f = 1; f < span; ++f)
                row.insert(row.begin() + static_cast<std::ptrdiff_t>(i) + 1, makeFiller(rowSpan));
        }
        columns = std::max(columns, static_cast<int>(row.size()));
    }
    const int rowCount = static_cast<int>(rows.size());
    for (int k = 0; k < columns; ++k) {
        for (int l = 0; l < rowCount; ++l) {
            auto& row = *rows[l];
            if (k >= static_cast<int>(row.size())) continue;
            auto& cell = row[k];
            cell->RowSpan = std::min(cell->RowSpan, rowCount - l);
            for (int m = l + 1; m < l + cell->RowSpan; ++m) {
                auto& below = *rows[m];
                while (static_cast<int>(below.size()) < k) below.push_back(makeFiller(0));
                below.insert(below.begin() + k, makeFiller(0));
                if (static_cast<int>(below.size()) > MaxColumns)
                    throw EProcessError(TooManyColumns);
                columns = std::max(columns, static_cast<int>(below.size()));
            }
        }
    }
    return columns;
}

} // namespace layout
