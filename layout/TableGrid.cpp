/*
 * Computes column widths and row heights of a table from plain cell measurements. Cells are
 * visited by rising span, so that a spanning cell spreads its needs over columns or rows that
 * smaller cells have already sized. columnMinMax yields the ranges that distributeWidths fits to a
 * target width such as gridWidth gives, while pixelWidthRule sizes columns directly from given
 * widths. Nothing is kept between calls; each result is returned by value.
 */
#include "layout/TableGrid.h"

#include "platform/Geometry.h"

#include <numeric>

namespace layout {

using platform::mulDiv;

namespace {

// A count running past the end is cut off there, but from itself must not exceed the size of v.
int sum(const std::vector<int>& v, std::size_t from = 0, std::size_t count = std::size_t(-1)) {
    std::size_t to = count == std::size_t(-1) ? v.size() : std::min(v.size(), from + count);
    return std::accumulate(v.begin() + static_cast<std::ptrdiff_t>(from),
                           v.begin() + static_cast<std::ptrdiff_t>(to), 0);
}

// The cells in rounds by span, each round in document order.
std::vector<const GridCell*> bySpan(const std::vector<GridCell>& cells, int columnCount) {
    // Cells that start or reach outside the grid are left out here, which lets the callers index
    // their column vectors without further checks.
    std::vector<const GridCell*> order;
    for (const auto& c : cells)
        if (c.colSpan >= 1 && c.column >= 0 && c.column + c.colSpan <= columnCount)
            order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const GridCell* a, const GridCell* b) { return a->colSpan < b->colSpan; });
    return order;
}

// Spreads a spanning cell's given width over the spanned entries (percents
// or pixel widths): entries without a size take an even share of what the
// sized ones leave; when all are sized but fall short they are scaled up.
// Returns the total the entries are read against (T), or 0 when the cell
// and its columns give no size at all.
int shareSpan(int* entries, int span, int given) {
    // With entries {30, 0, 0} and 90 given, the share is (90 - 30) / 2 = 30, the entries become
    // {30, 30, 30} and the total is 90.
    int sized = 0, unsized = 0;
    for (int i = 0; i < span; ++i) {
        if (entries[i] >= 1)
            sized += entries[i];
        else
            ++unsized;
    }
    if (given <= 0 && sized <= 0) return 0;
    int share = unsized == 0 ? 0 : std::max(0, (given - sized) / unsized);
    // Sized entries may already exceed the given width. {60, 0} with 50 given has a share clamped
    // to 0 and a total of 60.
    int total = std::max(given, sized);
    // {20, 30} with 100 given becomes {40, 60}. The divisor cannot be zero, since every entry is
    // at least 1 here.
    if (unsized == 0 && sized < given)
        for (int i = 0; i < span; ++i) entries[i] = mulDiv(entries[i], given, sized);
    for (int i = 0; i < span; ++i)
        if (entries[i] == 0) entries[i] = share;
    return total;
}

} // namespace

int ColumnRanges::sumMin() const {
    return sum(minW);
}
int ColumnRanges::sumMax() const {
    return sum(maxW);
}

ColumnRanges columnMinMax(const std::vector<GridCell>& cells, int columnCount) {
    ColumnRanges r;
    r.minW.assign(columnCount, 0);
    r.maxW.assign(columnCount, 0);
    r.percents.assign(columnCount, 0);
    for (const GridCell* c : bySpan(cells, columnCount)) {
        const int j = c->column, s = c->colSpan;
        if (s == 1) {
            r.maxW[j] = std::max(r.maxW[j], c->maxWidth);
            r.minW[j] = std::max(r.minW[j], c->minWidth);
            r.percents[j] = std::max(r.percents[j], c->givenWidth);
            continue;
        }
        const int sumMax = sum(r.maxW, j, s), sumMin = sum(r.minW, j, s);
        // shareSpan writes into r.percents itself, so shares settled here also steer cells with
        // larger spans. With shares {25, 75} and a total of 100, a cell of maximum 200 raises its
        // columns to at least 50 and 150.
        if (int total = shareSpan(&r.percents[j], s, c->givenWidth); total > 0) {
            for (int k = j; k < j + s; ++k) {
                r.maxW[k] = std::max(r.maxW[k], mulDiv(c->maxWidth, r.percents[k], total));
                r.minW[k] = std::max(r.minW[k], mulDiv(c->minWidth, r.percents[k], total));
            }
        } else if (sumMax != 0 && sumMin != 0) {
            // Without any given width the cell is spread in proportion to the present widths:
            // maxima {40, 60} and a cell of 200 give {80, 120}. The sums were taken before the
            // loop, so updating one column does not skew the next.
            for (int k = j; k < j + s; ++k) {
                r.maxW[k] = std::max(r.maxW[k], mulDiv(c->maxWidth, r.maxW[k], sumMax));
                r.minW[k] = std::max(r.minW[k], mulDiv(c->minWidth, r.minW[k], sumMin));
            }
        } else {
            // A zero sum offers no proportions and cannot serve as a divisor, so the cell is
            // divided evenly.
            for (int k = j; k < j + s; ++k) {
                r.maxW[k] = c->maxWidth / s;
                r.minW[k] = c->minWidth / s;
            }
        }
    }
    return r;
}

