// The builder's tables, forms and form controls.
#include "parser/HtmlParser.h"

#include "html/ColourFromText.h"
#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>

namespace parser {

using namespace html;

namespace {

// Deeper tables are ignored as tags (their contents flow on): layout and
// destruction recurse once per level.
constexpr int MaxTableDepth = 1000;
// Counted in characters, not bytes, for both the text and the value of an option.
constexpr std::size_t MaxOptionText = 80;
// A limit in characters for a text area's line, but in bytes for a single token that starts with
// '<'.
constexpr std::size_t MaxLine = 255;
constexpr std::size_t MaxTextAreaRun = 100;

// Taking bytes as unsigned keeps UTF-8 bytes from 0x80 up from counting as blank. In an all-blank
// string b ends up past e, which gives an empty result.
std::string trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return c <= ' '; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

// Both lengths are in characters: with 78 in to and a max of 80, only the first two characters of
// s are added. The test also keeps max - have from wrapping below zero.
void appendCut(std::string& to, const std::string& s, std::size_t max) {
    const std::size_t have = platform::utf8Length(to);
    if (have < max) to.append(platform::utf8Prefix(s, max - have));
}

// VALIGN words; anything else keeps the default.
layout::TVAlign vAlignOf(const TAttributeList& a, layout::TVAlign dflt) {
    using layout::TVAlign;
    const TAttribute* v = a.Find(syVAlign);
    if (!v) return dflt;
    const std::string w = platform::asciiLower(v->Name);
    return w == "top"      ? TVAlign::Top
           : w == "middle" ? TVAlign::Middle
           : w == "bottom" ? TVAlign::Bottom
                           : dflt;
}

// The destructor lowers the count on every way out, also when an exception such as EParseError
// passes through.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

} // namespace

void THtmlParser::BuildTable() {
    if (TableDepth >= MaxTableDepth) {
        Next();
        return;
    }
    DepthGuard guard(TableDepth);
    SymbolSet cellStop;
    for (THtmlSymbol s : {syTableEnd, syTD, syTDEnd, syTR, syTH, syTHEnd, syCaption, syCaptionEnd})
        cellStop.set(s);

    // The open section belongs to the surrounding cell, so it is closed before CurrentCell
    // changes.
    CloseSection();
    layout::TCell* outer = CurrentCell;
    const layout::TJustify savedJustify = Justify;
    const bool savedRtl = Rtl;
    const layout::TFontStyles savedStyle = StyleSet;
    // Null means that no cell is open; the loop and finishCell both go by this.
    CurrentCell = nullptr;

    auto table = std::make_unique<layout::ThtmlTable>(&Document, S.Attributes, Justify);
    auto row = std::make_unique<layout::TCellList>();
    std::unique_ptr<layout::TCellObj> cell;
    // The first row exists from the start, so a TD without a TR has a place to go and the first TR
    // must not push an empty row. With TR TD TR TD, only the second TR pushes a row and the code
    // after the loop pushes the other, two in all.
    bool firstRow = true;
    std::optional<layout::TJustify> rowAlign;
    layout::TVAlign rowVAlign = layout::TVAlign::Middle;
    platform::Colour rowColour =
        platform::NoColour; // BGCOLOR of the row, for cells without their own
    const std::size_t openDivs = DivAligns.size();

    // Ends the open cell, if there is one, so a missing end tag does no harm: the next TD, TH, TR
    // or the table's end calls this too. The section is closed while CurrentCell still points into
    // the cell, before the row takes ownership.
    auto finishCell = [&] {
        if (!CurrentCell) return;
        CloseSection();
        if (cell && CurrentCell == &cell->Cell) row->push_back(std::move(cell));
        cell.reset();
        CurrentCell = nullptr;
    };

    Next();
    // The end of the input ends the table as well, so an unclosed table is still added with the
    // cells read so far.
    while (S.CurSym != syTableEnd && S.CurSym != syEof) {
        switch (S.CurSym) {
        case syText:
            if (CurrentCell) {
                // A cell's flow stopped early (at a BODY end): it goes on.
                BuildFlow(cellStop);
                break;
            }
            // Text between cells goes in front of the table.
            CurrentCell = outer;
            // The outer cell gets this text at once but the table only after the loop, which is
            // what puts the text first.
            BuildFlow(cellStop);
            CloseSection();
            CurrentCell = nullptr;
            break;
        case syTD:
        case syTH: {
            const bool head = S.CurSym == syTH;
            firstRow = false;
            finishCell();
            // A cell runs in its own direction or the table's, and its
            // text stands at that side unless a header centres it.
            Rtl = DirOf().value_or(savedRtl);
            // The cell's own ALIGN wins, then the row's, then the default: a TH in a row with
            // ALIGN=right stands right, and without that it is centred.
            Justify = AlignOf().value_or(rowAlign.value_or(head  ? layout::TJustify::Centre
                                                           : Rtl ? layout::TJustify::Right
                                                                 : layout::TJustify::Left));
            // Bold is set or cleared for each cell, whatever the text around the table has;
            // savedStyle brings that back at the end.
            if (head)
                StyleSet |= layout::fsBold;
            else
                StyleSet &= static_cast<layout::TFontStyles>(~layout::fsBold);
            // The attributes are still those of the TD or TH tag here; the Next below replaces
            // them.
            cell = std::make_unique<layout::TCellObj>(&Document, vAlignOf(S.Attributes, rowVAlign),
                                                      S.Attributes);
            if (!cell->BgColorSet && rowColour != platform::NoColour) {
                cell->BgColorSet = true;
                cell->BgColor = rowColour;
            }
            CurrentCell = &cell->Cell;
            Next();
            BuildFlow(cellStop);
            break;
        }
        case syTDEnd:
        case syTHEnd:
            finishCell();
            Next();
            break;
        case syTR:
            if (firstRow) {
                firstRow = false;
            } else {
                // The last cell must join its row before the row is moved into the table.
                finishCell();
                table->Rows.push_back(std::move(row));
                row = std::make_unique<layout::TCellList>();
            }
            // Each TR sets all three row defaults anew, so nothing carries over from the row
            // before.
            rowAlign = AlignOf();
            rowVAlign = vAlignOf(S.Attributes, layout::TVAlign::Middle);
            rowColour = platform::NoColour;
            if (const TAttribute* a = S.Attributes.Find(syBgColor)) {
                platform::Colour c = 0;
                if (ColourFromText(a->Name, c)) rowColour = c;
            }
            Next();
            break;
        case syCaption:
            finishCell();
            if (const TAttribute* a = S.Attributes.Find(syAlign))
                table->CaptionAbove = platform::asciiLower(a->Name) != "bottom";
            CurrentCell = &table->Caption->Cell;
            Justify = layout::TJustify::Centre;
            Next();
            BuildFlow(cellStop);
            CloseSection();
            CurrentCell = nullptr;
            // Without an end tag the flow stopped at another symbol, such as TR, which is left for
            // the loop to handle.
            if (S.CurSym == syCaptionEnd) Next();
            break;
        default:
            Next();
        }
    }
    // The last row has no TR after it to push it. A table without any cells thus still gets one
    // empty row.
    finishCell();
    table->Rows.push_back(std::move(row));
    CurrentCell = outer;
    CurrentCell->Add(std::move(table));
    StyleSet = savedStyle;
    Justify = savedJustify;
    Rtl = savedRtl;
    // Drops DIVs left open inside the table. The min keeps resize from adding entries when fewer
    // remain than at the start.
    DivAligns.resize(std::min(DivAligns.size(), openDivs));
    Next();
}

void THtmlParser::HandleFormTag() {
    // There is no stack of forms: a FORM inside another replaces it, and one end tag leaves none
    // open.
    OpenForm = S.CurSym == syForm ? &layout::ThtmlForm::Create(Document, S.Attributes) : nullptr;
    if (!S.InPre) Next();
}

void THtmlParser::HandleControl(int Level) {
    // Kept because BuildSelect reads on and changes CurSym.
    const THtmlSymbol which = S.CurSym;
    EnsureSection(Level);
    layout::TFormControlBase* control =
        CurrentSection->InsertControl(which, Document, OpenForm, S.Attributes);
    if (which == sySelect)
        BuildSelect(control);
    else if (which == syTextArea)
        BuildTextArea(control);
    // Inside PRE the caller goes on character by character.
    if (!S.InPre) Next();
}

void THtmlParser::BuildSelect(layout::TFormControlBase* Control) {
    // Null for a control of another type; the contents are then still read up to the end tag, but
    // no option is added.
    auto* list = dynamic_cast<layout::TListBoxFormControlObj*>(Control);
    std::string text, value;
    bool selected = false, inOption = false;
    auto flush = [&] {
        text = trimmed(text);
        if (text.empty()) return; // an empty option's value goes to the next one
        if (inOption && list) list->AppendOption(value, selected, text);
        text.clear();
        value.clear();
        selected = false;
    };
    Next();
    while (S.CurSym != sySelectEnd && S.CurSym != syEof) {
        if (S.CurSym == syText) {
            if (inOption) appendCut(text, S.TokenText, MaxOptionText);
        } else if (S.CurSym == syOption || S.CurSym == syOptionEnd) {
            // Must come before the lines below, since selected and value still describe the option
            // that just ended.
            flush();
            inOption = S.CurSym == syOption;
            if (inOption) {
                selected = S.Attributes.Find(sySelected) != nullptr;
                if (const TAttribute* v = S.Attributes.Find(syValue))
                    value = platform::utf8Prefix(v->Name, MaxOptionText);
            }
        }
        Next();
    }
    flush();
    // Runs after the last option is in. The reference cast throws if a control is not a
    // TFormControlObj.
    if (Control) dynamic_cast<layout::TFormControlObj&>(*Control).RestoreDefault();
}

void THtmlParser::BuildTextArea(layout::TFormControlBase* Control) {
    auto* area = dynamic_cast<layout::TTextAreaFormControlObj*>(Control);
    // The contents are raw: no entities, no tags but the end tag, blanks kept.
    enum class Tok { Eof, LineEnd, End, Other };
    std::string token;
    // Reads characters straight from the scanner, past its symbols. A tag's token stops before the
    // blank or '>', so "</textarea >" matches too, while "<b>" gives "<b" and then a run starting
    // with '>'.
    auto next = [&]() -> Tok {
        token.clear();
        if (S.CurChar == EofChar) return Tok::Eof;
        if (S.CurChar == CR) {
            S.Advance();
            return Tok::LineEnd;
        }
        if (S.CurChar == '<') {
            do {
                if (token.size() < MaxLine) token.push_back(S.CurChar);
                S.Advance();
            } while (S.CurChar != ' ' && S.CurChar != CR && S.CurChar != '>' &&
                     S.CurChar != EofChar);
            return platform::asciiLower(token) == "</textarea" ? Tok::End : Tok::Other;
        }
        // A run ends only where a character starts: a three-byte character begun at byte 99 is
        // finished, giving 102 bytes. appendCut can therefore count whole characters.
        while (S.CurChar != CR && S.CurChar != '<' && S.CurChar != EofChar &&
               (token.size() < MaxTextAreaRun || !platform::startsUtf8Char(S.CurChar))) {
            token.push_back(S.CurChar);
            S.Advance();
        }
        return Tok::Other;
    };
    std::string line;
    for (Tok t = next(); t != Tok::End && t != Tok::Eof; t = next()) {
        if (t == Tok::LineEnd) {
            if (area) area->AppendLine(line);
            line.clear();
        } else {
            appendCut(line, token, MaxLine);
        }
    }
    while (S.CurChar != '>' && S.CurChar != EofChar) S.Advance();
    // Leaves the scanner just behind the end tag, where the caller's Next goes on.
    if (S.CurChar == '>') S.Advance();
    // A line end right before the end tag adds no empty line, whereas empty lines further up are
    // kept by the loop.
    if (area && !line.empty()) area->AppendLine(line);
    if (area) area->RestoreDefault();
}

} // namespace parser
