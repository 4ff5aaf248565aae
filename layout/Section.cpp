/*
 * Builds one paragraph, breaks it into lines, draws it and answers hit tests, searches and
 * copying. The text is UTF-16 in Chars, where a picture or control takes one marker character;
 * Fonts, Images and FormControls are side lists keyed by index into it and kept in ascending
 * order, because look-ups search them by halves. The append and insert methods fill these, then
 * FormatBlock measures, cuts the text into Lines and places the pictures. Drawing and hit tests
 * rely on the Lines, LaidTop and FirstCursor it leaves, so it must run again after the content
 * changes.
 */
#include "layout/Section.h"

#include "layout/DocumentState.h"
#include "layout/FormControlBase.h"
#include "layout/FormControls.h"
#include "layout/IndentManager.h"
#include "layout/Limits.h"

#include "html/ClientMaps.h"
#include "html/ClipBuffer.h"
#include "platform/TextCase.h"

#include "platform/Bidi.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>

namespace layout {

namespace {

// The distance ImageDistance and ControlDistance give when no object follows. Callers take the
// smallest of several limits, so a longer stretch of text is simply handled in more than one
// piece.
constexpr int NoObject = 9999;
// Tokens are short (the scanner cuts them); a hostile one is cut too, so a
// section never holds much more than MaxSectionChars.
constexpr int MaxTokenChars = 1024;

// Selects a run's font into the canvas only when it changes.
class FontSelector {
public:
    explicit FontSelector(platform::Canvas& C) : Canvas(C) {}
    void Use(const TFontObj& Run) {
        // Runs are compared by address, so a font set on the canvas by other code goes unnoticed
        // until Forget is called.
        if (&Run == Last) return;
        Canvas.setFont(Run.RunFont);
        Last = &Run;
    }
    // Images and printed controls select fonts of their own.
    void Forget() { Last = nullptr; }

private:
    platform::Canvas& Canvas;
    const TFontObj* Last = nullptr;
};

} // namespace

// The run added here at position 0 means that Fonts.Last and RunAtPos have a run to return even in
// an empty paragraph. Each level indents by 35, so level 2 starts at 70.
TSection::TSection(TDocumentState& Doc, int ALevel, const TMyFont& AFont, std::string_view Href,
                   TJustify AJustify)
    : TSectionBase(&Doc), Level(ALevel), Indent(ALevel * 35), Justify(AJustify) {
    auto Run = std::make_unique<TFontObj>(AFont, 0);
    if (!Href.empty()) Run->RunLink = std::string(Href);
    Fonts.Add(std::move(Run));
    SectionFont = AFont;
}

// Runs and pictures are copied one by one, so the two paragraphs share none. FormControls is not
// copied although the marks stay in Chars; CopyControlsForPrinting fills it for a printing copy.
TSection::TSection(TDocumentState* NewOwner, const TSection& Source)
    : TSectionBase(NewOwner, Source), Chars(Source.Chars), Level(Source.Level),
      Indent(Source.Indent), ItemNumber(Source.ItemNumber), SectionFont(Source.SectionFont),
      ListKind(Source.ListKind), ListStyle(Source.ListStyle), Plain(Source.Plain),
      RightToLeft(Source.RightToLeft), Justify(Source.Justify), ClearType(Source.ClearType),
      LeadingFloats(Source.LeadingFloats) {
    Len = Source.Len;
    for (const auto& Run : Source.Fonts.Items) Fonts.Add(std::make_unique<TFontObj>(*Run));
    for (const auto& Img : Source.Images.Items) Images.Add(std::make_unique<TImageObj>(*Img));
}

TSection::~TSection() = default;

std::unique_ptr<TSectionBase> TSection::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TSection>(NewOwner, *this);
}

// The one place where Chars grows. Len must follow its size, and LeadingFloats counts the floating
// pictures that open the paragraph.
void TSection::AppendRaw(std::string_view S) {
    if (S.size() > static_cast<std::size_t>(MaxTokenChars))
        S = platform::utf8Prefix(S, MaxTokenChars);
    const int Old = Len;
    platform::appendUtf16(Chars, S);
    Len = static_cast<int>(Chars.size());
    // The count goes on only if all the text before was leading floats; once a word has come it
    // stays fixed. It looks the picture up, so the picture must already be in Images when its mark
    // arrives.
    if (LeadingFloats == Old)
        while (LeadingFloats < Len && Chars[LeadingFloats] == ImageMark) {
            const TImageObj* Img = Images.ImageAt(LeadingFloats);
            if (!Img || !Img->Floats()) break;
            ++LeadingFloats;
        }
}

void TSection::AppendText(std::string_view S) {
    if (S.empty() || Len > MaxSectionChars) return;
    // Runs of blanks are joined across calls: "a " followed by " b" gives "a b", and a paragraph
    // does not start with a blank. One blank is taken off per check, so blanks doubled inside S
    // stay.
    if ((Len == 0 || Chars.back() == ' ') && S.front() == ' ') S.remove_prefix(1);
    // Text after leading floats starts without a blank.
    if (Len > 0 && LeadingFloats == Len && !S.empty() && S.front() == ' ') S.remove_prefix(1);
    // S may have been a lone blank and be empty by now.
    if (!S.empty()) AppendRaw(S);
}

void TSection::SwitchFont(TDocumentState& List, const TMyFont& NewFont, TSubSup Shift) {
    TFontObj* Run = &Fonts.Last();
    // A run that has no characters yet is changed in place, so two runs do not start at the same
    // position. Its link is left as it was.
    if (Run->Pos == Len) {
        Run->RunFont.Assign(NewFont);
    } else {
        auto New = std::make_unique<TFontObj>(NewFont, Len);
        New->RunLink = Run->RunLink; // text after a font change stays in the link
        Fonts.Add(std::move(New));
        Run = &Fonts.Last();
    }
    Run->ScriptShift = Shift;
    // Raised and lowered text is set at three quarters of the size: a nominal 12 becomes 9. This
    // follows the Assign or the new run, which set the full size.
    if (Shift != TSubSup::None)
        Run->RunFont.SetNominalSize(List, platform::mulDiv(Run->RunFont.NominalSize, 3, 4));
}

void TSection::SetLink(html::THtmlSymbol Sym, TDocumentState& List, const TMyFont& NewFont,
                       const std::string& Target, TSubSup Shift) {
    // Switching first makes sure that the last run starts at Len, so the link changed below does
    // not reach back over text already added.
    SwitchFont(List, NewFont, Shift);
    TFontObj& Run = Fonts.Last();
    // Any symbol but syHref leaves the run without a link, which is how a link ends.
    Run.RunLink.reset();
    if (Sym == html::syHref) Run.RunLink = Target;
}

