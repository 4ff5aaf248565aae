/*
 * Sizes the vertical gaps and rules between paragraphs, and draws the rules. Heights are given for
 * a base size of 12 and scaled to the owner's FontSize, so UpdateHeight must run again when the
 * font size or the owner changes. A rule also stores its margins during FormatBlock, and Draw
 * turns them into window positions. In copied text each of these sections adds at most one line
 * end.
 */
#include "layout/Spaces.h"

#include "layout/DocumentState.h"
#include "layout/IndentManager.h"
#include "layout/Limits.h"

#include "html/ClipBuffer.h"

#include "platform/Geometry.h"
#include "platform/TextCase.h"

namespace layout {

namespace {

int BaseSize(const TDocumentState* Doc) {
    // Without an owner the heights stay unscaled.
    return Doc ? Doc->FontSize : 12;
}

// Gaps and rules take one line end in a copy when they lie inside the
// selection.
void CopyLineEnd(const TSectionBase& S, html::ClipBuffer& Buffer, std::int32_t From,
                 std::int32_t To) {
    // Both ends are excluded: a gap at position 10 adds a line end for the selection 5 to 20, but
    // not for 10 to 20.
    if (S.FirstCursor > From && S.FirstCursor < To) Buffer.AppendText(u"\r\n");
}

} // namespace

void TParagraphSpace::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                       std::int32_t To) const {
    CopyLineEnd(*this, Buffer, From, To);
}

void TParagraphSpace::UpdateHeight() {
    // A base size of 12 gives 14 pixels, and 18 gives 21.
    BlockHeight = platform::mulDiv(14, BaseSize(OwnerDoc), 12);
}

std::unique_ptr<TSectionBase> TParagraphSpace::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TParagraphSpace>(NewOwner, *this);
}

std::unique_ptr<TSectionBase> THeadingSpace::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<THeadingSpace>(NewOwner, *this);
}

void THeadingSpace::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                     std::int32_t To) const {
    CopyLineEnd(*this, Buffer, From, To);
}

void THeadingSpace::UpdateHeight() {
    static constexpr int Gap[] = {8, 16, 12, 10, 8, 6, 4};
    // The level is checked before it is used as an index; one outside 0 to 6 gets the same gap as
    // level 0.
    int N = HeadingLevel >= 0 && HeadingLevel <= 6 ? Gap[HeadingLevel] : 8;
    BlockHeight = platform::mulDiv(N, BaseSize(OwnerDoc), 12);
}

THorzLine::THorzLine(const html::TAttributeList& Attributes) {
    // A size outside 1 to 20 is ignored and the default height stays.
    if (const html::TAttribute* A = Attributes.Find(html::sySize);
        A && A->Value >= 1 && A->Value <= 20)
        ContentHeight = A->Value;
    if (const html::TAttribute* A = Attributes.Find(html::syWidth); A && A->Value > 0) {
        if (A->Name.find('%') == std::string::npos) {
            RuleWidth = A->Bounded(1, MaxPixels);
        } else {
            IsPercent = true;
            // A percentage above 100 leaves RuleWidth at -1, so the rule is drawn at full width.
            if (A->Value <= 100) RuleWidth = A->Value;
        }
    }
    if (const html::TAttribute* A = Attributes.Find(html::syAlign)) {
        const std::string V = platform::asciiLower(A->Name);
        if (V == "left") Align = TJustify::Left;
        if (V == "right") Align = TJustify::Right;
    }
    NoShade = Attributes.Find(html::syNoShade) != nullptr;
}

// Left and Right are not taken over, because the copy gets its own when it is laid out.
THorzLine::THorzLine(TDocumentState* NewOwner, const THorzLine& Source)
    : TSectionBase(NewOwner, Source), ContentHeight(Source.ContentHeight),
      RuleWidth(Source.RuleWidth), IsPercent(Source.IsPercent), Align(Source.Align),
      NoShade(Source.NoShade) {}

std::unique_ptr<TSectionBase> THorzLine::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<THorzLine>(NewOwner, *this);
}

void THorzLine::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                 std::int32_t To) const {
    CopyLineEnd(*this, Buffer, From, To);
}

void THorzLine::UpdateHeight() {
    // Only the space around the rule scales, not its thickness: at size 12 a rule of 2 takes 20
    // pixels and a rule of 10 takes 28.
    BlockHeight = platform::mulDiv(20, BaseSize(OwnerDoc), 12) - 2 + ContentHeight;
}

std::int32_t THorzLine::FormatBlock(platform::Canvas& Canvas, std::int32_t Y,
                                    IndentManager& Margins, int& MaxWidth, std::int32_t& NextPos) {
    // The margins depend on Y, so they are read here and kept for Draw, which has no access to
    // Margins.
    Left = Margins.LeftMarginAt(Y);
    Right = Margins.RightMarginAt(Y);
    return TSectionBase::FormatBlock(Canvas, Y, Margins, MaxWidth, NextPos);
}

void THorzLine::Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int) const {
    if (!BandVisible(Paint)) return;
    // Centres the rule in its band: a rule of 2 in a band of 20 starts 9 rows down.
    const int T = static_cast<int>(LaidTop - Paint.Scroll() + (BlockHeight - ContentHeight) / 2);
    const int L = X + Left, R = X + Right;
    int X1, X2;
    if (RuleWidth < 0) {
        X1 = L + 10;
        X2 = R - 10;
    } else {
        int W = IsPercent ? platform::mulDiv(R - L, RuleWidth, 100) : RuleWidth;
        // With 400 pixels between the margins, a centred rule of 50% is 200 wide and starts 100
        // from the left one. A rule wider than the space sticks out equally on both sides when
        // centred.
        X1 = Align == TJustify::Left ? L : Align == TJustify::Right ? R - W : L + (R - L - W) / 2;
        X2 = X1 + W;
    }
    if (NoShade) {
        Canvas.fillRect({X1, T, X2, T + ContentHeight}, platform::clBtnShadow);
        return;
    }
    // The palette flag is masked off so that white is recognised with or without it. On plain
    // white the light edges turn grey to stay visible.
    const platform::Colour Back = Paint.Background & ~platform::PaletteRelative;
    const platform::Colour Light = Back == 0xFFFFFF && !Paint.BackImageShown
                                       ? platform::Colour(0xC0C0C0)
                                       : platform::clBtnHighlight;
    const int B = T + ContentHeight;
    Canvas.drawLine({X1, B}, {X1, T}, platform::clBtnShadow);
    Canvas.drawLine({X1, T}, {X2, T}, platform::clBtnShadow);
    Canvas.drawLine({X2, T}, {X2, B}, Light);
    Canvas.drawLine({X2, B}, {X1, B}, Light);
}

} // namespace layout
