#pragma once

#include "html/HtmlScanner.h"
#include "layout/Alignment.h"
#include "layout/Fonts.h"
#include "layout/ListMarker.h"

#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace layout {
class TCell;
class TFormControlBase;
class TSection;
class TSectionBase;
class TSectionList;
class ThtmlForm;
} // namespace layout

namespace parser {

// Anchor names (upper case) and the section where each stands.
using TAnchorNames = std::map<std::string, layout::TSectionBase*>;

// What a parse collects besides the document.
struct TParsedDocument {
    std::string DocTitle;
    std::string DocBase;
};

// One-pass builder: reads HTML symbols and builds the document model as it
// goes, with no tree in between. One parser object runs one parse at a time.
class THtmlParser {
public:
    THtmlParser(layout::TSectionList& Document, TAnchorNames& AnchorNames);
    ~THtmlParser();

    // A file that cannot be read raises platform::EStreamError; a comment
    // left open at the end quietly ends the document.
    void ParseFile(const std::string& FileName);
    // Lines and streams let EParseError pass after the document got what was
    // read so far.
    void ParseLines(const std::vector<std::string>& Lines);
    void ParseStream(platform::Stream& Stream);

    std::string DocTitle;
    std::string DocBase;

    static constexpr std::size_t MaxFonts = 25;
    // Lists nested deeper than this continue at this level; their tags are
    // still matched, so the structure after them is kept.
    static constexpr int MaxListLevel = 40;

private:
    using SymbolSet = std::bitset<256>;

    void Parse();
    void Finish();
    // Every tag's ID is noted on the way, to become an anchor at the section
    // that takes what follows it.
    void Next() {
        S.NextSymbol();
        if (!S.TagId.empty()) PendingIds.push_back(std::move(S.TagId));
    }
    void PlacePendingIds() {
        if (!PendingIds.empty()) PlaceIds();
    }
    void PlaceIds();

    // The builder's steps.
    void BuildFlow(const SymbolSet& StopSet);
    // Builds what the current tag stands for, if it is one of the tags every
    // flow of text shares; false, with nothing read, when it is not.
    bool HandleTag(int Level);
    void BuildList(int Level, html::THtmlSymbol ListSym, const SymbolSet& StopSet);
    void BuildPre(int Level);
    // XMP and LISTING: their raw contents as preformatted lines.
    void BuildRawPre(int Level);
    // The fixed font and the first line of a PRE, XMP or LISTING block, and
    // after its last line the font back and the next symbol.
    void StartPreBlock(int Level);
    void EndPreBlock();
    void NewPreLine(int Level);
    void EndPreLine(int Level);
    // Preformatted text as written: line ends end lines, tabs reach the next
    // multiple of 8 columns.
    void AddPreText(std::string_view Text, int Level);
    void HandleDiv(int Level);
    // The open paragraph is a list item that holds nothing yet, so a block
    // that starts here is its content, beside its marker.
    bool AtEmptyItem() const;
    // Hands the marker of an empty item on to the next section made, which
    // takes the item's place.
    void PassMarkerOn();
    // The new open section takes the marker passed on, if one waits.
    void TakePendingMarker();
    // Nothing but white space stands between a list that ended and here.
    bool AfterList() const;
    void BuildMap();
    bool FontAttributes(html::THtmlSymbol Sym, bool InPre);
    bool StepFontSize(html::THtmlSymbol Sym);
    void DoAnchor(int Level, bool InPre);
    void DoAnchorEnd(bool InPre);
    void FlushPre();
    void DoBody();

    // Tables and form controls, built in a source of their own. Each is
    // called with CurSym on its start tag and leaves the scanner on the
    // symbol that follows what it consumed.
    void BuildTable();                                     // CurSym syTable
    void HandleFormTag();                                  // syForm, syFormEnd
    void HandleControl(int Level);                         // syInput, sySelect, syTextArea
    void BuildSelect(layout::TFormControlBase* Control);   // after a SELECT's control
    void BuildTextArea(layout::TFormControlBase* Control); // after a TEXTAREA's control

    // Section and font helpers.
    void CloseSection();
    // Before a section is freed without being added: no anchor may point to it.
    void ForgetAnchors(const layout::TSectionBase* Section);
    // After an error: removes anchors whose sections did not reach the document.
    void DropLostAnchors();
    void EnsureSection(int Level);
    void NewSection(int Level, layout::TJustify Align);
    layout::TMyFont& TopFont() { return FontStack.back(); }
    bool PushFont();
    // The top font again in the document's fixed face at 10 points (TT, PRE).
    bool PushFixedFont();
    void PopFont();
    void ApplyFont();
    // The ALIGN attribute of the tag in hand, when it names a known side.
    std::optional<layout::TJustify> AlignOf() const;
    // The DIR attribute of the tag in hand: right to left or not, when it
    // names a direction.
    std::optional<bool> DirOf() const;
    // New paragraphs run in that direction and stand at its side.
    void SetDirection(bool RightToLeft);
    void SetStyle(layout::TFontStyles Style, bool On);
    // F with the styles in force added.
    layout::TMyFont Styled(const layout::TMyFont& F) const;
    // The font of a new section: F styled; a new section starts on the line.
    layout::TMyFont SectionFont(const layout::TMyFont& F);

    html::THtmlScanner S;
    layout::TSectionList& Document;
    TAnchorNames& AnchorNames;
    layout::TCell* CurrentCell = nullptr;
    std::unique_ptr<layout::TSection> CurrentSection;
    std::vector<layout::TMyFont> FontStack;
    std::string LinkTarget;
    bool InLink = false;
    layout::TJustify Justify = layout::TJustify::Left;
    int BaseFontSize = 3;
    std::string PreLine;                 // PRE text not yet handed to its section
    std::size_t PreChars = 0;            // the characters in PreLine
    std::size_t PreColumn = 0;           // the characters on the PRE line so far, for tabs
    std::vector<std::string> PendingIds; // IDs not yet placed at a section
    bool Rtl = false; // the direction of new paragraphs: DIR of HTML, BODY, DIV or a cell
    // What each open DIV replaced.
    struct TDivState {
        layout::TJustify Justify;
        bool Rtl;
    };
    std::vector<TDivState> DivAligns;
    // The marker of an item whose first block is built in sections of its own.
    struct TMarker {
        layout::TListKind Kind;
        int Number;
        layout::TListStyle Style;
    };
    std::optional<TMarker> PendingMarker;
    int ExtraListDepth = 0; // lists opened beyond MaxListLevel
    int TableDepth = 0;     // for the table builder's own nesting limit
    // The form that new controls join: set at FORM, cleared at its end tag
    // (a FORM without one stays open to the end of the page).
    layout::ThtmlForm* OpenForm = nullptr;
    // The styles in force (B, I, U and the like) and SUB or SUP, which every
    // new or changed font takes.
    layout::TFontStyles StyleSet = 0;
    layout::TSubSup SubSup = layout::TSubSup::None;
};

// The entry points the viewer calls.
TParsedDocument ParseHtmlFile(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                              const std::string& FileName);
TParsedDocument ParseHtmlLines(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                               const std::vector<std::string>& Lines);
TParsedDocument ParseHtmlStream(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                                platform::Stream& Stream);

// Font sizes on the document's scale (12 normal) for HTML sizes 1 to 7.
inline constexpr int FontSizes[7] = {8, 10, 12, 14, 18, 24, 36};
inline constexpr int PreFontSizes[7] = {7, 8, 10, 12, 15, 20, 30};
int HeadingSize(int Level);

} // namespace parser