void TSection::InsertImage(const html::TAttributeList& Attributes) {
    if (Len > MaxSectionChars) return; // the marker would be dropped
    // The picture is recorded at Len before its mark is appended, so its position is the mark's
    // index and AppendRaw can find it when counting leading floats.
    Images.Add(std::make_unique<TImageObj>(Len, Attributes));
    AppendRaw("\x04");
}

// Appending at the end keeps the positions ascending. The paragraph only borrows the control; its
// form must outlive it.
void TSection::AddControl(TFormControlBase& Control) {
    if (Len > MaxSectionChars) return;
    Control.Pos = Len;
    FormControls.push_back(&Control);
    AppendRaw("\x02");
}

TFormControlBase* TSection::InsertControl(html::THtmlSymbol Which, TDocumentState& NewOwner,
                                          ThtmlForm*& OpenForm,
                                          const html::TAttributeList& Attributes) {
    TFormControlObj& Made =
        CreateFormControl(Which, NewOwner, OpenForm, static_cast<int>(Len), Attributes);
    // A hidden control gets no mark and takes no room, but the caller still receives it.
    if (!Made.IsHidden()) AddControl(Made);
    return &Made;
}

TJustify TSection::MarkBreak() {
    // An empty paragraph would get no line at all from FormatBlock; one blank gives it a line of
    // the font's height.
    if (Len == 0) {
        // The placeholder keeps the blank from being dropped as a leading one.
        AppendText("X");
        Chars[0] = u' ';
    }
    return Justify;
}

void TSection::ApplyClear(const html::TAttributeList& Attributes) {
    const html::TAttribute* A = Attributes.Find(html::syClear);
    if (!A) return;
    const std::string V = platform::asciiLower(A->Name.substr(0, 15));
    // 1 clears left floats, 2 right ones and 3 both. Any other word, or none, counts as both.
    ClearType = V == "left" ? 1 : V == "right" ? 2 : 3;
}

bool TSection::IsWide(int I) const {
    // Nothing below the first wide block needs the look-up.
    return Chars[static_cast<std::size_t>(I)] >= 0x1100 &&
           platform::isEastAsianWide(platform::codePointAt(Chars, static_cast<std::size_t>(I)));
}

bool TSection::WideBoundarySlow(int I) const {
    const std::size_t J = static_cast<std::size_t>(I);
    if (platform::isLowSurrogate(Chars[J]) && platform::isHighSurrogate(Chars[J - 1])) return false;
    return IsWide(I - 1) || IsWide(I);
}

// Zero means a picture stands at Pos itself; otherwise it is the number of characters before the
// next one.
int TSection::ImageDistance(int Pos) const {
    auto It = std::lower_bound(Images.Items.begin(), Images.Items.end(), Pos,
                               [](const auto& Img, int P) { return Img->Pos < P; });
    return It == Images.Items.end() ? NoObject : (*It)->Pos - Pos;
}

int TSection::ControlDistance(int Pos) const {
    auto It = std::lower_bound(FormControls.begin(), FormControls.end(), Pos,
                               [](const TFormControlBase* C, int P) { return C->Pos < P; });
    return It == FormControls.end() ? NoObject : (*It)->Pos - Pos;
}

// Gives null when the mark at Pos has no control, and the callers then treat the mark as ordinary
// text.
TFormControlBase* TSection::ControlAt(int Pos) const {
    auto It = std::lower_bound(FormControls.begin(), FormControls.end(), Pos,
                               [](const TFormControlBase* C, int P) { return C->Pos < P; });
    return It != FormControls.end() && (*It)->Pos == Pos ? *It : nullptr;
}

int TSection::TextExtent(platform::Canvas& Canvas, int P, int N) {
    return Canvas.textExtent(std::u16string_view(Chars).substr(P, N)).cx;
}

// The width of N characters from P as if on one line, objects included. P must not exceed Len; N
// is cut to what remains.
int TSection::MeasureRun(platform::Canvas& Canvas, int P, int N, bool TrimSpaces) {
    N = std::clamp(N, 0, Len - P);
    if (TrimSpaces)
        while (N > 1 && Chars[P + N - 1] == ' ') --N;
    FontSelector Sel(Canvas);
    int W = 0;
    const int End = P + N;
    while (P < End) {
        // A picture in the line adds its width, and a floating one adds nothing, since it stands
        // beside the text. Either way one character is passed.
        if (Chars[P] == ImageMark) {
            if (const TImageObj* Img = Images.ImageAt(P); Img && !Img->Floats())
                W += Img->ImageWidth;
            if (Images.ImageAt(P)) {
                ++P;
                continue;
            }
        }
        if (Chars[P] == ControlMark) {
            if (const TFormControlBase* C = ControlAt(P)) {
                W += C->WinWidth();
                ++P;
                continue;
            }
        }
        const TFontObj& Run = Fonts.RunAtPos(P);
        int Piece =
            std::min({Fonts.FontRunLength(P, Len), ImageDistance(P), ControlDistance(P), End - P});
        // At least one character is taken, or the loop would not move on.
        Piece = std::max(Piece, 1);
        Sel.Use(Run);
        // The overhang is taken off once per piece. Line placing and drawing do the same, so their
        // positions agree with this width.
        W += TextExtent(Canvas, P, Piece) - Run.Overhang;
        P += Piece;
    }
    return W;
}

void TSection::MeasureFonts(platform::Canvas& Canvas) {
    for (auto& Run : Fonts.Items) Run->FontChanged(Canvas);
}

void TSection::SizeImages(platform::Canvas& Canvas) {
    for (auto& Img : Images.Items) Img->FormatBlock(*OwnerDoc, Fonts.RunAtPos(Img->Pos), Canvas);
}

// The distance down to where the cleared floats end, zero if they already have. At Y 100 with left
// floats ending at 140 and right ones at 120, left gives 40, right 20 and both 40.
int TSection::ClearGap(const IndentManager& Margins, std::int32_t Y) const {
    if (ClearType == 0) return 0;
    std::int32_t CL, CR;
    Margins.ClearY(CL, CR);
    switch (ClearType) {
    case 1:
        return std::max<std::int32_t>(0, CL - Y);
    case 2:
        return std::max<std::int32_t>(0, CR - Y);
    default:
        return std::max<std::int32_t>({0, CL - Y, CR - Y});
    }
}

