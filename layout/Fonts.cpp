/*
 * Turns nominal font sizes into point sizes and tells which font run covers a text position. The
 * lookups rest on one binary search, which needs at least one run and runs in ascending Pos.
 */
#include "layout/Fonts.h"

#include "layout/DocumentState.h"

#include "platform/Geometry.h"

#include <algorithm>

namespace layout {

// Base size 10 and nominal size 18 give 10 * 18 / 12 = 15 points.
int PointSizeFor(int FontSize, int Nominal) {
    return platform::mulDiv(FontSize, Nominal, 12);
}

// Styles are only added: a bit missing from Styles leaves that style as it was.
void TMyFont::AddStyles(TFontStyles Styles) {
    bold = bold || (Styles & fsBold);
    italic = italic || (Styles & fsItalic);
    underline = underline || (Styles & fsUnderline);
    strikeOut = strikeOut || (Styles & fsStrikeOut);
}

void TMyFont::SetNominalSize(const TDocumentState& List, int Size) {
    NominalSize = Size;
    pointSize = PointSizeFor(List.FontSize, Size);
}

void TMyFont::RefreshFont(const TDocumentState& List, platform::Colour Color) {
    name = Fixed ? List.FixedFaceName : List.FontName;
    pointSize = PointSizeFor(List.FontSize, NominalSize);
    colour = Color | platform::PaletteRelative;
}

TFontObj::TFontObj(const TMyFont& F, int APos) : Pos(APos), RunFont(F) {}

void TFontObj::FontChanged(platform::Canvas& Canvas) {
    Canvas.setFont(RunFont);
    platform::TextMetrics M = Canvas.textMetrics();
    TextHeight = M.height;
    RunHeight = M.height + M.externalLeading;
    Descent = M.descent;
    Overhang = M.overhang;
    InkAscent = std::max(M.inkAscent, M.ascent);
    InkDescent = std::max(M.inkDescent, M.descent);
}

void TFontObj::RefreshFont(const TDocumentState& List) {
    RunFont.RefreshFont(List, RunLink ? List.HotSpotColor : List.FontColor);
}

TFontObj& TFontList::RunAtPos(int Pos, int& Index) {
    // Binary search: the runs ascend by Pos, and long paragraphs have many.
    int Lo = 0, Hi = Count() - 1;
    // Mid rounds up because Lo = Mid would otherwise loop forever with two runs left. With runs at
    // 0, 5, 5 and 9, Pos 6 tries index 2, then 3, and ends at 2, the later of the equal runs.
    while (Lo < Hi) {
        int Mid = (Lo + Hi + 1) / 2;
        if (Items[Mid]->Pos <= Pos)
            Lo = Mid;
        else
            Hi = Mid - 1;
    }
    Index = Lo;
    return *Items[Lo];
}

const TFontObj& TFontList::RunAtPos(int Pos) const {
    int Index;
    return const_cast<TFontList*>(this)->RunAtPos(Pos, Index);
}

const TMyFont& TFontList::FontAtPos(int Pos, int& OHang) const {
    const TFontObj& Run = RunAtPos(Pos);
    OHang = Run.Overhang;
    return Run.RunFont;
}

// With runs at 0 and 5, Pos 2 gives 3; in the last run the length reaches to Leng.
int TFontList::FontRunLength(int Pos, int Leng) const {
    int Index;
    const_cast<TFontList*>(this)->RunAtPos(Pos, Index);
    // Runs that start at the same Pos as an earlier one are skipped.
    for (int I = Index + 1; I < Count(); ++I)
        if (Items[I]->Pos > Pos) return Items[I]->Pos - Pos;
    return Leng - Pos;
}

} // namespace layout
