/*
 * Tracks how floating images and list levels narrow the text area, as records holding an offset
 * from an edge and an inclusive Y range. Margin queries pick the innermost record covering a Y and
 * add the edge. They are cheapest when Y moves downwards, since each side's tracker then resumes
 * where it stopped. Clear drops the records and Reset sets the edges and list level, so neither
 * replaces the other.
 */
#include "layout/IndentManager.h"

#include "layout/ImageObj.h"

#include <algorithm>

namespace layout {

namespace {
constexpr std::int32_t OpenLevelEnd = 9999999;
}

void IndentManager::Clear() {
    L.clear();
    R.clear();
    OpenLevels.clear();
    RecentLeft.clear();
    RecentFrom = 0;
    Ordered = true;
    HasLeftFloat = HasRightFloat = false;
    LeftFloatEnd = RightFloatEnd = 0;
    // Trackers hold indices into L and R, so they cannot outlive the records.
    LeftT = RightT = Tracker{};
}

void IndentManager::Reset(int Lf, int Rt) {
    LeftEdge = Lf;
    RightEdge = Rt;
    CurrentOwner = 0;
    LeftT = RightT = Tracker{};
}

int IndentManager::MarginAt(const std::vector<IndentRec>& Recs, Tracker& T, bool Left,
                            std::int32_t Y) {
    auto Better = [&](int A, int B) { // heap order: the winning margin on top
        return Left ? Recs[A].X < Recs[B].X : Recs[A].X > Recs[B].X;
    };
    // Without ascending FromY the early stop below would miss records, so each one is examined.
    if (!Ordered) {
        int Best = 0;
        for (const IndentRec& Rec : Recs)
            if (Rec.FromY <= Y && Y <= Rec.EndY)
                Best = Left ? std::max(Best, Rec.X) : std::min(Best, Rec.X);
        return Best;
    }
    // A query above the last one starts over, because records already dropped from the heap may
    // cover it.
    if (!T.Started || Y < T.LastY) T = Tracker{0, {}, Y, true};
    T.LastY = Y;
    while (T.Next < Recs.size() && Recs[T.Next].FromY <= Y) {
        T.Heap.push_back(static_cast<int>(T.Next++));
        std::push_heap(T.Heap.begin(), T.Heap.end(), Better);
    }
    // A record that ended above Y ended above every later query too.
    while (!T.Heap.empty() && Recs[T.Heap.front()].EndY < Y) {
        std::pop_heap(T.Heap.begin(), T.Heap.end(), Better);
        T.Heap.pop_back();
    }
    if (T.Heap.empty()) return 0;
    int X = Recs[T.Heap.front()].X;
    return Left ? std::max(0, X) : std::min(0, X);
}

int IndentManager::LeftMarginAt(std::int32_t Y) const {
    auto* Self = const_cast<IndentManager*>(this);
    return LeftEdge + Self->MarginAt(L, Self->LeftT, true, Y);
}

int IndentManager::RightMarginAt(std::int32_t Y) const {
    auto* Self = const_cast<IndentManager*>(this);
    return RightEdge + Self->MarginAt(R, Self->RightT, false, Y);
}

void IndentManager::Add(std::vector<IndentRec>& Recs, bool Left, const IndentRec& Rec) {
    if (!Recs.empty() && Rec.FromY < Recs.back().FromY) Ordered = false;
    Recs.push_back(Rec);
    // A nonzero ID marks an open list level, which does not count as a float until SetListLevel
    // closes it.
    if (Rec.ID != 0) return;
    if (Left) {
        RecentLeft.push_back(static_cast<int>(Recs.size()) - 1);
        LeftFloatEnd = HasLeftFloat ? std::max(LeftFloatEnd, Rec.EndY) : Rec.EndY;
        HasLeftFloat = true;
    } else {
        RightFloatEnd = HasRightFloat ? std::max(RightFloatEnd, Rec.EndY) : Rec.EndY;
        HasRightFloat = true;
    }
}

void IndentManager::InsertImage(std::int32_t Y, TImageObj& Img) {
    const int W = Img.ImageWidth, H = Img.ImageHeight;
    if (Img.Placement == plLeft) {
        Img.Indent = LeftMarginAt(Y) - LeftEdge;
        Add(L, true, IndentRec{Img.Indent + W + 5, Y, Y + H, 0});
    } else if (Img.Placement == plRight) {
        // Right offsets are negative: with edge 500, no other float and width 100, X is -105, the
        // margin 395 and Indent 400.
        int X = RightMarginAt(Y) - RightEdge - (W + 5);
        Img.Indent = X + RightEdge + 5;
        Add(R, false, IndentRec{X, Y, Y + H, 0});
    }
}

void IndentManager::SetListLevel(std::int32_t Y, int Level) {
    if (Level > CurrentOwner) {
        for (int I = CurrentOwner + 1; I <= Level; ++I) {
            // Each level builds on the one just added: from 0 to 2 without floats gives offsets 35
            // and 70.
            Add(L, true, IndentRec{LeftMarginAt(Y) - LeftEdge + 35, Y, OpenLevelEnd, I});
            OpenLevels.push_back(static_cast<int>(L.size()) - 1);
        }
    } else if (Level < CurrentOwner) {
        while (!OpenLevels.empty() && L[OpenLevels.back()].ID > Level) {
            int I = OpenLevels.back();
            OpenLevels.pop_back();
            // A closed level ends just above Y and from here on counts as a left float.
            L[I].ID = 0;
            L[I].EndY = Y - 1;
            RecentLeft.push_back(I);
            LeftFloatEnd = HasLeftFloat ? std::max(LeftFloatEnd, L[I].EndY) : L[I].EndY;
            HasLeftFloat = true;
        }
    }
    CurrentOwner = Level;
}

std::int32_t IndentManager::FloatsBottom() const {
    std::int32_t B = 0;
    if (HasLeftFloat) B = std::max(B, LeftFloatEnd);
    if (HasRightFloat) B = std::max(B, RightFloatEnd);
    return B;
}

void IndentManager::ClearY(std::int32_t& CL, std::int32_t& CR) const {
    // EndY is inclusive, so the first free line is one further down.
    CL = HasLeftFloat ? LeftFloatEnd + 1 : 0;
    CR = HasRightFloat ? RightFloatEnd + 1 : 0;
}

std::int32_t IndentManager::LevelFloatBottom(std::int32_t Y) {
    int RefX = OpenLevels.empty() ? 0 : L[OpenLevels.back()].X;
    // Pruning is permanent, so a query above an earlier one must not discard anything.
    const bool Prune = Y >= RecentFrom;
    if (Prune) RecentFrom = Y;
    std::int32_t Bottom = 1;
    std::size_t Kept = 0;
    for (int I : RecentLeft) {
        const IndentRec& Rec = L[I];
        if (Prune && Rec.EndY < Y) continue;
        // Only records reaching past the innermost open level matter: with RefX 35, one at 140
        // ending at 200 gives 201.
        if (Rec.X > RefX) Bottom = std::max(Bottom, Rec.EndY + 1);
        RecentLeft[Kept++] = I;
    }
    RecentLeft.resize(Kept);
    return Bottom;
}

} // namespace layout
