/*
 * Turns a laid-out document into two things a reader can use: a list of items with their boxes,
 * and one flat text with a table of paragraph starts. PageItems sends a Walk down from the
 * document's own cell through tables and paragraphs, handing the left edge X from parent to child,
 * while heights come from the LaidTop and line records that layout left behind. PageText makes a
 * separate, simpler recursion that needs no canvas. Both depend on a finished layout, since
 * FirstCursor, Lines and LaidTop are read as they stand, and both express places as cursor
 * positions, which ties an item to its text.
 */
#include "layout/PageItems.h"

#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/Limits.h"
#include "layout/ListItems.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"

#include "html/ClientMaps.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <optional>

namespace layout {

// Starts from the first box, because uniting with a default rectangle could pull the origin into
// the result. No boxes give a default rectangle.
platform::Rect TPageItem::Bounds() const {
    if (Boxes.empty()) return {};
    platform::Rect R = Boxes.front();
    for (const platform::Rect& B : Boxes) R = R.united(B);
    return R;
}

namespace {

using TKind = TPageItem::TKind;

// The text of From to To of a paragraph as a reader hears it: no marker
// characters, blanks run together.
std::string Spoken(const TSection& S, int From, int To) {
    // The range is clamped to the paragraph, so callers may pass bounds beyond it. A blank is
    // written only after a word, which drops leading blanks and joins runs: "  a  b " becomes "a
    // b" once the last blank is popped.
    std::u16string Text;
    for (int I = std::max(From, 0); I < std::min(To, S.Len); ++I) {
        const char16_t C = S.Chars[static_cast<std::size_t>(I)];
        const bool Blank = C == ' ' || C == ImageMark || C == ControlMark || C == 0xA0;
        if (!Blank)
            Text += C;
        else if (!Text.empty() && Text.back() != ' ')
            Text += ' ';
    }
    while (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return platform::utf8FromUtf16(Text);
}

// Collects items in document order by recursion. A container is added before what it holds, so a
// cell precedes its links and a list item precedes its pictures.
class Walk {
public:
    Walk(TSectionList& Doc, platform::Canvas& Canvas) : Doc(Doc), Canvas(Canvas) {}

    // X is the left edge of the cell's content in document coordinates. Sections that are neither
    // table nor paragraph give no item, but HeadingLevel still looks at them as neighbours.
    void CellContent(TCell& Cell, int X) {
        for (int I = 0; I < Cell.Count(); ++I) {
            TSectionBase& Section = Cell[I];
            if (auto* Table = dynamic_cast<ThtmlTable*>(&Section))
                TableContent(*Table, X);
            else if (auto* Paragraph = dynamic_cast<TSection*>(&Section))
                ParagraphContent(*Paragraph, X, HeadingLevel(Cell, I));
        }
    }

    std::vector<TPageItem> Items;

private:
    // A heading is the paragraph between the gaps before and after it.
    static int HeadingLevel(const TCell& Cell, int I) {
        // A heading needs a neighbour on both sides, so the first and last sections of a cell are
        // ruled out before either is read.
        if (I == 0 || I + 1 >= Cell.Count()) return 0;
        const auto* Before = dynamic_cast<const THeadingSpace*>(&Cell[I - 1]);
        const auto* After = dynamic_cast<const THeadingSpace*>(&Cell[I + 1]);
        return Before && After && Before->HeadingLevel == After->HeadingLevel ? Before->HeadingLevel
                                                                              : 0;
    }

    // The reference points into Items and dies with the next growth of the vector. Finish with it
    // before adding another item, or keep an index as CellItem does.
    TPageItem& Add(TKind Kind, platform::Rect Box, std::int32_t From, std::int32_t To) {
        TPageItem& Item = Items.emplace_back();
        Item.Kind = Kind;
        Item.Boxes.push_back(Box);
        Item.From = From;
        Item.To = To;
        return Item;
    }

    void TableContent(ThtmlTable& Table, int X) {
        const int GX = X + Table.LeftMargin + Table.TableIndent;
        std::int32_t Y = Table.LaidTop;
        // Y is captured by reference, so the caption lands wherever Y stands at the call: at the
        // table's top when called before the rows, under the last row when called after them.
        const auto Caption = [&] {
            if (!Table.Caption || !Table.Caption->HasContent()) return;
            const int CX = GX + Table.Indent - Table.TableIndent;
            CellItem(Table.Caption->Cell,
                     {CX, Y, CX + Table.Width, static_cast<int>(Y + Table.CaptionHeight)}, CX);
        };
        // The rows start below the caption's height even when Caption adds no item for it, as the
        // space was laid out all the same.
        if (Table.CaptionAbove) {
            Caption();
            Y += Table.CaptionHeight;
        }
        for (const auto& Row : Table.Rows) {
            int CX = GX;
            for (int J = 0; J < static_cast<int>(Row->size()); ++J) {
                TCellObj& C = *(*Row)[J];
                // A filler or empty cell gives no item, but CX still moves on by its column's
                // width, or the cells to its right would shift left. With widths 100 and 50 the
                // third column starts at GX + 150.
                if (!C.IsFiller() && C.HasContent())
                    CellItem(C.Cell,
                             {CX + Table.CellSpacing, static_cast<int>(Y + Table.CellSpacing),
                              CX + C.CellWidth, static_cast<int>(Below(Y, C.CellHeight))},
                             CX + Table.CellSpacing + Table.CellPadding);
                CX += J < ColumnSlots ? Table.Widths[static_cast<std::size_t>(J)] : 0;
            }
            Y = Below(Y, Row->RowHeight);
        }
        if (!Table.CaptionAbove) Caption();
    }

    void CellItem(TCell& Cell, platform::Rect Box, int ContentX) {
        // The cell's place is kept as an index because CellContent appends to Items and may move
        // them. The name is filled in afterwards through that index.
        const std::size_t At = Items.size();
        Add(TKind::Cell, Box, Cell.FirstCursor, Cell.FirstCursor + Cell.Len);
        CellContent(Cell, ContentX);
        // A cell is known by its words; a table in it speaks for itself.
        std::string Name;
        for (const auto& Section : Cell.Sections) {
            const auto* Paragraph = dynamic_cast<const TSection*>(Section.get());
            // A section without words is passed over before the separator is added, so the joined
            // name has single blanks between paragraphs. A cell holding just a table keeps an
            // empty name and is still listed.
            const std::string Words = Paragraph ? Spoken(*Paragraph, 0, Paragraph->Len) : "";
            if (Words.empty()) continue;
            if (!Name.empty()) Name += ' ';
            Name += Words;
        }
        Items[At].Name = std::move(Name);
    }

    // The window X of position P of a line, from the cell's left edge X.
    int XAt(TSection& S, const LineRec& Line, int X, int P) {
        // Measures from the start of the line in text order, so P must lie within the line or at
        // its end; P equal to Line.Start gives the line's indent.
        return X + Line.LineIndent + S.MeasureRun(Canvas, Line.Start, P - Line.Start, false);
    }

    platform::Rect TextBox(TSection& S, const LineRec& Line, int X, int From, int To) {
        // Line.Top counts from the section's top. SpaceBefore is skipped because it is room above
        // the text band, not part of it.
        const std::int32_t Top = S.LaidTop + Line.Top + Line.SpaceBefore;
        return {XAt(S, Line, X, From), static_cast<int>(Top), XAt(S, Line, X, To),
                static_cast<int>(Top + std::max(Line.LineHeight, Line.ImageLineHeight))};
    }

    using TLineBox = platform::Rect (Walk::*)(TSection&, const LineRec&, int, int, int);
    // The boxes of From to To, one for each line they meet.
    std::vector<platform::Rect> Boxes(TSection& S, int X, int From, int To,
                                      TLineBox Box = &Walk::TextBox) {
        std::vector<platform::Rect> Result;
        for (const LineRec& Line : S.Lines) {
            // Both ranges exclude their end. For 5 to 12 over lines of 10 characters, the first
            // line gives 5 to 10 and the second 10 to 12; a line that is not met gives A >= B and
            // no box.
            const int A = std::max(From, Line.Start), B = std::min(To, Line.Start + Line.CharCount);
            if (A < B) Result.push_back((this->*Box)(S, Line, X, A, B));
        }
        return Result;
    }

    // What From to To of one line shows: the line's text box where it has
    // words, each picture's own box, so a link of only a picture is framed
    // round the picture, not down over the rest of its tall line. A
    // floating picture stands outside the lines and is added apart.
    platform::Rect ContentBox(TSection& S, const LineRec& Line, int X, int From, int To) {
        // Stays unset until something is joined, so the first rectangle is taken as it is and the
        // fallback below can tell that nothing was found.
        std::optional<platform::Rect> Box;
        const auto Join = [&](const platform::Rect& R) { Box = Box ? Box->united(R) : R; };
        const auto Chars = S.Chars.begin();
        // A control's mark is not among the exceptions, so a link around a control gets the line's
        // text box.
        if (std::any_of(Chars + From, Chars + To,
                        [](char16_t C) { return C != ' ' && C != ImageMark && C != 0xA0; }))
            Join(TextBox(S, Line, X, From, To));
        for (const auto& Img : S.Images.Items)
            if (Img->Pos >= From && Img->Pos < To && !Img->Floats()) Join(ImageBox(S, X, *Img));
        // Blanks alone, or only a floating picture's mark: the text box.
        return Box.value_or(TextBox(S, Line, X, From, To));
    }

    const LineRec* LineOf(const TSection& S, int P) const {
        for (const LineRec& Line : S.Lines)
            if (P >= Line.Start && P < Line.Start + Line.CharCount) return &Line;
        return nullptr;
    }

    void ParagraphContent(TSection& S, int X, int Heading) {
        // Without lines there are no boxes to give, so an empty paragraph or one not laid out adds
        // nothing.
        if (S.Len == 0 || S.Lines.empty()) return;
        if (Heading > 0 || dynamic_cast<const TUListItem*>(&S)) {
            std::vector<platform::Rect> All = Boxes(S, X, 0, S.Len);
            TPageItem Block;
            Block.Kind = Heading > 0 ? TKind::Heading : TKind::ListItem;
            Block.Level = Heading;
            Block.From = S.FirstCursor;
            Block.To = S.FirstCursor + S.Len;
            Block.Name = Spoken(S, 0, S.Len);
            Block.Boxes = std::move(All);
            // Bounds is worked out before the assignment replaces the list, which folds the boxes
            // of the lines into one.
            Block.Boxes = {Block.Bounds()};
            // A block without words is not listed, but the links, pictures and controls in it are
            // still added below.
            if (!Block.Name.empty()) Items.push_back(std::move(Block));
        }
        // Links, pictures and controls in the order of their text.
        std::size_t Image = 0, Control = 0;
        // Shared by the calls to NextLink: each resumes at the run where the previous one stopped,
        // so a link is reported once.
        int Run = 0;
        const auto NextLink = [&](int& A, int& B, std::string& Target) {
            while (Run < S.Fonts.Count() && !S.Fonts[Run].RunLink) ++Run;
            if (Run >= S.Fonts.Count()) return false;
            // The target is copied, then runs are skipped while their link equals it. With runs at
            // 0 (no link), 6 and 9 (both to the same target) and 14 (no link), the result is A = 6
            // and B = 14. A link that lasts to the last run ends at S.Len.
            Target = *S.Fonts[Run].RunLink;
            A = S.Fonts[Run].Pos;
            // Font changes inside a link leave it one link.
            while (Run < S.Fonts.Count() && S.Fonts[Run].RunLink == Target) ++Run;
            B = Run < S.Fonts.Count() ? S.Fonts[Run].Pos : S.Len;
            return true;
        };
        int A = 0, B = 0;
        std::string Target;
        bool HaveLink = NextLink(A, B, Target);
        // A copy is sorted, so the section's own list keeps its order.
        std::vector<TFormControlBase*> Controls = S.FormControls;
        std::sort(
            Controls.begin(), Controls.end(),
            [](const TFormControlBase* L, const TFormControlBase* R) { return L->Pos < R->Pos; });
        for (;;) {
            // S.Len + 1 marks a source as used up: real positions reach S.Len at most, so it loses
            // each comparison below and ends the loop once all three have it.
            const int ImagePos =
                Image < S.Images.Items.size() ? S.Images[static_cast<int>(Image)].Pos : S.Len + 1;
            const int ControlPos = Control < Controls.size() ? Controls[Control]->Pos : S.Len + 1;
            const int LinkPos = HaveLink ? A : S.Len + 1;
            if (LinkPos > S.Len && ImagePos > S.Len && ControlPos > S.Len) break;
            // On equal positions the link wins, so a link comes before the picture it starts with.
            // Link 4 to 10, picture 6 and control 12 come out in that order. Each branch moves one
            // source forward, which makes the loop end.
            if (LinkPos <= ImagePos && LinkPos <= ControlPos) {
                LinkItem(S, X, A, B, Target);
                HaveLink = NextLink(A, B, Target);
            } else if (ImagePos <= ControlPos) {
                ImageItem(S, X, S.Images[static_cast<int>(Image++)]);
            } else {
                ControlItem(S, X, *Controls[Control++]);
            }
        }
    }

    void LinkItem(TSection& S, int X, int A, int B, const std::string& Target) {
        TPageItem Item;
        Item.Kind = TKind::Link;
        Item.Boxes = Boxes(S, X, A, B, &Walk::ContentBox);
        Item.From = S.FirstCursor + A;
        Item.To = S.FirstCursor + B;
        Item.Target = Target;
        // The name is sought in three steps: the link's own words, then the first ALT text that is
        // not empty among its pictures, then the target as written.
        Item.Name = Spoken(S, A, B);
        // A picture that is the link speaks for it.
        if (Item.Name.empty())
            for (const auto& Img : S.Images.Items)
                if (Img->Pos >= A && Img->Pos < B && Img->Alt && !Img->Alt->empty()) {
                    Item.Name = *Img->Alt;
                    break;
                }
        if (Item.Name.empty()) Item.Name = Target;
        // A floating picture stands outside the lines of its text.
        for (const auto& Img : S.Images.Items)
            if (Img->Pos >= A && Img->Pos < B && Img->Floats())
                Item.Boxes.push_back(ImageBox(S, X, *Img));
        // A link run that holds no characters, such as one opened at the very end of the
        // paragraph, meets no line and is dropped here.
        if (!Item.Boxes.empty()) Items.push_back(std::move(Item));
    }

    static platform::Rect ImageBox(const TSection& S, int X, const TImageObj& Img) {
        // The picture's Top counts from the section's top and its Left from the cell's left edge,
        // so both need the section's place added.
        const std::int32_t Top = S.LaidTop + Img.Top;
        return {X + Img.Left, static_cast<int>(Top), X + Img.Left + Img.ImageWidth,
                static_cast<int>(Top + Img.ImageHeight)};
    }

    void ImageItem(TSection& S, int X, const TImageObj& Img) {
        const std::int32_t Cursor = S.FirstCursor + Img.Pos;
        TPageItem& Item = Add(TKind::Image, ImageBox(S, X, Img), Cursor, Cursor + 1);
        Item.Name = Img.Alt.value_or("");
        // Name is set before this point because the Add calls below may move Items and leave the
        // reference dangling.
        if (!Img.UseMap) return;
        const html::TMapItem* Map = nullptr;
        // The search runs to the end, so of several maps with the same name the last one is used.
        // No match leaves the picture without areas.
        for (const auto& M : Doc.ClientMaps)
            if (M->MapName == Img.MapName) Map = M.get();
        if (!Map) return;
        const int PX = X + Img.PictureLeft();
        const std::int32_t PY = S.LaidTop + Img.PictureTop();
        for (const auto& Area : Map->Areas) {
            if (Area.Target.empty()) continue;
            platform::Rect Box = Area.Region.Box;
            if (Area.Region.Shape == html::TMapArea::Polygon && !Area.Region.Points.empty()) {
                // The box starts as the first point and grows with the others: (10,5), (30,5) and
                // (20,25) give 10,5 to 30,25.
                Box = {Area.Region.Points[0].x, Area.Region.Points[0].y, Area.Region.Points[0].x,
                       Area.Region.Points[0].y};
                for (const platform::Point& P : Area.Region.Points) {
                    Box.left = std::min(Box.left, P.x);
                    Box.top = std::min(Box.top, P.y);
                    Box.right = std::max(Box.right, P.x);
                    Box.bottom = std::max(Box.bottom, P.y);
                }
            }
            // Within the picture, whatever the area says.
            const int W = Img.ImageWidth - (Img.Framed ? 2 : 0);
            const int H = Img.ImageHeight - (Img.Framed ? 2 : 0);
            // With a framed picture 100 wide, W is 98 and an area reaching to 120 ends at 98. An
            // area wholly outside shrinks to an edge but is still added.
            Box = {std::clamp(Box.left, 0, W), std::clamp(Box.top, 0, H),
                   std::clamp(Box.right, 0, W), std::clamp(Box.bottom, 0, H)};
            TPageItem& A = Add(TKind::Area,
                               {PX + Box.left, static_cast<int>(PY + Box.top), PX + Box.right,
                                static_cast<int>(PY + Box.bottom)},
                               Cursor, Cursor + 1);
            A.Target = Area.Target;
            A.Name = Area.Target;
        }
    }

    void ControlItem(TSection& S, int X, TFormControlBase& C) {
        // A control whose mark lies in no line has no place on the page and gives no item.
        const LineRec* Line = LineOf(S, C.Pos);
        if (!Line) return;
        const int Left = XAt(S, *Line, X, C.Pos);
        const std::int32_t Bottom =
            S.LaidTop + Line->Top + Line->SpaceBefore + std::max(Line->LineHeight, C.WinHeight());
        const std::int32_t Cursor = S.FirstCursor + C.Pos;
        TPageItem& Item = Add(TKind::Control,
                              {Left, static_cast<int>(Bottom - C.WinHeight()), Left + C.WinWidth(),
                               static_cast<int>(Bottom)},
                              Cursor, Cursor + 1);
        // The item borrows the control and must not outlive it.
        Item.Control = &C;
        // The words before a control on its line are what it asks for.
        Item.Name = Spoken(S, Line->Start, C.Pos);
        // Searches backwards from the character before this control for an earlier control's mark,
        // so two fields on a line do not share a label.
        const auto Mark = std::find_if(S.Chars.rbegin() + (S.Len - C.Pos), S.Chars.rend(),
                                       [](char16_t Ch) { return Ch == ControlMark; });
        if (Mark != S.Chars.rend()) {
            // The distance from Mark to rend is the index just after the mark. For "A", mark, "B",
            // mark, the second control at 3 finds the mark at 1, After is 2 and the name is "B". A
            // mark on an earlier line leaves the name taken from the line's start.
            const int After = static_cast<int>(S.Chars.rend() - Mark);
            if (After > Line->Start) Item.Name = Spoken(S, After, C.Pos);
        }
    }

    TSectionList& Doc;
    platform::Canvas& Canvas;
};

// Appends in page order, captions on the side where they are drawn. Starts must come out ascending
// by Cursor, because OffsetOf searches it by halves.
void TextOf(const TCell& Cell, TPageText& Out) {
    for (const auto& Section : Cell.Sections) {
        if (const auto* Table = dynamic_cast<const ThtmlTable*>(Section.get())) {
            if (Table->CaptionAbove && Table->Caption) TextOf(Table->Caption->Cell, Out);
            for (const auto& Row : Table->Rows)
                for (const auto& C : *Row)
                    if (!C->IsFiller()) TextOf(C->Cell, Out);
            if (!Table->CaptionAbove && Table->Caption) TextOf(Table->Caption->Cell, Out);
        } else if (const auto* P = dynamic_cast<const TSection*>(Section.get())) {
            // The blank that ends a paragraph's last word is no text to read.
            int Length = P->Len;
            while (Length > 0 && P->Chars[static_cast<std::size_t>(Length - 1)] == ' ') --Length;
            if (Length == 0) continue;
            // The newline goes in before the offset is recorded, so Offset points at the
            // paragraph's first character. "Hi" and "you" give "Hi", newline, "you" with offsets 0
            // and 3.
            if (!Out.Text.empty()) Out.Text += u'\n';
            Out.Starts.push_back({P->FirstCursor, static_cast<int>(Out.Text.size()), Length});
            for (int I = 0; I < Length; ++I) {
                const char16_t C = P->Chars[static_cast<std::size_t>(I)];
                // One unit replaces one unit, which keeps distances in the text equal to distances
                // between cursor positions.
                Out.Text += C == ImageMark || C == ControlMark ? u'\uFFFC' : C;
            }
        }
    }
}

} // namespace

int TPageText::OffsetOf(std::int32_t Cursor) const {
    // The last paragraph that starts at or before the cursor.
    const auto After =
        std::upper_bound(Starts.begin(), Starts.end(), Cursor,
                         [](std::int32_t C, const TStart& S) { return C < S.Cursor; });
    if (After == Starts.begin()) return 0;
    const TStart& S = *std::prev(After);
    // A cursor beyond the paragraph's trimmed text is held at its end. With a start at cursor 13,
    // offset 3 and length 3, cursor 14 gives 4 and cursor 40 gives 6.
    return S.Offset + std::min<std::int32_t>(Cursor - S.Cursor, S.Length);
}

TPageText PageText(const TSectionList& Doc) {
    TPageText Out;
    TextOf(Doc, Out);
    return Out;
}

std::vector<TPageItem> PageItems(TSectionList& Doc, platform::Canvas& Canvas) {
    Walk W(Doc, Canvas);
    // The document is itself a cell, and starting at X 0 makes the boxes document coordinates.
    W.CellContent(Doc, 0);
    // A member is not moved out by a plain return, so the move is spelled out to spare a copy.
    return std::move(W.Items);
}

} // namespace layout
