#pragma once

#include "layout/Alignment.h"
#include "layout/Fonts.h"
#include "layout/ImageObj.h"
#include "layout/ListMarker.h"
#include "layout/SectionBase.h"

#include "html/Attributes.h"
#include "html/HtmlSymbols.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

class TFormControlBase;
class ThtmlForm;

// The two marker characters that stand for embedded objects in a text.
inline constexpr char16_t ImageMark = 4;
inline constexpr char16_t ControlMark = 2;
// AppendText drops tokens once a paragraph holds more than this.
inline constexpr int MaxSectionChars = 20000;

// One laid-out line of a paragraph, placed once by the layout.
struct LineRec {
    int Start = 0; // index into the section's text
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineHeight = 0;
    std::int32_t ImageLineHeight = 0;
    int CharCount = 0;
    int Descent = 0;
    int LineIndent = 0;   // from the cell's left edge
    std::int32_t Top = 0; // from the section's top
    // The rows the line may paint, from its top: its box (the advance, or
    // the pictures beside it when they reach further) and the ink of its
    // glyphs, which may stand above or below the box.
    std::int32_t InkTop = 0, InkBottom = 0;

    std::int32_t Advance() const { return SpaceBefore + LineHeight + SpaceAfter; }
};

// A paragraph: text with its font runs, images and form controls, broken
// into lines for the width available.
class TSection : public TSectionBase {
public:
    TSection(TDocumentState& Doc, int Level, const TMyFont& AFont, std::string_view Href,
             TJustify Justify);
    TSection(TDocumentState* NewOwner, const TSection& Source);
    ~TSection() override;

    std::u16string Chars; // the text, UTF-16 (std::u16string keeps the zero that follows it)
    TFontList Fonts;
    TImageList Images;
    std::vector<TFormControlBase*> FormControls; // the controls belong to their form
    int Level = 0;
    int Indent = 0;
    int ItemNumber = 0;
    std::vector<LineRec> Lines;
    TMyFont SectionFont;
    TListKind ListKind = TListKind::None;
    TListStyle ListStyle = TListStyle::Default;
    bool Plain = false;       // an item of a PLAIN list: no bullet
    bool RightToLeft = false; // the paragraph's direction, for the order of its lines
    TJustify Justify = TJustify::Left;
    std::uint8_t ClearType = 0;
    int ListIndentX = 0;

    // S is UTF-8, as the scanner hands text on.
    virtual void AppendText(std::string_view S);
    // NewFont carries the builder's styles; Shift sets the run below or
    // above the line, in three quarters of its size.
    void SwitchFont(TDocumentState& List, const TMyFont& NewFont, TSubSup Shift = TSubSup::None);
    void SetLink(html::THtmlSymbol Sym, TDocumentState& List, const TMyFont& NewFont,
                 const std::string& Target, TSubSup Shift = TSubSup::None);
    void InsertImage(const html::TAttributeList& Attributes);
    // Creates INPUT, SELECT or TEXTAREA at the end of the text; it joins
    // OpenForm, the form the builder has open (see CreateFormControl).
    TFormControlBase* InsertControl(html::THtmlSymbol Which, TDocumentState& NewOwner,
                                    ThtmlForm*& OpenForm, const html::TAttributeList& Attributes);
    // Puts a control's marker at the end of the text.
    void AddControl(TFormControlBase& Control);
    TJustify MarkBreak();
    void ApplyClear(const html::TAttributeList& Attributes);

    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                          std::int32_t To) const override;
    std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                             int& MaxWidth, std::int32_t& NextPos) override;
    void Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const override;
    bool LinkAt(platform::Canvas& Canvas, int X, std::int32_t Y, std::string& RunLink) override;
    std::int32_t PositionAt(platform::Canvas& Canvas, int X, std::int32_t Y, int& XR,
                            std::int32_t& YR, int& CaretHt, TCell*& SCell, bool Nearest) override;
    std::int32_t SearchFrom(std::int32_t From, std::u16string_view ToFind, bool MatchCase) override;
    bool PositionToPoint(platform::Canvas& Canvas, std::int32_t Cursor, int& X,
                         std::int32_t& Y) override;
    void RefreshFonts() override;
    void WidthRange(platform::Canvas& Canvas, int& Min, int& Max) override;
    const char* ClassName() const override { return "TSection"; }

    // Width of N characters from P: text extents, inline images and controls.
    int MeasureRun(platform::Canvas& Canvas, int P, int N, bool TrimSpaces);