// Counts how many characters from P fit into Width, at most Max. Layout passes Margins and
// Deferred, and floats are then placed or put off on the way; hit tests pass null for both, and
// floats take no width. The result may be 0, which FormatBlock raises to 1.
int TSection::CountFitting(platform::Canvas& Canvas, int Width, int P, int Max, std::int32_t Y,
                           IndentManager* Margins, int& ImgHt, std::vector<TImageObj*>* Deferred) {
    FontSelector Sel(Canvas);
    int XX = 0, Cnt = 0;
    bool AtStart = true;
    ImgHt = 0;
    while (Cnt < Max) {
        const TFontObj& Run = Fonts.RunAtPos(P);
        const int O = Run.Overhang;
        const int F = Fonts.FontRunLength(P, Len);
        const int I = ImageDistance(P);
        const int C = ControlDistance(P);
        int Step;
        if (I == 0) {
            TImageObj& Img = *Images.ImageAt(P);
            if (Img.Floats() && !Margins) {
                // Hit tests: floats stand beside the text, not in it.
            } else if (!Img.Floats()) {
                XX += Img.ImageWidth;
                AtStart = false;
            } else if (AtStart) {
                // A float that does not fit after others waits for the next
                // line rather than being placed twice.
                if (Cnt > 0 && XX + Img.ImageWidth + 5 > Width) break;
                // A float met before any text is placed beside this line at once and takes its
                // width and 5 pixels from it.
                if (Margins) Margins->InsertImage(Y, Img);
                XX += Img.ImageWidth + 5;
                ImgHt = std::max(ImgHt, Img.ImageHeight);
            } else if (Deferred) {
                // After text the float waits for FormatLine to place it under the line, so it
                // takes nothing from the width here.
                Deferred->push_back(&Img);
            }
            // The object is not counted when it goes past the edge: 60 pixels of text and a 50
            // pixel picture in a width of 100 stop before the picture.
            if (XX > Width) break;
            Step = 1;
        } else if (C == 0) {
            XX += ControlAt(P)->WinWidth();
            AtStart = false;
            if (XX > Width) break;
            Step = 1;
        } else {
            const int T = std::min({F, I, C, Len - P});
            Sel.Use(Run);
            const int Room = Width - XX;
            // The overhang is added to the room because the advance below takes it off again.
            Step = static_cast<int>(
                Canvas.fittingCount(std::u16string_view(Chars).substr(P, T), Room + O));
            if (Cnt + Step >= Max) return Max;
            Cnt += Step;
            // Fewer characters than the piece holds means the edge lies inside it, so nothing
            // after it can fit.
            if (Step < T) break;
            XX += TextExtent(Canvas, P, Step) - O;
            AtStart = false;
            P += Step;
            continue;
        }
        if (Cnt + Step >= Max) return Max;
        Cnt += Step;
        P += Step;
    }
    return Cnt;
}

// To is included. ChooseBreak uses this to avoid a line that would hold nothing but floats.
bool TSection::FloatsOnly(int From, int To) const {
    for (int I = From; I <= To; ++I) {
        const TImageObj* Img = Chars[I] == ImageMark ? Images.ImageAt(I) : nullptr;
        if (!Img || !Img->Floats()) return false;
    }
    return true;
}

// Turns the number of characters that fit into the length of the line, which may be shorter, to
// end at a break, or longer, to take in trailing blanks or a word that cannot be broken. N must be
// at least 1.
int TSection::ChooseBreak(int P, int N) const {
    const int R = Len - P;
    if (N >= R) return R;
    int Q = P + N - 1; // the last character that fits
    int K;
    // Blanks after the edge belong to this line, so the next one starts with a word. In "one", two
    // blanks, "two", N = 4 ends on the first blank and the result is 5.
    if (Chars[Q] == ' ') {
        K = N;
        while (P + K < Len && Chars[P + K] == ' ') ++K;
        return K;
    }
    // The line may end right before an object. Q + 1 is within the text because N is less than R.
    if (Chars[Q + 1] == ImageMark || Chars[Q + 1] == ControlMark) return N;
    while (Q > P && !BreakAfter(Q)) --Q;
    if (Q > P && !FloatsOnly(P, Q)) return Q - P + 1;
    // A wide character at the start may end the line by itself; an object
    // there gives no opportunity (below).
    if (!IsBreakChar(P) && WideBoundary(P + 1)) return 1;
    // No opportunity after the line start: the word overflows to its end.
    // An object at the start gives none, nor do floats there: ending the
    // line after them would only leave an empty line beside them. A wide
    // character is a word of its own, so one wider than the line still
    // goes whole, and the overflow ends before the next.
    K = N;
    while (P + K < Len && !IsBreakChar(P + K) && !WideBoundary(P + K)) ++K;
    while (P + K < Len && Chars[P + K] == ' ') ++K;
    return K;
}

