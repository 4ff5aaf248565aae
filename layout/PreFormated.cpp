/*
 * Lays out and measures text with its blanks kept, reusing TSection with a width too large to wrap
 * at.
 */
#include "layout/PreFormated.h"

#include "layout/IndentManager.h"

#include <algorithm>

namespace layout {

// Goes round TSection::AppendText, which would drop leading and repeated blanks.
void TPreFormated::AppendText(std::string_view S) {
    if (S.empty() || Len > MaxSectionChars) return;
    AppendRaw(S);
}

std::int32_t TPreFormated::FormatBlock(platform::Canvas& Canvas, std::int32_t Y,
                                       IndentManager& Margins, int& MaxWidth,
                                       std::int32_t& NextPos) {
    const int Width = Margins.Width;
    Margins.Width = 32000; // a preformatted line is never broken
    std::int32_t H = TSection::FormatBlock(Canvas, Y, Margins, MaxWidth, NextPos);
    // Later sections share Margins, so its width is put back. MaxWidth is then measured anew, as
    // the base started it from the 32000.
    Margins.Width = Width;
    MaxWidth = Len == 0 ? 0 : MeasureRun(Canvas, 0, Len, false) + Indent;
    return H;
}

void TPreFormated::WidthRange(platform::Canvas& Canvas, int& Min, int& Max) {
    Min = Max = 0;
    if (Len == 0) return;
    MeasureFonts(Canvas);
    SizeImages(Canvas);
    Max = MeasureRun(Canvas, 0, Len, false) + Indent;
    // A long line makes a table cell at most this wide at its minimum.
    Min = std::min(Max, 500);
}

std::unique_ptr<TSectionBase> TPreFormated::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TPreFormated>(NewOwner, *this);
}

} // namespace layout
