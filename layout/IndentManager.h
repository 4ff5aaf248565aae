#pragma once

#include <cstdint>
#include <vector>

namespace layout {

class TImageObj;

// One pushed margin: on the left the margin's distance from the cell's left
// edge, on the right a (non-positive) offset from its right edge, between
// FromY and EndY inclusive. ID is the list level it stands for, 0 for floats
// and closed levels.
struct IndentRec {
    int X = 0;
    std::int32_t FromY = 0;
    std::int32_t EndY = 0;
    int ID = 0;
};

// The floating margins and list indents of one cell. Layout and drawing ask
// for margins at ever larger Y, so the records in force are tracked as Y
// advances: a query costs a heap step, not a walk over every record of the
// page (a long page holds thousands). A query above the last one starts the
// tracking again from the top.
class IndentManager {
public:
    int Width = 0;
    std::vector<IndentRec> L, R;
    int CurrentOwner = 0;
    int LeftEdge = 0;
    int RightEdge = 0;

    void Clear();
    // New edges for a pass; the records stay.
    void Reset(int Lf, int Rt);
    int LeftMarginAt(std::int32_t Y) const;
    int RightMarginAt(std::int32_t Y) const;
    void InsertImage(std::int32_t Y, TImageObj& Img);
    void SetListLevel(std::int32_t Y, int Level);
    std::int32_t FloatsBottom() const;
    void ClearY(std::int32_t& CL, std::int32_t& CR) const;
    // 1 + the lowest bottom of the left records that reach right of the
    // current level's indent (1 when none). Records ending above Y cannot
    // reach below a section laid out at Y and are not looked at.
    std::int32_t LevelFloatBottom(std::int32_t Y);

private:
    // Left and right records in force, tracked as Y grows.
    struct Tracker {
        std::size_t Next = 0;  // first record not yet taken in
        std::vector<int> Heap; // records taken in, widest margin on top
        std::int32_t LastY = 0;
        bool Started = false;
    };
    int MarginAt(const std::vector<IndentRec>& Recs, Tracker& T, bool Left, std::int32_t Y);
    void Add(std::vector<IndentRec>& Recs, bool Left, const IndentRec& Rec);

    Tracker LeftT, RightT;
    bool Ordered = true;         // records arrive with ascending FromY
    std::vector<int> OpenLevels; // left records of open list levels, outermost first
    std::vector<int> RecentLeft; // left ID 0 records that may still reach down
    std::int32_t RecentFrom = 0;
    bool HasLeftFloat = false, HasRightFloat = false;
    std::int32_t LeftFloatEnd = 0, RightFloatEnd = 0;
};

} // namespace layout