// Completes one line of K characters: its height, indent, pictures and ink, then adds it to Lines.
// P and Y are moved past it for the next round of FormatBlock's loop.
void TSection::FormatLine(platform::Canvas& Canvas, int& P, int K, std::int32_t& Y,
                          IndentManager& Margins, int ImgHt, std::vector<TImageObj*>& Deferred,
                          bool First, int Gap) {
    LineRec Line;
    // The gap from CLEAR is carried by the first line as space above it.
    Line.SpaceBefore = First ? Gap : 0;
    // The text band: the tallest run the line touches. Its ink, from the
    // baseline, the runs' glyphs (raised and lowered runs shifted).
    int Index;
    Fonts.RunAtPos(P, Index);
    int InkAbove = 0, InkBelow = 0;
    for (int I = Index; I < Fonts.Count() && Fonts[I].Pos < P + K; ++I) {
        const TFontObj& Run = Fonts[I];
        if (Run.RunHeight > Line.LineHeight) {
            Line.LineHeight = Run.RunHeight;
            Line.Descent = Run.Descent;
        }
        // Negative is upwards: a superscript with run height 18 gives -6, a subscript with descent
        // 4 gives 3. DrawLineText shifts the text by the same amounts, and the two must stay equal
        // or the ink bounds miss the glyphs.
        const int Shift = Run.ScriptShift == TSubSup::Superscript ? -(Run.RunHeight / 3)
                          : Run.ScriptShift == TSubSup::Subscript ? Run.Descent / 2 + 1
                                                                  : 0;
        InkAbove = std::max(InkAbove, Run.InkAscent - Shift);
        InkBelow = std::max(InkBelow, Run.InkDescent + Shift);
    }
    const int LH = Line.LineHeight;
    // Objects on a line share the extra room, so the largest need counts rather than their sum.
    auto Grow = [](int& V, int To) { V = std::max(V, To); };
    auto FirstImg = std::lower_bound(Images.Items.begin(), Images.Items.end(), P,
                                     [](const auto& Img, int Pos) { return Img->Pos < Pos; });
    for (auto It = FirstImg; It != Images.Items.end() && (*It)->Pos < P + K; ++It) {
        const TImageObj& Img = **It;
        const int H = Img.ImageHeight;
        switch (Img.Placement) {
        case plTop:
            Grow(Line.SpaceAfter, H - LH);
            break;
        // For a picture 50 high on a line of 20, E is 30 and 15 goes to each side. At the top all
        // 30 would go below; at the bottom, with descent 4, 34 goes above. An odd pixel goes
        // above.
        case plMiddle: {
            int E = H - LH;
            Grow(Line.SpaceAfter, E / 2);
            Grow(Line.SpaceBefore, E - E / 2);
            break;
        }
        case plBottom:
            Grow(Line.SpaceBefore, H + Line.Descent - LH);
            break;
        default:
            break; // floats take no room in the line
        }
    }
    auto FirstCtl =
        std::lower_bound(FormControls.begin(), FormControls.end(), P,
                         [](const TFormControlBase* C, int Pos) { return C->Pos < Pos; });
    for (auto It = FirstCtl; It != FormControls.end() && (*It)->Pos < P + K; ++It) {
        const TFormControlBase* C = *It;
        // A control on the baseline leaves the descent free beneath it. With a height of 24, a
        // line of 16 and a descent of 4 it needs 12 above, otherwise 8.
        Grow(Line.SpaceBefore,
             C->OnBaseline() ? C->WinHeight() + Line.Descent - LH : C->WinHeight() - LH);
    }
    Line.Start = P;
    Line.CharCount = K;
    // Read before Y moves on, since floats make the margins differ from line to line.
    const int L = Margins.LeftMarginAt(Y), R = Margins.RightMarginAt(Y);
    // Trailing blanks are left out, or they would push centred and right-aligned text to the left.
    // Left-aligned lines need no width, which saves the measuring.
    const int W = Justify == TJustify::Left ? 0 : MeasureRun(Canvas, P, K, true);
    switch (Justify) {
    case TJustify::Centre:
        Line.LineIndent = std::max(L, (R + L - W) / 2);
        break;
    case TJustify::Right:
        Line.LineIndent = R - W;
        break;
    case TJustify::Left:
        Line.LineIndent = L;
        break;
    }
    P += K;
    // Top and BlockHeight count from the section's top and include the gap, unlike Y below.
    Line.Top = BlockHeight;
    BlockHeight = Below(LaidTop + BlockHeight, Line.Advance()) - LaidTop;
    // FormatBlock already added the gap to Y, so only the space beyond it is counted here.
    const int Room = Line.SpaceBefore - (First ? Gap : 0);
    const int A = LH + Line.SpaceAfter + Room;
    Y = Below(Y, A);
    Line.ImageLineHeight = std::max(A, ImgHt);
    // Y now stands under the line, so the floats that were put off go beside the lines that
    // follow.
    for (TImageObj* Img : Deferred) {
        Margins.InsertImage(Y, *Img);
        Line.ImageLineHeight = std::max<std::int32_t>(Line.ImageLineHeight, A + Img->ImageHeight);
    }
    // The list belongs to FormatBlock and is used again for the next line; left full, it would
    // place the same floats twice.
    Deferred.clear();
    // This must come before the line is added, because MeasureInk takes an empty Lines as the sign
    // of the first line.
    MeasureInk(Canvas, Line, InkAbove, InkBelow);
    PlaceImages(Canvas, Line);
    InkTop = std::min(InkTop, Line.Top + Line.InkTop);
    InkBottom = std::max(InkBottom, Line.Top + Line.InkBottom);
    Lines.push_back(Line);
}

// Works out how far the glyphs reach beyond the line's box. Draw tests this range against the
// band, so tall letters that stick out are repainted too.
void TSection::MeasureInk(platform::Canvas& Canvas, LineRec& Line, int Above, int Below) const {
    if (Lines.empty() && ListKind == TListKind::Numbered) {
        // The marker, in the paragraph's font on the first baseline.
        Canvas.setFont(SectionFont);
        const platform::TextMetrics M = Canvas.textMetrics();
        Above = std::max(Above, M.inkAscent);
        Below = std::max(Below, M.inkDescent);
    }
    const std::int32_t Baseline = Line.SpaceBefore + Line.LineHeight - Line.Descent;
    // Measured from the line's top and never below it. With a line of 20, descent 4 and ink 22
    // above the baseline, the baseline is at 16 and InkTop is -6.
    Line.InkTop = std::min<std::int32_t>(0, Baseline - Above);
    Line.InkBottom =
        std::max<std::int32_t>({Line.Advance(), Line.ImageLineHeight, Baseline + Below});
}

void TSection::PlaceImages(platform::Canvas& Canvas, const LineRec& Line) {
    const int End = Line.Start + Line.CharCount;
    auto Img = std::lower_bound(Images.Items.begin(), Images.Items.end(), Line.Start,
                                [](const auto& I, int Pos) { return I->Pos < Pos; });
    // Lines without pictures leave here, which spares measuring their text a second time.
    if (Img == Images.Items.end() || (*Img)->Pos >= End) return;
    // Along the line as it is drawn, up to its last picture.
    const std::int32_t BandTop = Line.Top + Line.SpaceBefore;
    const std::int32_t BandBottom = BandTop + Line.LineHeight;
    const std::int32_t Baseline = BandBottom - Line.Descent;
    FontSelector Sel(Canvas);
    int XX = Line.LineIndent;
    bool AtStart = true;
    // Img and P move forward together, and the walk stops after the line's last picture because
    // nothing behind it needs a position.
    for (int P = Line.Start; P < End && Img != Images.Items.end() && (*Img)->Pos < End;) {
        const TFontObj& Run = Fonts.RunAtPos(P);
        if (P == (*Img)->Pos) {
            // The iterator is moved as the picture is taken, so the loop condition already looks
            // at the next one.
            TImageObj& I = **Img++;
            if (!I.Floats()) {
                I.Place(XX, BandTop, Baseline, Run);
                XX += I.ImageWidth;
                AtStart = false;
            } else {
                // A float met after text was placed below the line.
                I.Place(I.Indent, AtStart ? BandTop : BandBottom, Baseline, Run);
            }
            ++P;
            continue;
        }
        if (Chars[P] == ControlMark) {
            if (const TFormControlBase* C = ControlAt(P)) {
                XX += C->WinWidth();
                AtStart = false;
                ++P;
                continue;
            }
        }
        const int Piece = std::max(1, std::min({Fonts.FontRunLength(P, Len), ImageDistance(P),
                                                ControlDistance(P), End - P}));
        Sel.Use(Run);
        XX += TextExtent(Canvas, P, Piece) - Run.Overhang;
        AtStart = false;
        P += Piece;
    }
}