std::vector<int> pixelWidthRule(const std::vector<GridCell>& cells, int columnCount,
                                int available) {
    // Zero marks a column that has no size yet, both for shareSpan and for the count of open
    // columns below.
    std::vector<int> widths(columnCount, 0);
    for (const GridCell* c : bySpan(cells, columnCount)) {
        if (c->colSpan == 1)
            widths[c->column] = std::max(widths[c->column], c->givenWidth);
        else
            shareSpan(&widths[c->column], c->colSpan, c->givenWidth);
    }
    int open = static_cast<int>(std::count(widths.begin(), widths.end(), 0));
    if (open > 0) {
        // For widths {100, 0, 0} and 300 available, each open column gets 100. With 150 available
        // the share of 25 is raised to 40, and the grid ends up wider than the space.
        int each = std::max(40, (available - sum(widths)) / open);
        for (int& w : widths)
            if (w == 0) w = each;
    }
    return widths;
}

std::vector<int> distributeWidths(ColumnRanges r, int newWidth, bool hasWidth) {
    const std::size_t n = r.minW.size();
    int sumMin = r.sumMin(), sumMax = r.sumMax();
    // Minimum widths are never squeezed: if they don't fit, the grid comes out wider than asked.
    if (sumMin >= newWidth) return r.minW;

    const int totalPct = sum(r.percents);
    if ((totalPct > 0 && totalPct <= 100) || hasWidth) {
        int sumNP = 0, pw = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // For a percentage column this finds the grid width at which its share equals its
            // maximum: 60 pixels at 20 percent need a grid of 300.
            if (r.percents[i] < 1)
                sumNP += r.maxW[i];
            else
                pw = std::max(pw, mulDiv(r.maxW[i], 100, r.percents[i]));
        }
        // The other columns must fit in what the percentages leave: 120 pixels beside 40 percent
        // need 120 * 100 / 60 = 200. If nothing is left for them, 30000 sends any narrower grid to
        // the shrinking loop.
        int np = totalPct < 100 ? mulDiv(sumNP, 100, 100 - totalPct) : (sumNP > 0 ? 30000 : 0);
        int need = std::max(pw, np);
        if (need <= newWidth) {
            // A table with a WIDTH fills its target; otherwise it grows no further than its
            // content needs.
            if (hasWidth) need = newWidth;
            const int rest = mulDiv(need, 100 - totalPct, 100);
            std::vector<int> widths(n);
            for (std::size_t i = 0; i < n; ++i)
                widths[i] = r.percents[i] >= 1 ? mulDiv(need, r.percents[i], 100)
                            : sumNP > 0        ? mulDiv(r.maxW[i], rest, sumNP)
                                               : 0;
            return widths;
        }
        // Too wide: shrink the percentages until the fixed parts fit, dropping
        // any column whose share falls below its minimum. Every pass lowers
        // each remaining percentage, so the loop ends.
        for (;;) {
            int pctSum = 0, minNP = 0, left = 0;
            // A column dropped here counts as a fixed one from now on, so the minimums are summed
            // in a separate loop once all drops of this pass are known.
            for (std::size_t i = 0; i < n; ++i) {
                if (r.percents[i] < 1) continue;
                int w = mulDiv(newWidth, r.percents[i], 100) - 1;
                if (w < r.minW[i])
                    r.percents[i] = 0;
                else
                    pctSum += w, ++left;
            }
            for (std::size_t i = 0; i < n; ++i)
                if (r.percents[i] < 1) minNP += r.minW[i];
            if (left == 0) break;
            if (pctSum + minNP <= newWidth) {
                // Setting minimum and maximum to the same value pins the column, because the
                // interpolation at the end then has no range to move it in. The sums must be taken
                // again to match.
                for (std::size_t i = 0; i < n; ++i)
                    if (r.percents[i] >= 1)
                        r.minW[i] = r.maxW[i] = mulDiv(newWidth, r.percents[i], 100);
                sumMin = r.sumMin();
                sumMax = r.sumMax();
                break;
            }
            if (pctSum <= 0) break; // nothing left to scale by
            // Two 50 percent columns in a grid of 400 beside a fixed minimum of 100 have a pctSum
            // of 398, and 50 * 300 / 398 lowers each to 37. The next pass counts 147 + 147 + 100 =
            // 394, which fits.
            for (std::size_t i = 0; i < n; ++i)
                if (r.percents[i] >= 1) r.percents[i] = r.percents[i] * (newWidth - minNP) / pctSum;
        }
    }
    // Equal sums leave nothing to interpolate and would make the divisor below zero.
    if (sumMax <= newWidth || sumMax == sumMin) return r.maxW;
    std::vector<int> widths(n);
    // Each column gets the same fraction of its own range. With sums 200 and 400 and a target of
    // 300, a column ranging from 50 to 150 becomes 100.
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = r.minW[i] + mulDiv(r.maxW[i] - r.minW[i], newWidth - sumMin, sumMax - sumMin);
    return widths;
}