protected:
    // Preformatted text keeps every blank and is never broken.
    virtual bool IsPreformatted() const { return false; }
    void AppendRaw(std::string_view S);
    // The list marker of the first line of a numbered or bulleted item (or
    // of the block that begins one). BaselineY and BandTop are window rows.
    void DrawMarker(platform::Canvas& Canvas, const TPainting& Paint, int RefX, int BaselineY,
                    int BandTop, int LineHeight) const;
    int ClearGap(const IndentManager& Margins, std::int32_t Y) const;
    void MeasureFonts(platform::Canvas& Canvas);
    void SizeImages(platform::Canvas& Canvas);

private:
    bool IsBreakChar(int I) const {
        const char16_t C = Chars[static_cast<std::size_t>(I)];
        return C == ' ' || C == ImageMark || C == ControlMark;
    }
    // East Asian wide characters break like words of their own.
    bool IsWide(int I) const;
    // A wide character stands on either side of the boundary before I, and
    // I is not the second half of a surrogate pair. Text below the first
    // wide block, most text, is answered at once.
    bool WideBoundary(int I) const {
        const std::size_t J = static_cast<std::size_t>(I);
        return (Chars[J] >= 0x1100 || Chars[J - 1] >= 0x1100) && WideBoundarySlow(I);
    }
    bool WideBoundarySlow(int I) const;
    // A line may end after character I.
    bool BreakAfter(int I) const { return IsBreakChar(I) || (I + 1 < Len && WideBoundary(I + 1)); }
    // Characters from Pos to the next image or control (0 when one stands
    // at Pos, 9999 when none follows).
    int ImageDistance(int Pos) const;
    int ControlDistance(int Pos) const;
    TFormControlBase* ControlAt(int Pos) const;
    // How many characters from P fit in Width; floats met at the line start
    // are placed when Margins is given, later ones go to Deferred.
    int CountFitting(platform::Canvas& Canvas, int Width, int P, int Max, std::int32_t Y,
                     IndentManager* Margins, int& ImgHt, std::vector<TImageObj*>* Deferred);
    // Every character from From to To (both included) is a floating image.
    bool FloatsOnly(int From, int To) const;
    // The length of the line that starts at P when N characters fit.
    int ChooseBreak(int P, int N) const;
    void FormatLine(platform::Canvas& Canvas, int& P, int K, std::int32_t& Y,
                    IndentManager& Margins, int ImgHt, std::vector<TImageObj*>& Deferred,
                    bool First, int Gap);
    // Where the pictures of a line just laid out stand, and its ink.
    void PlaceImages(platform::Canvas& Canvas, const LineRec& Line);
    // Above and Below: how far the line's glyphs reach from its baseline.
    void MeasureInk(platform::Canvas& Canvas, LineRec& Line, int Above, int Below) const;
    void DrawLineText(platform::Canvas& Canvas, const TPainting& Paint, const LineRec& Line, int X,
                      int VisibleWidth) const;
    // What a line draws in one go: an image, a control, or text of one run,
    // one selection state and one direction, from From to To.
    struct TLinePiece {
        int From, To;
        bool RightToLeft;
    };
    // The pieces of a line in the order they stand from left to right: the
    // line's directions resolved as a whole with the paragraph's (the
    // canvas knows the characters' types), so blanks and punctuation
    // between scripts stand where readers expect them.
    std::vector<TLinePiece> LinePieces(platform::Canvas& Canvas, const LineRec& Line, int SelA,
                                       int SelB) const;
    // A line whose pieces do not stand in reading order.
    bool Reordered(const LineRec& Line) const;
    // On such a line: the character under X (from the line's indent) and
    // the window X of its edges on the side it is read from and the other
    // (its left and right edge for left-to-right text); -1 past the line.
    int VisualCharAt(platform::Canvas& Canvas, const LineRec& Line, int X, int& From, int& To);
    // The line that holds Y (relative to the top), its top and the
    // characters before it; -1 when none, or with Nearest the line nearest
    // to Y.
    int LineAt(std::int32_t Y, std::int32_t& LineTop, int& CharsBefore, bool Nearest = false) const;
    int TextExtent(platform::Canvas& Canvas, int P, int N);

    int LeadingFloats = 0; // the text so far starts with this many floating images
};

} // namespace layout