std::int32_t TSection::FormatBlock(platform::Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                                   int& MaxWidth, std::int32_t& NextPos) {
    // Everything an earlier layout left is reset first, so the same paragraph can be laid out
    // again at another width or place.
    LaidTop = Y;
    FirstCursor = NextPos;
    BlockHeight = 0;
    InkTop = InkBottom = 0;
    Lines.clear();
    Margins.SetListLevel(Y, Level);
    const int Gap = ClearGap(Margins, Y);
    if (Len == 0) {
        BlockHeight = PaintHeight = Gap; // an empty section is just a CLEAR
        InkIsBox();
        MaxWidth = 0;
        return BlockHeight;
    }
    // Fonts are measured before the pictures because each picture is handed its run when it is
    // sized.
    MeasureFonts(Canvas);
    ListIndentX = Margins.LeftMarginAt(Y);
    // Starts at the width offered and grows only for a picture or control that is wider than it
    // together with the indent.
    MaxWidth = Margins.Width;
    SizeImages(Canvas);
    for (const auto& Img : Images.Items) MaxWidth = std::max(MaxWidth, Img->ImageWidth + Indent);
    for (const TFormControlBase* C : FormControls)
        MaxWidth = std::max(MaxWidth, C->WinWidth() + Indent);

    std::vector<TImageObj*> Deferred;
    int P = 0;
    while (P < Len) {
        const bool First = Lines.empty();
        if (First) Y += Gap;
        // Asked anew for each line, since floats begin and end as Y moves down.
        const int Width =
            IsPreformatted() ? 32000 : Margins.RightMarginAt(Y) - Margins.LeftMarginAt(Y);
        int ImgHt = 0;
        // At least one character is taken even when nothing fits, otherwise P would stand still
        // and the loop would not end.
        int N = std::max(1, CountFitting(Canvas, Width, P, Len - P, Y, &Margins, ImgHt, &Deferred));
        FormatLine(Canvas, P, ChooseBreak(P, N), Y, Margins, ImgHt, Deferred, First, Gap);
    }
    // Each character, objects included, takes one cursor position, so the next section begins Len
    // further on.
    NextPos = FirstCursor + Len;
    if (Level > 0) {
        // An indented item does not end beside a float that reaches into its indent.
        std::int32_t Bottom = Margins.LevelFloatBottom(LaidTop);
        // For a top of 100, a height of 40 and a float down to 170, the height becomes 70.
        if (Bottom > LaidTop + BlockHeight) BlockHeight = Bottom - LaidTop;
    }
    // Floats may hang below the text. They count for painting but not for the height returned, so
    // the next section can still stand beside them.
    PaintHeight = std::max(BlockHeight, Margins.FloatsBottom() - LaidTop);
    InkBottom = std::max(InkBottom, PaintHeight);
    return BlockHeight;
}

// Min is the width of the widest part that cannot be broken, Max that of the whole text on one
// line. Neither touches Lines, so this may run before FormatBlock.
void TSection::WidthRange(platform::Canvas& Canvas, int& Min, int& Max) {
    Min = Max = 0;
    if (Len == 0) return;
    MeasureFonts(Canvas);
    SizeImages(Canvas);
    int FW = 0;
    for (const auto& Img : Images.Items) {
        // Floats stand side by side with the text, so their widths add up and are added to both
        // results; MeasureRun leaves them out.
        if (Img->Floats())
            FW += Img->ImageWidth;
        else
            Min = std::max(Min, Img->ImageWidth);
    }
    Max = FW + MeasureRun(Canvas, 0, Len, false) + Indent;
    for (int P = 0; P < Len;) {
        // Pictures are passed over because their widths already went into Min above.
        if (Chars[P] == ' ' || (Chars[P] == ImageMark && Images.ImageAt(P))) {
            ++P;
            continue;
        }
        // A line may break before and after a control, as before and after
        // a picture, so a control is a word of its own.
        const auto IsControl = [&](int I) { return Chars[I] == ControlMark && ControlAt(I); };
        int E = P + 1;
        if (!IsControl(P))
            while (E < Len && Chars[E] != ' ' && !(Chars[E] == ImageMark && Images.ImageAt(E)) &&
                   !IsControl(E) && !WideBoundary(E))
                ++E;
        // With a widest word of 50, floats of 40 and an indent of 35, Min ends as 125.
        Min = std::max(Min, MeasureRun(Canvas, P, E - P, false));
        P = E;
    }
    Min += FW + Indent;
}

// RefX is the left edge of the first line's text; markers are drawn to the left of it.
void TSection::DrawMarker(platform::Canvas& Canvas, const TPainting& Paint, int RefX, int BaselineY,
                          int BandTop, int LineHeight) const {
    const platform::Colour Ink = Paint.Printing() ? 0 : SectionFont.colour;
    if (ListKind == TListKind::Numbered) {
        std::string Text = NumberMarker(ItemNumber, ListStyle);
        // Only the Default style is cut, to seven characters; the other styles may need longer
        // text.
        if (ListStyle == TListStyle::Default) Text = Text.substr(0, 7);
        const std::u16string Marker = platform::utf16FromUtf8(Text);
        Canvas.setFont(SectionFont);
        const int W = Canvas.textExtent(Marker).cx;
        // Numbers are aligned on the right, ending 5 pixels before the text: with RefX 70 and a
        // width of 12 the marker starts at 53.
        Canvas.drawText(RefX - 5 - W, BaselineY, Marker, Ink);
        return;
    }
    // Plain suppresses bullets but not numbers, which have returned by now.
    if (ListKind != TListKind::Bulleted || Plain) return;
    const int M = BandTop + LineHeight / 2;
    // A box 5 pixels square around the middle of the text band: a middle of 50 gives 48 to 53.
    const platform::Rect Box{RefX - 10, M - 2, RefX - 5, M + 3};
    switch (ListStyle) {
    case TListStyle::Disc:
        Canvas.drawEllipse(Box, Ink, &Ink);
        return;
    case TListStyle::Circle:
        Canvas.drawEllipse(Box, Ink);
        return;
    case TListStyle::Square:
        Canvas.fillRect(Box, Ink);
        return;
    default:
        break;
    }
    // The flag bits are masked off so that a colour carrying them still compares equal to the
    // plain value.
    const platform::Colour Back = Paint.Background & ~platform::PaletteRelative;
    const bool Light =
        Paint.Background == platform::clBtnFace || Back == 0xFFFFFF || Back == 0xC0C0C0;
    // Levels cycle through three colours on light pages; deeper ones, and
    // every level on a dark page, get a ring in the text colour.
    static constexpr platform::Colour LevelColour[] = {0x0000FF, 0x800000, 0x000080,
                                                       0x0000FF, 0x800000, 0x000080};
    if (Light && Level >= 0 && Level <= 5) {
        const platform::Colour C = LevelColour[Level];
        Canvas.drawEllipse(Box, C, &C);
    } else {
        Canvas.drawEllipse(Box, Paint.FontColor);
    }
}