int gridWidth(int available, int givenWidth, bool isPercent, int cellSpacing) {
    // A width below 1 means that none was given. Half of 600 available with a spacing of 2 gives
    // 298.
    int w = givenWidth < 1 ? available
            : isPercent    ? mulDiv(available, givenWidth, 100)
                           : givenWidth;
    return std::max(20, w - cellSpacing);
}

std::vector<int> rowHeights(const std::vector<RowCell>& cells, int rowCount, int overhead) {
    // A row in which no single-row cell starts keeps the bare overhead unless a spanning cell
    // stretches it.
    std::vector<int> heights(rowCount, overhead);
    std::vector<const RowCell*> order;
    for (const auto& c : cells)
        if (c.row >= 0 && c.row < rowCount && c.rowSpan >= 1) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const RowCell* a, const RowCell* b) {
        return a->rowSpan != b->rowSpan ? a->rowSpan < b->rowSpan : a->row < b->row;
    });
    // Rounds by span; within one, the tallest cell starting in a row decides.
    for (std::size_t i = 0; i < order.size();) {
        // Sorting has put cells of equal span and row side by side, so the inner loop consumes the
        // whole group and moves i past it.
        const int span = order[i]->rowSpan, row = order[i]->row;
        int tallest = 0;
        for (; i < order.size() && order[i]->rowSpan == span && order[i]->row == row; ++i)
            tallest = std::max(tallest, order[i]->contentHeight);
        const int h = tallest + overhead;
        if (span == 1) {
            heights[row] = h;
            continue;
        }
        const int last = std::min(rowCount, row + span);
        // If two rows hold 70 together and the spanning cell needs 100, each grows by 30 / 2 + 1 =
        // 16, which makes 102.
        const int have = sum(heights, row, last - row);
        if (h > have)
            for (int k = row; k < last; ++k) heights[k] += (h - have) / span + 1;
    }
    return heights;
}

int valignOffset(TVAlign vAlign, int cellHeight, int contentHeight, int overhead) {
    // For a cell height of 60, content of 20 and overhead of 6, Middle gives 17 and Bottom 34.
    switch (vAlign) {
    case TVAlign::Middle:
        return (cellHeight - contentHeight - overhead) / 2;
    case TVAlign::Bottom:
        return cellHeight - contentHeight - overhead;
    case TVAlign::Top:
        break;
    }
    return 0;
}

} // namespace layout
