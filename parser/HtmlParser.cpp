/*
 * Turns HTML text into layout sections: Parse prepares the state, BuildFlow and BuildList walk the
 * symbols, and HandleTag serves the tags both have in common. Text gathers in CurrentSection,
 * which CloseSection hands to CurrentCell; a section opened later takes its font from the top of
 * FontStack plus StyleSet. A list marker or an anchor name with no section to hold it waits in
 * PendingMarker or PendingIds for a later one. Preformatted text is read character by character
 * and buffered in PreLine, so it has to be flushed before the font or link changes. Finish stores
 * the open section and clears the font stack on success and on error alike.
 */
#include "parser/HtmlParser.h"

#include "html/ClientMaps.h"
#include "html/ColourFromText.h"
#include "layout/Cell.h"
#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/Limits.h"
#include "layout/ListItems.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

namespace parser {

using namespace html;

namespace {

constexpr std::size_t MaxString = 255;

// The limit counts characters, not bytes, and covers the whole of To: with 250 characters there
// and the default limit of 255, only the first 5 of S are added.
void AppendCut(std::string& To, const std::string& S, std::size_t Max = MaxString) {
    const std::size_t Have = platform::utf8Length(To);
    if (Have < Max) To.append(platform::utf8Prefix(S, Max - Have));
}

bool IsListStart(THtmlSymbol Sym) {
    return Sym == syOL || Sym == syUL || Sym == syDir || Sym == syMenu || Sym == syDL;
}

// The end of a block quote counts too, because BuildList runs block quotes as lists without
// markers.
bool IsListEnd(THtmlSymbol Sym) {
    return Sym == syOLEnd || Sym == syULEnd || Sym == syDirEnd || Sym == syMenuEnd ||
           Sym == syDLEnd || Sym == syBlockQuoteEnd;
}

int ColourFlagged(platform::Colour C) {
    return C | platform::PaletteRelative;
}

} // namespace

// Level 3 gives Sizes[2], which is 15. A level outside 1 to 6 gives 12, the size Parse sets for
// plain text.
int HeadingSize(int Level) {
    static constexpr int Sizes[] = {24, 18, 15, 12, 10, 8};
    return Level >= 1 && Level <= 6 ? Sizes[Level - 1] : 12;
}

THtmlParser::THtmlParser(layout::TSectionList& ADocument, TAnchorNames& AAnchorNames)
    : Document(ADocument), AnchorNames(AAnchorNames) {}

THtmlParser::~THtmlParser() = default;

// The styles are added to a copy, so the fonts on the stack never carry them. That lets tags
// overlap: bold that is switched on before a FONT tag and off inside it does not come back when
// the FONT end pops the stack.
layout::TMyFont THtmlParser::Styled(const layout::TMyFont& F) const {
    layout::TMyFont Result = F;
    Result.AddStyles(StyleSet);
    return Result;
}

// Has a side effect besides returning the font: a new section starts on the normal line, so an
// open subscript or superscript ends here.
layout::TMyFont THtmlParser::SectionFont(const layout::TMyFont& F) {
    SubSup = layout::TSubSup::None;
    return Styled(F);
}

// --- Driver ----------------------------------------------------------------

void THtmlParser::ParseFile(const std::string& FileName) {
    platform::FileStream file(FileName, platform::FileStream::Mode::Read);
    S.SetFile(file);
    // Parse has already run Finish when the error arrives, so what was read up to then stays in
    // the document and the caller gets a normal result. ParseLines and ParseStream let the same
    // error through.
    try {
        Parse();
    } catch (const EParseError&) {
        // An open comment at the end of a file ends the document quietly.
    }
}

void THtmlParser::ParseLines(const std::vector<std::string>& Lines) {
    S.SetLines(Lines);
    Parse();
}

void THtmlParser::ParseStream(platform::Stream& Stream) {
    S.SetStream(Stream);
    Parse();
}

// The source must already be set in S. All state left by an earlier run is put back first, and the
// base font is pushed before the first section is made, since NewSection and ApplyFont read the
// top of the stack.
void THtmlParser::Parse() {
    CurrentCell = &Document;
    S.InPre = false;
    FontStack.clear();
    layout::TMyFont base;
    base.name = Document.FontName;
    base.colour = Document.FontColor;
    base.SetNominalSize(Document, 12);
    FontStack.push_back(base);
    LinkTarget.clear();
    InLink = false;
    BaseFontSize = 3;
    DocTitle.clear();
    DocBase.clear();
    Justify = layout::TJustify::Left;
    StyleSet = 0;
    SubSup = layout::TSubSup::None;
    ExtraListDepth = 0;
    TableDepth = 0;
    PreLine.clear();
    PendingIds.clear();
    DivAligns.clear();
    Rtl = false;
    PendingMarker.reset();
    OpenForm = nullptr;
    CurrentSection = std::make_unique<layout::TSection>(Document, 0, SectionFont(base), "",
                                                        layout::TJustify::Left);
    S.Attributes.Clear();
    try {
        // Advance loads the first character and Next makes the first symbol from it; BuildFlow
        // expects a symbol to be current.
        S.Advance();
        Next();
        BuildFlow({});
    } catch (...) {
        // Finish comes first, because it decides whether the open section joins the document; only
        // then can DropLostAnchors tell which sections were kept.
        Finish();
        DropLostAnchors();
        throw;
    }
    Finish();
}

namespace {

// Gathers the sections of a cell and, through tables, those of nested cells and captions at any
// depth. Places in a row that hold no cell are skipped.
void CollectSections(const layout::TCell& Cell,
                     std::unordered_set<const layout::TSectionBase*>& Out) {
    for (const auto& section : Cell.Sections) {
        Out.insert(section.get());
        const auto* table = dynamic_cast<const layout::ThtmlTable*>(section.get());
        if (!table) continue;
        for (const auto& row : table->Rows)
            for (const auto& cell : *row)
                if (cell) CollectSections(cell->Cell, Out);
        if (table->Caption) CollectSections(table->Caption->Cell, Out);
    }
}

} // namespace

void THtmlParser::DropLostAnchors() {
    // An error inside a table unwinds the table under construction; anchors
    // that named its sections must not outlive them.
    std::unordered_set<const layout::TSectionBase*> kept;
    // The pointers in AnchorNames are only compared with the kept ones, not followed, so entries
    // whose section is already gone can be removed here.
    CollectSections(Document, kept);
    std::erase_if(AnchorNames, [&](const auto& entry) { return !kept.contains(entry.second); });
}

void THtmlParser::Finish() {
    // The attributes of the last tag must not affect the section that EnsureSection may open for
    // the waiting IDs.
    S.Attributes.Clear();
    // IDs of the last tags name the end of the page.
    if (!PendingIds.empty() && CurrentCell == &Document) EnsureSection(0);
    // After an error inside a table the current cell may belong to a table
    // that no longer exists; the open section then goes with it.
    if (CurrentSection && CurrentCell == &Document) CurrentCell->Add(std::move(CurrentSection));
    // Still set only when the section was not handed over above. Its anchors must go before it is
    // destroyed, or they would point at freed memory.
    if (CurrentSection) ForgetAnchors(CurrentSection.get());
    CurrentSection.reset();
    CurrentCell = &Document;
    FontStack.clear();
}

// --- Helpers ---------------------------------------------------------------

void THtmlParser::ForgetAnchors(const layout::TSectionBase* Section) {
    std::erase_if(AnchorNames, [&](const auto& entry) { return entry.second == Section; });
}

// Leaves CurrentSection null in every case, so the next text opens a section of its own through
// EnsureSection. Calling it with nothing open does nothing.
void THtmlParser::CloseSection() {
    if (!CurrentSection) return;
    if (CurrentCell) CurrentCell->Add(std::move(CurrentSection));
    CurrentSection.reset();
}

// Replaces CurrentSection without storing it, so an open section must go through CloseSection
// first or its text is lost. The new section also takes over a waiting list marker and waiting
// IDs.
void THtmlParser::NewSection(int Level, layout::TJustify Align) {
    CurrentSection = std::make_unique<layout::TSection>(Document, Level, SectionFont(TopFont()),
                                                        LinkTarget, Align);
    TakePendingMarker();
    CurrentSection->RightToLeft = Rtl;
    PlacePendingIds();
}

void THtmlParser::EnsureSection(int Level) {
    if (!CurrentSection) NewSection(Level, Justify);
    PlacePendingIds();
}

// Needs an open section when a marker is waiting. The marker is cleared after use, so one item
// number cannot appear on two sections.
void THtmlParser::TakePendingMarker() {
    if (!PendingMarker) return;
    CurrentSection->ListKind = PendingMarker->Kind;
    CurrentSection->ItemNumber = PendingMarker->Number;
    CurrentSection->ListStyle = PendingMarker->Style;
    PendingMarker.reset();
}

// Without an open section the IDs keep waiting. Names are stored in upper case, and a name used
// twice points at the later section.
void THtmlParser::PlaceIds() {
    if (!CurrentSection) return;
    for (const std::string& id : PendingIds)
        AnchorNames[platform::asciiUpper(id)] = CurrentSection.get();
    PendingIds.clear();
}

// True while a numbered or bulleted item has its marker but no text yet, so that a block starting
// there can share the marker's line.
bool THtmlParser::AtEmptyItem() const {
    return CurrentSection && CurrentSection->Len == 0 &&
           (CurrentSection->ListKind == layout::TListKind::Numbered ||
            CurrentSection->ListKind == layout::TListKind::Bulleted);
}

// Removes an empty item so that the block after it can carry the marker: with a PRE right after
// item 3, the first preformatted line gets the number 3. A plain item passes on its anchors but no
// marker.
void THtmlParser::PassMarkerOn() {
    if (!AtEmptyItem()) return;
    const layout::TSection& item = *CurrentSection;
    if (!item.Plain) PendingMarker = TMarker{item.ListKind, item.ItemNumber, item.ListStyle};
    // Its anchors go with the marker to the section that takes its place.
    for (auto it = AnchorNames.begin(); it != AnchorNames.end();) {
        if (it->second == &item) {
            PendingIds.push_back(it->first);
            it = AnchorNames.erase(it);
        } else {
            ++it;
        }
    }
    // Must stay last, since item refers to this section and the loop above compares against its
    // address.
    CurrentSection.reset();
}

// Copies the top font, so a caller changes just what its tag asks for. On false nothing was
// pushed, and changing TopFont would then alter the enclosing font.
bool THtmlParser::PushFont() {
    if (FontStack.size() >= MaxFonts) return false;
    FontStack.push_back(FontStack.back());
    return true;
}

bool THtmlParser::PushFixedFont() {
    if (!PushFont()) return false;
    TopFont().name = Document.FixedFaceName;
    TopFont().SetNominalSize(Document, 10);
    TopFont().Fixed = true;
    return true;
}

// The base font stays on the stack, so TopFont remains valid however many stray end tags arrive.
void THtmlParser::PopFont() {
    if (FontStack.size() > 1) FontStack.pop_back();
}

// With no section open there is nothing to switch; the next one picks up the same font through
// SectionFont.
void THtmlParser::ApplyFont() {
    if (CurrentSection) CurrentSection->SwitchFont(Document, Styled(TopFont()), SubSup);
}

// An absent or unknown ALIGN gives no value, which leaves the caller to choose the fallback
// through value_or.
std::optional<layout::TJustify> THtmlParser::AlignOf() const {
    using layout::TJustify;
    if (const TAttribute* a = S.Attributes.Find(syAlign)) {
        const std::string v = platform::asciiLower(a->Name);
        // Justified lines are left-aligned lines, as their last lines are.
        if (v == "left" || v == "justify") return TJustify::Left;
        if (v == "center") return TJustify::Centre;
        if (v == "right") return TJustify::Right;
    }
    return std::nullopt;
}

std::optional<bool> THtmlParser::DirOf() const {
    if (const TAttribute* a = S.Attributes.Find(syDirAttr)) {
        const std::string v = platform::asciiLower(a->Name);
        if (v == "rtl") return true;
        if (v == "ltr") return false;
    }
    return std::nullopt;
}

// Also resets the alignment to the side where the direction starts, so a caller that honours ALIGN
// has to read it afterwards, as HandleDiv does. A section that already has text keeps its own
// direction.
void THtmlParser::SetDirection(bool RightToLeft) {
    Rtl = RightToLeft;
    Justify = RightToLeft ? layout::TJustify::Right : layout::TJustify::Left;
    if (CurrentSection && CurrentSection->Len == 0) {
        CurrentSection->RightToLeft = Rtl;
        CurrentSection->Justify = Justify;
    }
}

// Styles are flags, not counters: in a B that holds a STRONG, the end of the STRONG already
// switches bold off.
void THtmlParser::SetStyle(layout::TFontStyles Style, bool On) {
    if (On)
        StyleSet |= Style;
    else
        StyleSet &= static_cast<layout::TFontStyles>(~Style);
    ApplyFont();
}

void THtmlParser::FlushPre() {
    // Done even when no text is waiting, so that an ID names the line it stands on.
    PlacePendingIds();
    if (PreLine.empty()) return;
    EnsureSection(0);
    CurrentSection->AppendText(PreLine);
    PreLine.clear();
    // PreColumn is left alone, because the line goes on after a flush and its tab stops must still
    // fit.
    PreChars = 0;
}

// --- The body --------------------------------------------------------------

void THtmlParser::BuildFlow(const SymbolSet& StopSet) {
    while (S.CurSym != syEof && S.CurSym != syBodyEnd) {
        const THtmlSymbol sym = S.CurSym;
        switch (sym) {
        case syTitle:
            Next();
            // The title may come as several text symbols; they are joined up to the 255 character
            // limit.
            while (S.CurSym == syText) {
                AppendCut(DocTitle, S.TokenText);
                Next();
            }
            break;
        case syHtml:
            if (const auto dir = DirOf()) SetDirection(*dir);
            Next();
            break;
        case syBody:
            DoBody();
            Next();
            break;
        case syHR:
            CloseSection();
            CurrentCell->Add(std::make_unique<layout::THorzLine>(S.Attributes));
            Next();
            break;
        case syBase:
            if (const TAttribute* a = S.Attributes.Find(syHref))
                DocBase = platform::utf8Prefix(a->Name, MaxString);
            Next();
            break;
        case syOL:
        case syUL:
        case syDir:
        case syMenu:
        case syDL:
            // Two lists with no text between them would otherwise run together, so a gap is put
            // between them.
            if (AfterList()) CurrentCell->Add(std::make_unique<layout::TParagraphSpace>());
            BuildList(1, sym, StopSet);
            Next();
            break;
        case syBlockQuote:
            // A quote at the start of a list item takes over the item's marker. CloseSection then
            // has work only if the open section was something else.
            PassMarkerOn();
            CloseSection();
            BuildList(1, sym, StopSet);
            Next();
            break;
        default:
            // HandleTag is asked before StopSet, so a stop symbol that HandleTag knows is handled
            // and does not end the flow.
            if (HandleTag(0)) break;
            if (StopSet.test(sym)) return;
            Next();
        }
    }
    Next();
}

void THtmlParser::DoBody() {
    // Once the cell holds a section, a BODY tag comes too late and its attributes are ignored.
    if (CurrentCell->Count() > 0) return;
    if (const auto dir = DirOf()) SetDirection(*dir);
    // The text before BODY (white space between head tags) is dropped; any
    // anchor that named it moves to the body's first paragraph.
    layout::TSection* old = CurrentSection.get();
    CurrentSection.reset();
    for (const auto& a : S.Attributes) {
        platform::Colour c = 0;
        switch (a.Which) {
        case syBackground:
            Document.ApplyBackImage(a.Name);
            break;
        case syText:
            if (ColourFromText(a.Name, c)) {
                // Parse built the font stack from the document's colour before BODY was read, so
                // the colour has to be set in both places.
                TopFont().colour = ColourFlagged(c);
                Document.FontColor = ColourFlagged(c);
            }
            break;
        case syBgColor:
            if (ColourFromText(a.Name, c)) Document.ApplyBackColor(ColourFlagged(c));
            break;
        case syLink:
            if (ColourFromText(a.Name, c)) Document.HotSpotColor = ColourFlagged(c);
            break;
        default:
            break;
        }
    }
    CurrentSection = std::make_unique<layout::TSection>(Document, 0, SectionFont(FontStack.front()),
                                                        "", Justify);
    CurrentSection->RightToLeft = Rtl;
    // The old section is already deleted; its address serves only to find the entries that have to
    // move.
    for (auto& [name, section] : AnchorNames)
        if (old && section == old) section = CurrentSection.get();
}

namespace {

// The tags that switch bold, italic or underline on or off.
struct StyleSwitch {
    layout::TFontStyles Style;
    bool On;
};

// Used by HandleTag and BuildPre alike, so the same tags switch styles in normal and in
// preformatted text.
std::optional<StyleSwitch> StyleSwitchOf(THtmlSymbol Sym) {
    switch (Sym) {
    case syB:
    case syStrong:
        return StyleSwitch{layout::fsBold, true};
    case syBEnd:
    case syStrongEnd:
        return StyleSwitch{layout::fsBold, false};
    case syI:
    case syEm:
    case syCite:
    case syVar:
        return StyleSwitch{layout::fsItalic, true};
    case syIEnd:
    case syEmEnd:
    case syCiteEnd:
    case syVarEnd:
        return StyleSwitch{layout::fsItalic, false};
    case syU:
        return StyleSwitch{layout::fsUnderline, true};
    case syUEnd:
        return StyleSwitch{layout::fsUnderline, false};
    case syStrike:
        return StyleSwitch{layout::fsStrikeOut, true};
    case syStrikeEnd:
        return StyleSwitch{layout::fsStrikeOut, false};
    default:
        return std::nullopt;
    }
}

} // namespace

// Returns true when the symbol was used up and the next one is current, and false with the symbol
// untouched so that the caller can try it. Level is the indent for sections opened here: 0 in
// plain flow, the item's level in a list.
bool THtmlParser::HandleTag(int Level) {
    const THtmlSymbol sym = S.CurSym;
    switch (sym) {
    case syP:
    case syPEnd: {
        // The first paragraph of a list item is the item's own text.
        const bool intoItem = AtEmptyItem();
        if (!intoItem) CloseSection();
        // With a marker waiting, a gap here would come between the marker's place and the text it
        // belongs to.
        if (!intoItem && !PendingMarker)
            CurrentCell->Add(std::make_unique<layout::TParagraphSpace>());
        S.SkipBlanks();
        // A paragraph of its own direction stands at that side, unless ALIGN says.
        auto alignOf = [&](std::optional<bool>& dir) {
            dir = S.CurSym == syP ? DirOf() : std::nullopt;
            const layout::TJustify side = !dir   ? Justify
                                          : *dir ? layout::TJustify::Right
                                                 : layout::TJustify::Left;
            return S.CurSym == syP ? AlignOf().value_or(side) : Justify;
        };
        std::optional<bool> dir;
        // Read before Next, which replaces the attributes of this tag.
        layout::TJustify align = alignOf(dir);
        Next();
        // A run of P tags and P ends makes a single paragraph break, and the last of them decides
        // alignment and direction.
        while (S.CurSym == syP || S.CurSym == syPEnd) {
            align = alignOf(dir);
            S.SkipBlanks();
            Next();
        }
        if (intoItem)
            CurrentSection->Justify = align;
        else
            NewSection(Level, align);
        // Set on this section alone and not in Rtl, so the direction ends with the paragraph.
        if (dir) CurrentSection->RightToLeft = *dir;
        return true;
    }
    case sySub:
    case sySup:
    case sySubEnd:
    case sySupEnd:
        SubSup = sym == sySub   ? layout::TSubSup::Subscript
                 : sym == sySup ? layout::TSubSup::Superscript
                                : layout::TSubSup::None;
        ApplyFont();
        break;
    case syBR: {
        // Taken before CloseSection, after which there is no section to ask. It keeps a
        // paragraph's own ALIGN in force on the line after the break.
        const layout::TJustify align = CurrentSection ? CurrentSection->MarkBreak() : Justify;
        CloseSection();
        NewSection(Level, align);
        CurrentSection->ApplyClear(S.Attributes);
        break;
    }
    case syH:
        // With the font stack full the whole tag is skipped, spacing included.
        if (FontStack.size() < MaxFonts) {
            // A heading that begins a list item stands beside its marker.
            const bool intoItem = AtEmptyItem();
            if (!intoItem) CloseSection();
            PushFont();
            TopFont().SetNominalSize(Document, HeadingSize(S.HeadingLevel));
            if (S.HeadingLevel > 0) TopFont().bold = true;
            if (intoItem) {
                CurrentSection->Justify = AlignOf().value_or(CurrentSection->Justify);
                ApplyFont();
            } else {
                if (!PendingMarker)
                    CurrentCell->Add(std::make_unique<layout::THeadingSpace>(S.HeadingLevel));
                NewSection(Level, AlignOf().value_or(Justify));
            }
        }
        break;
    case syHEnd:
        // With only the base font left, no heading can be open, so a stray end tag adds no space.
        if (FontStack.size() > 1) {
            CloseSection();
            CurrentCell->Add(std::make_unique<layout::THeadingSpace>(S.HeadingLevel));
            PopFont();
        }
        break;
    case syTT:
    case syCode:
    case syKbd:
    case sySamp:
        if (PushFixedFont()) ApplyFont();
        break;
    case syTTEnd:
    case syCodeEnd:
    case syKbdEnd:
    case sySampEnd:
    case syFontEnd:
    case syBigEnd:
    case sySmallEnd:
        // Any of these end tags pops the top font, whichever tag pushed it.
        PopFont();
        ApplyFont();
        break;
    case syAddress:
        CloseSection();
        if (PushFont()) TopFont().italic = true;
        NewSection(Level, Justify);
        break;
    case syAddressEnd:
        CloseSection();
        PopFont();
        break;
    case syCenter:
    case syCenterEnd:
        CloseSection();
        Justify = sym == syCenter ? layout::TJustify::Centre : layout::TJustify::Left;
        NewSection(Level, Justify);
        break;
    case syPre:
        BuildPre(Level);
        return true;
    case syXmp:
    case syListing:
        BuildRawPre(Level);
        return true;
    case syDiv:
    case syDivEnd:
        HandleDiv(Level);
        break;
    case syImg:
        EnsureSection(Level);
        CurrentSection->InsertImage(S.Attributes);
        break;
    case syA:
        DoAnchor(Level, false);
        break;
    case syAEnd:
        DoAnchorEnd(false);
        break;
    case syText:
        EnsureSection(Level);
        CurrentSection->AppendText(S.TokenText);
        break;
    case syTable:
        BuildTable();
        return true;
    case syInput:
    case sySelect:
    case syTextArea:
        HandleControl(Level);
        return true;
    case syForm:
    case syFormEnd:
        HandleFormTag();
        return true;
    case syFont:
    case syBaseFont:
        // Both calls return false when the tag gave nothing usable or the stack is full; the open
        // section's font then needs no change.
        if (FontAttributes(sym, false)) ApplyFont();
        break;
    case syBig:
    case sySmall:
        if (StepFontSize(sym)) ApplyFont();
        break;
    case syMap:
        BuildMap();
        return true;
    case syTextAreaEnd: // without its TEXTAREA: dropped
        break;
    default:
        const auto sw = StyleSwitchOf(sym);
        if (!sw) return false;
        SetStyle(sw->Style, sw->On);
        break;
    }
    // Reached by the cases that leave their own symbol current. Those that return early have moved
    // on already, and a second Next would lose a symbol.
    Next();
    return true;
}

// DIV saves alignment and direction together, so its end restores both. An end without a DIV
// restores nothing but still breaks the line.
void THtmlParser::HandleDiv(int Level) {
    if (S.CurSym == syDiv) {
        DivAligns.push_back({Justify, Rtl});
        if (const auto dir = DirOf()) SetDirection(*dir);
        Justify = AlignOf().value_or(Justify);
    } else if (!DivAligns.empty()) {
        Justify = DivAligns.back().Justify;
        Rtl = DivAligns.back().Rtl;
        DivAligns.pop_back();
    }
    // A block breaks the line; an empty paragraph (or list item) before it
    // takes the new alignment instead of standing as a line of its own.
    layout::TSection* open = CurrentSection.get();
    // A section that carries a CLEAR or has another indent cannot be reused, since that setting
    // would be lost or wrong for the new block.
    const bool reuse = open && open->Len == 0 && open->ClearType == 0 && open->Level == Level &&
                       (open->ListKind == layout::TListKind::None || AtEmptyItem());
    if (reuse) {
        open->Justify = Justify;
        open->RightToLeft = Rtl;
        return;
    }
    CloseSection();
    NewSection(Level, Justify);
}

// True when nothing has been written since the last list item was stored. The count is checked
// before back(), which needs at least one section.
bool THtmlParser::AfterList() const {
    if (CurrentSection && CurrentSection->Len > 0) return false;
    if (CurrentCell->Count() == 0) return false;
    const auto* last = dynamic_cast<const layout::TSection*>(CurrentCell->Sections.back().get());
    return last && last->ListKind != layout::TListKind::None;
}

// One tag may carry both NAME and HREF. A name marks the whole section it stands in, not the exact
// place in its text.
void THtmlParser::DoAnchor(int Level, bool InPre) {
    for (const auto& a : S.Attributes) {
        if (a.Which == syName) {
            EnsureSection(Level);
            AnchorNames[platform::asciiUpper(a.Name)] = CurrentSection.get();
        } else if (a.Which == syHref) {
            // Text still in the buffer belongs before the link and must reach the section before
            // SetLink changes its font.
            if (InPre) FlushPre();
            LinkTarget = platform::utf8Prefix(a.Name, MaxString);
            InLink = true;
            if (PushFont()) {
                TopFont().underline = true;
                TopFont().colour = Document.HotSpotColor;
            }
            if (CurrentSection)
                CurrentSection->SetLink(syHref, Document, Styled(TopFont()), LinkTarget, SubSup);
        }
    }
}

void THtmlParser::DoAnchorEnd(bool InPre) {
    if (InPre) FlushPre();
    // The end of an anchor that only had a NAME finds InLink false, so it does not pop a font it
    // never pushed.
    if (InLink) {
        LinkTarget.clear();
        InLink = false;
        PopFont();
    }
    if (CurrentSection) CurrentSection->SetLink(syAEnd, Document, Styled(TopFont()), "", SubSup);
}

// --- Lists -----------------------------------------------------------------

namespace {

bool IsNumberStyle(layout::TListStyle Style) {
    using layout::TListStyle;
    // Depends on the numbering styles standing together in the enumeration, from Decimal to
    // LowerRoman.
    return Style >= TListStyle::Decimal && Style <= TListStyle::LowerRoman;
}

// The TYPE of the tag in hand when it suits the list: numbers for OL,
// bullets for the others.
layout::TListStyle ListTypeOf(const TAttributeList& Attributes, bool Numbered) {
    const TAttribute* a = Attributes.Find(syType);
    const layout::TListStyle style = a ? layout::ListStyleOf(a->Name) : layout::TListStyle::Default;
    return style != layout::TListStyle::Default && IsNumberStyle(style) == Numbered
               ? style
               : layout::TListStyle::Default;
}

} // namespace

// Reads one list and calls itself for nested ones, one level deeper each time. At its end symbol
// it returns with that symbol still current, and the caller moves past it.
void THtmlParser::BuildList(int Level, THtmlSymbol ListSym, const SymbolSet& StopSet) {
    int number = 1;
    bool plain = false;
    if (ListSym == syOL) {
        // A START of 0 or less is ignored and counting begins at 1; a very large one is held to
        // MaxListNumber.
        if (const TAttribute* a = S.Attributes.Find(syStart); a && a->Value > 0)
            number = a->Bounded(1, layout::MaxListNumber);
    } else if (ListSym == syUL) {
        plain = S.Attributes.Find(syPlain) != nullptr;
    }
    const layout::TListStyle listStyle = ListTypeOf(S.Attributes, ListSym == syOL);
    int itemLevel = Level;
    Next();
    // An empty list ends here without closing the section that was open before it.
    if (IsListEnd(S.CurSym)) return;
    for (;;) {
        const THtmlSymbol sym = S.CurSym;
        if (sym == syEof) break;
        // The kinds are not matched: any list end closes the innermost open list.
        if (IsListEnd(sym)) {
            if (ExtraListDepth == 0) break;
            --ExtraListDepth; // the end of a list that was too deep to open
            Next();
            continue;
        }
        // Tables are kept from HandleTag because the branch below must first mark the break in the
        // item's text.
        if (sym != syTable && HandleTag(itemLevel)) continue;
        if (sym == syHR) {
            CloseSection();
            CurrentCell->Add(std::make_unique<layout::THorzLine>(S.Attributes));
            Next();
        } else if (IsListStart(sym) || sym == syBlockQuote) {
            if (sym == syBlockQuote) {
                PassMarkerOn();
                CloseSection();
            }
            if (Level < MaxListLevel) {
                BuildList(Level + 1, sym, StopSet);
            } else {
                // The deepest level opens no further list: the items of a deeper one join this
                // list, and the count lets its end tag be skipped instead of closing this list
                // early.
                ++ExtraListDepth;
            }
            Next();
        } else if (sym == syLI) {
            CloseSection();
            const bool numbered = ListSym == syOL;
            if (const TAttribute* v = S.Attributes.Find(syValue); v && numbered) {
                std::int32_t value = 0;
                // Three items with VALUE=7 on the second are numbered 1, 7, 8. A value that is not
                // a number leaves the count as it was; unlike START, it may be negative.
                if (StrToInt(v->Name, value)) // the items after it count on
                    number = std::clamp<std::int32_t>(value, -layout::MaxListNumber,
                                                      layout::MaxListNumber);
            }
            const layout::TListStyle itemStyle = ListTypeOf(S.Attributes, numbered);
            if (numbered) {
                CurrentSection = std::make_unique<layout::TOListItem>(
                    Document, Level, number++, SectionFont(TopFont()), LinkTarget);
            } else {
                CurrentSection = std::make_unique<layout::TUListItem>(
                    Document, Level, SectionFont(TopFont()), LinkTarget);
                CurrentSection->Plain = ListSym == syUL && plain;
            }
            // A TYPE on the item wins over the list's, for that item only.
            CurrentSection->ListStyle =
                itemStyle != layout::TListStyle::Default ? itemStyle : listStyle;
            CurrentSection->RightToLeft = Rtl;
            itemLevel = Level;
            Next();
        } else if (sym == syDD || sym == syDT) {
            CloseSection();
            // In a first-level list a DT stands at level 0 and its DD at level 1. Paragraphs
            // inside the entry follow the same level through HandleTag.
            itemLevel = sym == syDD ? Level : Level - 1;
            CurrentSection = std::make_unique<layout::TDListItem>(
                Document, itemLevel, SectionFont(TopFont()), LinkTarget);
            CurrentSection->RightToLeft = Rtl;
            Next();
        } else if (sym == syTable) {
            if (CurrentSection) CurrentSection->MarkBreak();
            // BuildTable moves past its own symbols, so no Next follows, just as in HandleTag.
            BuildTable();
        } else if (StopSet.test(sym)) {
            // The section stays open here, unlike at the normal end below, so the caller can still
            // add to it or close it.
            if (Level >= MaxListLevel) ExtraListDepth = 0;
            return;
        } else {
            Next();
        }
    }
    // Lists that were too deep and never closed would otherwise leave a count behind, and that
    // many ends of outer lists would be swallowed.
    if (Level >= MaxListLevel) ExtraListDepth = 0;
    CloseSection();
}

// --- Preformatted text -----------------------------------------------------

void THtmlParser::NewPreLine(int Level) {
    CurrentSection = std::make_unique<layout::TPreFormated>(Document, Level, SectionFont(TopFont()),
                                                            LinkTarget, layout::TJustify::Left);
    CurrentSection->RightToLeft = Rtl;
    TakePendingMarker();
    // Tab stops are measured from the start of the line, so each new line counts from 0.
    PreColumn = 0;
}

// Every preformatted line is a section of its own; an empty line therefore still yields a section
// and keeps its place.
void THtmlParser::EndPreLine(int Level) {
    FlushPre();
    CloseSection();
    NewPreLine(Level);
}

void THtmlParser::AddPreText(std::string_view Text, int Level) {
    for (const char c : Text) {
        if (c == CR) {
            EndPreLine(Level);
            continue;
        }
        // Handed on in pieces, never inside a character.
        if (PreChars > 200 && platform::startsUtf8Char(c)) FlushPre();
        if (c == '\t') {
            // Fills up to the next multiple of 8: column 5 gets 3 blanks, column 8 gets 8.
            const std::size_t blanks = 8 - PreColumn % 8;
            PreLine.append(blanks, ' ');
            PreColumn += blanks;
            PreChars += blanks;
        } else {
            PreLine.push_back(c);
            // Later bytes of a character are stored but not counted, which keeps columns right for
            // text outside ASCII.
            if (platform::startsUtf8Char(c)) {
                ++PreColumn;
                ++PreChars;
            }
        }
    }
}

// The order matters: the marker is taken before CloseSection could store the empty item as a line
// of its own, and the fixed font is pushed before NewPreLine reads the top of the stack.
void THtmlParser::StartPreBlock(int Level) {
    PassMarkerOn();
    CloseSection();
    PushFixedFont();
    NewPreLine(Level);
    PreLine.clear();
    PreChars = 0;
}

void THtmlParser::EndPreBlock() {
    FlushPre();
    CloseSection();
    PopFont();
    Next();
}

// Works on CurChar rather than on symbols, because blanks and line ends count here; Next is called
// just for entities and tags. After a tag the loop goes on with the character behind it, so most
// cases below do not call Next themselves.
void THtmlParser::BuildPre(int Level) {
    StartPreBlock(Level);
    S.InPre = true;
    if (S.CurChar == CR) S.Advance(); // the line end after the start tag only ends the tag
    bool done = false;
    while (!done) {
        if (S.CurChar == '&') {
            Next();
            AddPreText(S.TokenText, Level);
        } else if (S.AtTag()) {
            Next();
            switch (S.CurSym) {
            case syP:
            case syBR:
                EndPreLine(Level);
                // The tag has already ended the line, so a line end straight after it would add an
                // empty one.
                if (S.CurChar == CR) S.Advance();
                break;
            case syPreEnd:
                done = true;
                break;
            case syImg:
                FlushPre();
                CurrentSection->InsertImage(S.Attributes);
                break;
            case syA:
                DoAnchor(Level, true);
                break;
            case syAEnd:
                DoAnchorEnd(true);
                break;
            case syInput:
            case sySelect:
            case syTextArea:
                FlushPre();
                HandleControl(Level);
                break;
            case syForm:
            case syFormEnd:
                HandleFormTag();
                break;
            case syFont:
            case syBaseFont:
                // The waiting text was written in the old font and must reach the section before
                // the font changes.
                FlushPre();
                if (FontAttributes(S.CurSym, true)) ApplyFont();
                break;
            case syFontEnd:
                // Popping changes only the stack. The flushed text still gets the section's old
                // font, which ApplyFont switches afterwards.
                PopFont();
                FlushPre();
                ApplyFont();
                break;
            case syMap:
                BuildMap();
                break;
            case syXmp:
            case syListing:
                AddPreText(S.TokenText, Level); // already preformatted: its text as written
                break;
            default:
                // Tags that match nothing are dropped without a flush, and the text around them
                // stays in one piece.
                if (auto sw = StyleSwitchOf(S.CurSym)) {
                    FlushPre();
                    SetStyle(sw->Style, sw->On);
                }
                break;
            }
        } else if (S.CurChar == EofChar) {
            done = true;
        } else {
            // Also takes a '<' that does not begin a tag, which then stands as text. Bytes arrive
            // singly, and AddPreText puts characters together again.
            AddPreText(std::string_view(&S.CurChar, 1), Level);
            S.Advance();
        }
    }
    // Must come before EndPreBlock, whose Next reads the first symbol after the block as normal
    // text.
    S.InPre = false;
    EndPreBlock();
}

void THtmlParser::BuildRawPre(int Level) {
    StartPreBlock(Level);
    std::string_view text = S.TokenText;
    // As after PRE, a line end right after LISTING is not a line; XMP keeps it.
    if (S.CurSym == syListing && !text.empty() && text.front() == CR) text.remove_prefix(1);
    // Has to happen before EndPreBlock, because text is only a view of the token that Next
    // replaces.
    AddPreText(text, Level);
    EndPreBlock();
}

// --- Fonts -----------------------------------------------------------------

bool THtmlParser::FontAttributes(THtmlSymbol Sym, bool InPre) {
    int size = 0;
    bool haveColour = false, taken = false;
    platform::Colour colour = 0;
    std::string face;
    for (const auto& a : S.Attributes) {
        if (a.Which == sySize) {
            int v = a.Bounded(-100, 100);
            // A signed size counts from the base size: with base 3, "+2" gives 5, while "-4" gives
            // -1 and is ignored as outside 1 to 7.
            if (a.Name.size() > 1 && (a.Name[0] == '+' || a.Name[0] == '-')) v += BaseFontSize;
            if (v >= 1 && v <= 7) {
                size = v;
                taken = true;
                if (Sym == syBaseFont) BaseFontSize = v;
            }
        } else if (a.Which == syColor && Sym == syFont) {
            if (ColourFromText(a.Name, colour)) haveColour = taken = true;
        } else if (a.Which == syFace && Sym == syFont && !a.Name.empty()) {
            face = platform::utf8Prefix(a.Name, 50);
            taken = true;
        }
    }
    if (!taken || !PushFont()) return false;
    if (haveColour) TopFont().colour = colour;
    // A size of 0 means none was given; any other is 1 to 7 here, so the index stays within the
    // table.
    if (size) TopFont().SetNominalSize(Document, (InPre ? PreFontSizes : FontSizes)[size - 1]);
    if (!face.empty()) TopFont().name = face;
    return true;
}

bool THtmlParser::StepFontSize(THtmlSymbol Sym) {
    // Steps through the seven FONT sizes. A nominal size that is not among them has no neighbour
    // to step to, so the tag is ignored, as it is at either end of the table.
    const int* at = std::find(std::begin(FontSizes), std::end(FontSizes), TopFont().NominalSize);
    if (at == std::end(FontSizes)) return false;
    const int pos = static_cast<int>(at - FontSizes);
    const int next = Sym == syBig ? pos + 1 : pos - 1;
    if (next < 0 || next > 6 || !PushFont()) return false;
    TopFont().SetNominalSize(Document, FontSizes[next]);
    return true;
}

// --- Client-side maps ------------------------------------------------------

void THtmlParser::BuildMap() {
    auto item = std::make_unique<TMapItem>();
    // Stored in upper case, like anchor names, so a lookup must use the same form.
    if (const TAttribute* a = S.Attributes.Find(syName))
        item->MapName = platform::asciiUpper(a->Name);
    Next();
    while (S.CurSym != syMapEnd && S.CurSym != syEof) {
        if (S.CurSym == syArea) item->AppendArea(S.Attributes);
        Next();
    }
    if (S.CurSym == syMapEnd) Document.ClientMaps.push_back(std::move(item));
    // Inside PRE the caller goes on character by character from here.
    if (!S.InPre) Next();
}

// --- Entry points ----------------------------------------------------------

namespace {

// The parser lives for one document only, so title and base are copied out before it goes. If
// parsing throws, the caller gets no result, but the sections already stored remain in Document.
template <class F>
TParsedDocument Run(layout::TSectionList& Document, TAnchorNames& AnchorNames, F Parse) {
    THtmlParser parser(Document, AnchorNames);
    Parse(parser);
    return {parser.DocTitle, parser.DocBase};
}

} // namespace

TParsedDocument ParseHtmlFile(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                              const std::string& FileName) {
    return Run(Document, AnchorNames, [&](THtmlParser& p) { p.ParseFile(FileName); });
}

TParsedDocument ParseHtmlLines(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                               const std::vector<std::string>& Lines) {
    return Run(Document, AnchorNames, [&](THtmlParser& p) { p.ParseLines(Lines); });
}

TParsedDocument ParseHtmlStream(layout::TSectionList& Document, TAnchorNames& AnchorNames,
                                platform::Stream& Stream) {
    return Run(Document, AnchorNames, [&](THtmlParser& p) { p.ParseStream(Stream); });
}

} // namespace parser