// Cuts a line into pieces that each have one font, one direction and one selection state, in the
// order they stand from left to right. An object is a piece of its own. Callers without a
// selection pass -1 for both ends.
std::vector<TSection::TLinePiece>
TSection::LinePieces(platform::Canvas& Canvas, const LineRec& Line, int SelA, int SelB) const {
    const int End = Line.Start + Line.CharCount;
    std::vector<TLinePiece> Pieces;
    for (int P = Line.Start; P < End;) {
        int Piece = 1;
        if (!(Chars[P] == ImageMark && Images.ImageAt(P)) &&
            !(Chars[P] == ControlMark && ControlAt(P))) {
            Piece = std::min(
                {Fonts.FontRunLength(P, Len), ImageDistance(P), ControlDistance(P), End - P});
            if (P < SelA) Piece = std::min(Piece, SelA - P);
            if (P < SelB) Piece = std::min(Piece, SelB - P);
            Piece = std::max(Piece, 1);
        }
        Pieces.push_back({P, P + Piece, false});
        P += Piece;
    }
    const std::u16string_view Text = std::u16string_view(Chars).substr(Line.Start, Line.CharCount);
    // Text that runs from left to right throughout is already in visual order, so the costlier
    // level work is left out.
    if (!RightToLeft && !platform::mayNeedBidi(Text)) return Pieces;

    // Levels over the whole line; objects count as neutral symbols, and a
    // surrogate pair's low half takes its pair's type.
    std::vector<platform::BidiClass> Classes(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char16_t U = Text[I];
        if (platform::isLowSurrogate(U) && I > 0 && platform::isHighSurrogate(Text[I - 1]))
            Classes[I] = Classes[I - 1];
        else if (U == ImageMark || U == ControlMark)
            Classes[I] = platform::BidiClass::ON;
        else
            Classes[I] = Canvas.bidiClass(platform::codePointAt(Text, I));
    }
    const std::vector<std::uint8_t> Levels = platform::bidiLevels(Classes, RightToLeft);
    std::vector<TLinePiece> Ordered;
    Ordered.reserve(Pieces.size());
    for (const platform::BidiRun& R : platform::visualRuns(Levels)) {
        // Runs count from the start of the line, pieces from the start of the paragraph. A piece
        // that crosses a run's edge is cut and appears in both runs.
        const int From = Line.Start + static_cast<int>(R.Start);
        const int To = From + static_cast<int>(R.Length);
        const std::size_t First = Ordered.size();
        for (const TLinePiece& Pc : Pieces)
            if (Pc.To > From && Pc.From < To)
                Ordered.push_back({std::max(Pc.From, From), std::min(Pc.To, To), R.RightToLeft()});
        // The pieces were gathered in reading order; within a right-to-left run the first one read
        // stands rightmost, so this stretch is turned round.
        if (R.RightToLeft())
            std::reverse(Ordered.begin() + static_cast<std::ptrdiff_t>(First), Ordered.end());
    }
    return Ordered;
}

void TSection::DrawLineText(platform::Canvas& Canvas, const TPainting& Paint, const LineRec& Line,
                            int X, int VisibleWidth) const {
    const std::int32_t Scroll = Paint.Scroll();
    const bool Printing = Paint.Printing();
    const std::int32_t Top = LaidTop - Scroll; // the section's top in the window
    const std::int32_t BandBottom = LaidTop + Line.Top + Line.SpaceBefore + Line.LineHeight;
    const std::int32_t BandTop = BandBottom - Line.LineHeight;
    const std::int32_t Baseline = BandBottom - Line.Descent;
    // Relative to this paragraph, so either end may be negative or lie beyond the text when the
    // selection covers other sections.
    const int SelA = Paint.Request.SelFrom - FirstCursor, SelB = Paint.Request.SelTo - FirstCursor;
    FontSelector Sel(Canvas);
    int XX = X + Line.LineIndent;
    for (const TLinePiece& Pc : LinePieces(Canvas, Line, SelA, SelB)) {
        const int P = Pc.From, Piece = Pc.To - Pc.From;
        const TFontObj& Run = Fonts.RunAtPos(P);
        if (Chars[P] == ImageMark) {
            if (const TImageObj* Img = Images.ImageAt(P)) {
                // A picture is drawn at the place layout gave it, counted from X and the section's
                // top, and not at XX. Only one in the line moves the text on.
                Img->Draw(Canvas, X, Top, Run, Printing);
                if (!Img->Floats()) XX += Img->ImageWidth;
                Sel.Forget();
                continue;
            }
        }
        if (Chars[P] == ControlMark) {
            if (TFormControlBase* C = ControlAt(P)) {
                // Records that this paint reached the control, also when it is printed.
                C->IsDisplayed = true;
                // The control's bottom sits on the band's bottom or on the baseline. With the
                // band's bottom at 120, scrolled by 50, a control 24 high starts at 46, or at 42
                // with a descent of 4.
                const int CTop = static_cast<int>(BandBottom - C->WinHeight() - Scroll -
                                                  (C->OnBaseline() ? Line.Descent : 0));
                if (Printing) {
                    platform::Rect Box{XX, CTop, XX + C->WinWidth(), CTop + C->WinHeight()};
                    if (C->PrintsAsEllipse())
                        Canvas.drawEllipse(Box, 0);
                    else
                        Canvas.frameRect(Box, 0);
                    C->DrawPrinted(Canvas, Box);
                    Sel.Forget();
                } else if (C->HasWindow()) {
                    C->ShowAt(XX, CTop);
                }
                XX += C->WinWidth();
                continue;
            }
        }
        const bool Selected = !Printing && P >= SelA && P < SelB;
        // Set for each piece, since directions can alternate within a line.
        Canvas.setRightToLeft(Pc.RightToLeft);
        Sel.Use(Run);
        const std::u16string_view Text = std::u16string_view(Chars).substr(P, Piece);
        const int O = Run.Overhang;
        const platform::Colour Colour = Printing ? 0 : Run.RunFont.colour;
        const int TX = XX - O / 2;
        if (IsPreformatted()) {
            // These lines do not wrap, so text running past the visible width is cut here.
            platform::Rect Clip{X, static_cast<int>(BandTop - Line.SpaceBefore - Scroll),
                                X + VisibleWidth, static_cast<int>(BandBottom - Scroll)};
            const int Y = static_cast<int>(Baseline - Scroll);
            if (Selected)
                Canvas.drawTextOpaque(TX, Y, Text, platform::clHighlightText, platform::clHighlight,
                                      &Clip);
            else
                Canvas.drawText(TX, Y, Text, Colour, &Clip);
        } else {
            std::int32_t Y = Baseline - Scroll;
            if (Run.ScriptShift == TSubSup::Superscript) Y -= Run.RunHeight / 3;
            if (Run.ScriptShift == TSubSup::Subscript) Y += Run.Descent / 2 + 1;
            // The palette's highlight reads on any page, also where the
            // text's own colours inverted would vanish into the cell.
            if (Selected)
                Canvas.drawTextOpaque(TX, static_cast<int>(Y), Text, platform::clHighlightText,
                                      platform::clHighlight);
            else
                Canvas.drawText(TX, static_cast<int>(Y), Text, Colour);
        }
        XX += Canvas.textExtent(Text).cx - O;
    }
    // Puts the direction back, so what is drawn next on this canvas does not inherit it from the
    // last piece.
    Canvas.setRightToLeft(false);
}

