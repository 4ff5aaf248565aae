/*
 * Stacks sections from top to bottom and passes layout, painting, hit testing, searching and
 * copying on to them. Reflow comes first: it gives the sections their places and character
 * positions, which the later queries rely on. Queries by point walk down the section heights,
 * turning a Y in the cell into one in the section; queries by character position ask the sections
 * in order.
 */
#include "layout/Cell.h"

#include "layout/DocumentState.h"
#include "layout/Limits.h"
#include "layout/PreFormated.h"
#include "layout/ProcessError.h"
#include "layout/Section.h"

#include <algorithm>

namespace layout {

TCell::TCell(TDocumentState* Owner) : OwnerDoc(Owner) {}

// Only the sections are copied. Position, length, ink rows and margins keep their defaults until
// Reflow runs on the copy.
TCell::TCell(TDocumentState* NewOwner, const TCell& Source) : OwnerDoc(NewOwner) {
    Sections.reserve(Source.Sections.size());
    for (const auto& S : Source.Sections) Sections.push_back(S->Duplicate(NewOwner));
}

TCell::~TCell() = default;

void TCell::Add(std::unique_ptr<TSectionBase> Section) {
    if (!Section) return;
    // An empty preformatted line still takes one line.
    if (auto* Pre = dynamic_cast<TPreFormated*>(Section.get()); Pre && Pre->Chars.empty())
        Pre->AppendText(" ");
    Sections.push_back(std::move(Section));
    // Section is null after the move, so the stored pointer is used.
    Sections.back()->SetParent(OwnerDoc);
}

std::int32_t TCell::Reflow(platform::Canvas& Canvas, std::int32_t Y, int Width, int& ScrollWidth,
                           std::int32_t& NextPos) {
    Margins.Clear();
    Margins.Reset(0, Width);
    Margins.Width = Width;
    FromY = Y;
    FirstCursor = NextPos;
    std::int32_t H = 0;
    ScrollWidth = 0;
    InkTop = InkBottom = 0;
    for (std::size_t I = 0; I < Sections.size();) {
        try {
            int W = 0;
            TSectionBase& S = *Sections[I];
            // H is the height used so far, counted from Y, while FormatBlock takes a document
            // position. If it throws, H keeps its value and the next section starts in the same
            // place.
            H = Below(Y + H, S.FormatBlock(Canvas, Y + H, Margins, W, NextPos)) - Y;
            ScrollWidth = std::max(ScrollWidth, W);
            // LaidTop is a document position, made relative to the cell here. With FromY 100, a
            // section laid at 100 with InkTop -3 gives -3; one laid at 140 gives 37 and leaves the
            // 0 standing.
            InkTop = std::min(InkTop, S.LaidTop - FromY + S.InkTop);
            InkBottom = std::max(InkBottom, S.LaidTop - FromY + S.InkBottom);
            ++I;
        } catch (const EProcessError& E) {
            // The section can never be laid out: say so once and drop it.
            if (OwnerDoc && OwnerDoc->Host) OwnerDoc->Host->ShowError(E.what());
            Sections.erase(Sections.begin() + static_cast<std::ptrdiff_t>(I));
        }
    }
    Len = NextPos - FirstCursor;
    // Floats may reach below the last section: with sections 50 high and floats ending 80 below
    // FromY, the cell is 80 high.
    const std::int32_t Height = std::max(H, Margins.FloatsBottom() - FromY);
    InkBottom = std::max(InkBottom, Height);
    return Height;
}

// Sections stand one above another, so the widest decides: ranges 40 to 200 and 90 to 120 give 90
// to 200.
void TCell::WidthRange(platform::Canvas& Canvas, int& Min, int& Max) {
    Min = Max = 0;
    for (auto& S : Sections) {
        int SMin = 0, SMax = 0;
        S->WidthRange(Canvas, SMin, SMax);
        Min = std::max(Min, SMin);
        Max = std::max(Max, SMax);
    }
}

void TCell::Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const {
    for (const auto& S : Sections) S->Draw(Canvas, Paint, X, VisibleWidth);
}

bool TCell::LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) {
    std::int32_t T = 0;
    for (auto& S : Sections) {
        // PaintHeight may exceed BlockHeight, so sections can overlap. With a BlockHeight of 20
        // and a PaintHeight of 50, Y 30 asks this section first and, if it has no link there, the
        // next one at 10.
        if (T <= Y && Y < T + S->PaintHeight && S->LinkAt(Canvas, X, Y - T, RunLink)) return true;
        T += S->BlockHeight;
        if (T > Y) break; // every later section starts below Y
    }
    return false;
}

std::int32_t TCell::PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                               std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest) {
    if (Nearest && Y < 0) return FirstCursor;
    std::int32_t T = 0;
    for (auto& S : Sections) {
        if (T <= Y && Y < T + S->BlockHeight) {
            std::int32_t Result = S->PositionAt(Canvas, X, Y - T, XR, YR, CaretHt, SCell, Nearest);
            YR += T;
            // A cell nested in the section may have set SCell already, and the innermost one wins;
            // callers must therefore pass it in as null.
            if (Result >= 0 && !SCell) SCell = this;
            return Result;
        }
        T += S->BlockHeight;
    }
    return Nearest ? FirstCursor + Len : -1;
}

std::int32_t TCell::SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) {
    for (auto& S : Sections)
        if (std::int32_t P = S->SearchFrom(From, ToFind, MatchCase); P >= 0) return P;
    return -1;
}

bool TCell::PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                            std::int32_t& Y) {
    for (auto& S : Sections)
        if (S->PositionToPoint(Canvas, Cursor, X, Y)) return true;
    return false;
}

void TCell::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From, std::int32_t To) const {
    for (const auto& S : Sections) {
        // To is exclusive, and stopping here relies on the ascending positions Reflow hands out.
        // For 10 to 20, a section covering 0 to 9 is passed over and one starting at 20 ends the
        // loop.
        if (S->FirstCursor >= To) break;
        if (S->FirstCursor + S->Len > From) S->CopySelectedText(Buffer, From, To);
    }
}

void TCell::RefreshFonts() {
    for (auto& S : Sections) S->RefreshFonts();
}

} // namespace layout