void TSection::Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const {
    if (Lines.empty() || !BandVisible(Paint)) return;
    const std::int32_t BandHeight = Paint.Request.Band.height();
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        const LineRec& Line = Lines[I];
        const std::int32_t Y = LaidTop + Line.Top;
        if (Paint.Printing() && Y + Line.ImageLineHeight > Paint.PageBottom &&
            Line.ImageLineHeight < BandHeight) {
            // The line goes to the next page, which starts at its top.
            if (Y < Paint.PageBottom) Paint.PageBottom = Y;
            break;
        }
        // Tests the ink and not the line's box, so letters reaching into the band from a line just
        // outside it are painted.
        if (!Paint.Shows(Y + Line.InkTop, Y + Line.InkBottom)) continue;
        const std::int32_t BandTop = Y + Line.SpaceBefore - Paint.Scroll();
        if (I == 0 && (ListKind == TListKind::Numbered || ListKind == TListKind::Bulleted))
            DrawMarker(Canvas, Paint, X + ListIndentX,
                       static_cast<int>(BandTop + Line.LineHeight - Line.Descent),
                       static_cast<int>(BandTop), Line.LineHeight);
        DrawLineText(Canvas, Paint, Line, X, VisibleWidth);
    }
}

// Y counts from the section's top. LineTop and CharsBefore describe the line found. Outside the
// lines the result is -1, unless Nearest asks for the first or last line instead.
int TSection::LineAt(std::int32_t Y, std::int32_t& LineTop, int& CharsBefore, bool Nearest) const {
    LineTop = 0;
    CharsBefore = 0;
    if (Lines.empty()) return -1;
    if (Nearest && Y < 0) return 0;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (Y >= LineTop && Y < LineTop + Lines[I].Advance()) return static_cast<int>(I);
        if (Nearest && I + 1 == Lines.size()) return static_cast<int>(I);
        LineTop += Lines[I].Advance();
        CharsBefore += Lines[I].CharCount;
    }
    return -1;
}

// Decides whether hit tests may count characters from the left or must go through VisualCharAt.
bool TSection::Reordered(const LineRec& Line) const {
    return RightToLeft ||
           platform::mayNeedBidi(std::u16string_view(Chars).substr(Line.Start, Line.CharCount));
}

// X counts from the line's left end. From receives the edge where the character's reading begins
// and To the opposite edge, so From is the right one in a right-to-left piece. Past the end of the
// line the result is -1.
int TSection::VisualCharAt(platform::Canvas& Canvas, const LineRec& Line, int X, int& From,
                           int& To) {
    int XX = 0, ImgHt;
    for (const TLinePiece& Pc : LinePieces(Canvas, Line, -1, -1)) {
        const int W = MeasureRun(Canvas, Pc.From, Pc.To - Pc.From, false);
        if (X < XX + W) {
            // In a right-to-left piece the distance is taken from its right edge. For a piece at
            // 40, 30 wide with characters of 10, X = 45 gives Into = 25, N = 2, From = 50 and To =
            // 40.
            const int Into = Pc.RightToLeft ? XX + W - X : X - XX;
            int N =
                CountFitting(Canvas, Into, Pc.From, Pc.To - Pc.From, 0, nullptr, ImgHt, nullptr);
            // X is known to lie inside the piece, so the character must be one of its own.
            N = std::min(N, Pc.To - Pc.From - 1);
            const int Before = MeasureRun(Canvas, Pc.From, N, false);
            const int Own = MeasureRun(Canvas, Pc.From + N, 1, false);
            From = Pc.RightToLeft ? XX + W - Before : XX + Before;
            To = Pc.RightToLeft ? From - Own : From + Own;
            return Pc.From + N;
        }
        XX += W;
    }
    return -1;
}

bool TSection::LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) {
    // Pictures are asked first, because floats stand outside the lines and the search by line
    // would miss them.
    if (Images.Count() > 0) {
        int IX, IY, Pos;
        bool IsMap, UseMap;
        const html::TMapItem* Map = nullptr;
        if (Images.HitsImage(X, Y, IX, IY, Pos, IsMap, UseMap, Map, OwnerDoc->ClientMaps)) {
            // Once the map is found it alone decides; the link around the picture is not tried
            // when no area is hit.
            if (UseMap && Map) return Map->LinkAt(IX, IY, RunLink);
            const TFontObj& Run = Fonts.RunAtPos(Pos);
            if (!Run.RunLink) return false;
            RunLink = *Run.RunLink;
            // The point within the picture is added to the target, so a click at 12, 30 appends
            // "?12,30".
            if (IsMap)
                RunLink.append("?")
                    .append(std::to_string(IX))
                    .append(",")
                    .append(std::to_string(IY));
            return true;
        }
    }
    std::int32_t Top;
    int Before;
    const int I = LineAt(Y, Top, Before);
    if (I < 0) return false;
    const LineRec& Line = Lines[I];
    if (X < Line.LineIndent) return false;
    int ImgHt;
    MeasureFonts(Canvas);
    int N;
    if (Reordered(Line)) {
        int From, To;
        const int At = VisualCharAt(Canvas, Line, X - Line.LineIndent, From, To);
        // No character under X is turned into a full count, which the test below takes as a miss.
        N = At < 0 ? Line.CharCount : At - Line.Start;
    } else {
        // The number of characters that fit before X is the index of the one under it: with
        // characters 10 wide and X 25 into the line, 2 fit and the third is hit.
        N = CountFitting(Canvas, X - Line.LineIndent, Line.Start, Line.CharCount, 0, nullptr, ImgHt,
                         nullptr);
    }
    if (N >= Line.CharCount) return false;
    const TFontObj& Run = Fonts.RunAtPos(Line.Start + N);
    if (!Run.RunLink) return false;
    RunLink = *Run.RunLink;
    return true;
}

// Finds the caret position nearest to the point, with X from the cell's left edge and Y from the
// section's top. Without Nearest, a Y outside the lines gives -1.
std::int32_t TSection::PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                                  std::int32_t& YR, int& CaretHt, TCell*&, bool Nearest) {
    std::int32_t Top;
    int Before;
    const int I = LineAt(Y, Top, Before, Nearest);
    if (I < 0) return Nearest ? FirstCursor : -1;
    const LineRec& Line = Lines[I];
    CaretHt = Line.LineHeight;
    YR = Top + Line.SpaceBefore;
    if (X < Line.LineIndent && !RightToLeft) return FirstCursor + Before;
    MeasureFonts(Canvas);
    if (Reordered(Line)) {
        // The caret stands at the edge of the character under the pointer
        // nearer to it, in that character's reading direction.
        int From, To;
        const int At = VisualCharAt(Canvas, Line, X - Line.LineIndent, From, To);
        // Beyond the right end of the text lies the line's end in a left-to-right paragraph but
        // its start in a right-to-left one.
        if (At < 0) {
            XR = Line.LineIndent + MeasureRun(Canvas, Line.Start, Line.CharCount, false);
            return FirstCursor + Before + (RightToLeft ? 0 : Line.CharCount);
        }
        const bool Past = std::abs(X - Line.LineIndent - To) < std::abs(X - Line.LineIndent - From);
        XR = Line.LineIndent + (Past ? To : From);
        return FirstCursor + Before + (At - Line.Start) + (Past ? 1 : 0);
    }
    int ImgHt;
    int N = CountFitting(Canvas, X - Line.LineIndent, Line.Start, Line.CharCount, 0, nullptr, ImgHt,
                         nullptr);
    // The caret never stands between the halves of a surrogate pair.
    const auto PairAt = [&](int I) {
        return I + 1 < Len && platform::isHighSurrogate(Chars[I]) &&
               platform::isLowSurrogate(Chars[I + 1]);
    };
    // If the count ended after the first half of a pair, the whole pair is taken as the character
    // under the pointer, and Step then passes both halves.
    if (N > 0 && N < Line.CharCount && PairAt(Line.Start + N - 1)) --N;
    const int Step = PairAt(Line.Start + N) ? 2 : 1;
    const int W = MeasureRun(Canvas, Line.Start, N, false);
    XR = Line.LineIndent + W;
    if (N < Line.CharCount) {
        const int Next =
            MeasureRun(Canvas, Line.Start + N, std::min(Step, Line.CharCount - N), false);
        // Past the middle of a character the caret goes behind it. With W 20 and Next 10, a
        // pointer at 27 moves on to 30 and one at 24 stays at 20.
        if (W + Next / 2 < X - Line.LineIndent) {
            XR += Next;
            N += Step;
        }
    }
    return FirstCursor + Before + N;
}

// Finds where a cursor position stands, the reverse of PositionAt. Y is the top of its line in the
// document, X counts from the cell's left edge.
bool TSection::PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                               std::int32_t& Y) {
    if (Len == 0 || Cursor < FirstCursor || Cursor > FirstCursor + Len) return false;
    int P = Cursor - FirstCursor;
    Y = LaidTop;
    for (const LineRec& Line : Lines) {
        // A position on a line break belongs to the start of the following line: offset 10 in
        // lines of 10 and 8 characters is found on the second with P = 0.
        if (P < Line.CharCount) {
            MeasureFonts(Canvas);
            X = Line.LineIndent + MeasureRun(Canvas, Line.Start, P, false);
            return true;
        }
        Y += Line.Advance();
        P -= Line.CharCount;
    }
    return false;
}

// Gives the cursor position of the first match at or after From, or -1. Only this paragraph's text
// is looked at, so a match cannot run on into the next section.
std::int32_t TSection::SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) {
    if (Len == 0 || ToFind.empty() || From >= FirstCursor + Len) return -1;
    // A From before this paragraph starts at its beginning; with FirstCursor 100, From 103 starts
    // at index 3.
    const std::size_t Start = From > FirstCursor ? static_cast<std::size_t>(From - FirstCursor) : 0;
    const std::u16string_view Text(Chars);
    if (MatchCase) {
        std::size_t I = Text.find(ToFind, Start);
        return I == std::u16string_view::npos ? -1 : FirstCursor + static_cast<std::int32_t>(I);
    }
    // Folding never touches surrogates, so pairs compare as they are.
    const auto Same = [](char16_t A, char16_t B) {
        return A == B || platform::foldCase(A) == platform::foldCase(B);
    };
    const std::size_t N = ToFind.size();
    // The bound keeps I + J inside the text, and text shorter than ToFind is not entered at all.
    for (std::size_t I = Start; I + N <= Text.size(); ++I) {
        std::size_t J = 0;
        while (J < N && Same(Text[I + J], ToFind[J])) ++J;
        if (J == N) return FirstCursor + static_cast<std::int32_t>(I);
    }
    return -1;
}

void TSection::CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                                std::int32_t To) const {
    const int SelA = From - FirstCursor, SelB = To - FirstCursor;
    for (const LineRec& Line : Lines) {
        // Cuts the selection to this line; a line it does not touch leaves A >= B.
        const int A = std::max(Line.Start, SelA), B = std::min(Line.Start + Line.CharCount, SelB);
        if (A >= B) continue;
        // The indent is imitated only when the line is copied from its first character: three
        // blanks for each full 35 pixels, so 70 gives six.
        if (A == Line.Start)
            Buffer.AppendText(std::u16string(3 * std::max(0, Line.LineIndent / 35), u' '));
        Buffer.AppendTextLine(std::u16string_view(Chars).substr(A, B - A));
    }
}

void TSection::RefreshFonts() {
    for (auto& Run : Fonts.Items) Run->RefreshFont(*OwnerDoc);
    // The paragraph's own font, used for the list marker, is not one of the runs and has to be
    // refreshed apart.
    SectionFont.RefreshFont(*OwnerDoc, OwnerDoc->FontColor);
}

} // namespace layout
