/*
 * Holds the fixed vocabulary for reading HTML: constant tables that turn tag and attribute names
 * into symbols and colour names into values, with searches over the first two. A tag name goes
 * through FindTag, whose row carries both the start and the end symbol; a start symbol can then be
 * put to IsAttrTaking, and the names inside the tag to FindAttribute. Nothing here changes at run
 * time, so the calls share no state but the tables and need no order among themselves.
 */
#include "html/HtmlSymbols.h"

#include <algorithm>
#include <iterator>

namespace html {

// Several names may share one pair of symbols: SECTION and NAV both read as syDiv, S as syStrike,
// so code working on symbols cannot tell them apart. Headings have the single row H; "H1" matches
// nothing, so the digit must be split off before the look-up. std::nullopt marks a tag without an
// end symbol. TagCount must follow the number of rows: too many rows do not compile, while too few
// leave rows with an empty name, which an empty search string would match.
const TagRow TagTable[TagCount] = {
    {"HTML", syHtml, syHtmlEnd},
    {"TITLE", syTitle, syTitleEnd},
    {"BODY", syBody, syBodyEnd},
    {"HEAD", syHead, syHeadEnd},
    {"B", syB, syBEnd},
    {"I", syI, syIEnd},
    {"H", syH, syHEnd},
    {"EM", syEm, syEmEnd},
    {"STRONG", syStrong, syStrongEnd},
    {"U", syU, syUEnd},
    {"CITE", syCite, syCiteEnd},
    {"VAR", syVar, syVarEnd},
    {"TT", syTT, syTTEnd},
    {"CODE", syCode, syCodeEnd},
    {"KBD", syKbd, syKbdEnd},
    {"SAMP", sySamp, sySampEnd},
    {"OL", syOL, syOLEnd},
    {"UL", syUL, syULEnd},
    {"DIR", syDir, syDirEnd},
    {"MENU", syMenu, syMenuEnd},
    {"DL", syDL, syDLEnd},
    {"A", syA, syAEnd},
    {"ADDRESS", syAddress, syAddressEnd},
    {"BLOCKQUOTE", syBlockQuote, syBlockQuoteEnd},
    {"PRE", syPre, syPreEnd},
    {"CENTER", syCenter, syCenterEnd},
    {"TABLE", syTable, syTableEnd},
    {"TD", syTD, syTDEnd},
    {"TH", syTH, syTHEnd},
    {"CAPTION", syCaption, syCaptionEnd},
    {"FORM", syForm, syFormEnd},
    {"TEXTAREA", syTextArea, syTextAreaEnd},
    {"SELECT", sySelect, sySelectEnd},
    {"OPTION", syOption, syOptionEnd},
    {"FONT", syFont, syFontEnd},
    {"SUB", sySub, sySubEnd},
    {"SUP", sySup, sySupEnd},
    {"BIG", syBig, syBigEnd},
    {"SMALL", sySmall, sySmallEnd},
    {"P", syP, syPEnd},
    {"MAP", syMap, syMapEnd},
    {"LI", syLI, std::nullopt},
    {"BR", syBR, std::nullopt},
    {"HR", syHR, std::nullopt},
    {"DD", syDD, std::nullopt},
    {"DT", syDT, std::nullopt},
    {"IMG", syImg, std::nullopt},
    {"BASE", syBase, std::nullopt},
    {"TR", syTR, std::nullopt},
    {"BUTTON", syButton, std::nullopt},
    {"INPUT", syInput, std::nullopt},
    {"SELECTED", sySelected, std::nullopt},
    {"BASEFONT", syBaseFont, std::nullopt},
    {"AREA", syArea, std::nullopt},
    {"DIV", syDiv, syDivEnd},
    {"SECTION", syDiv, syDivEnd},
    {"ARTICLE", syDiv, syDivEnd},
    {"HEADER", syDiv, syDivEnd},
    {"FOOTER", syDiv, syDivEnd},
    {"NAV", syDiv, syDivEnd},
    {"MAIN", syDiv, syDivEnd},
    {"ASIDE", syDiv, syDivEnd},
    {"FIGURE", syDiv, syDivEnd},
    {"FIGCAPTION", syDiv, syDivEnd},
    {"STRIKE", syStrike, syStrikeEnd},
    {"S", syStrike, syStrikeEnd},
    {"XMP", syXmp, std::nullopt},
    {"LISTING", syListing, std::nullopt},
};

// A name listed here may also be a tag. DIR gives syDirAttr here but syDir in TagTable, whereas
// SELECTED gives sySelected in both. A name that stands twice, as VALUE does, must carry the same
// symbol in both rows, since the first match answers.
const AttributeRow AttributeTable[AttributeCount] = {
    {"HREF", syHref},
    {"NAME", syName},
    {"SRC", sySrc},
    {"ALT", syAlt},
    {"ALIGN", syAlign},
    {"TEXT", syText},
    {"BGCOLOR", syBgColor},
    {"LINK", syLink},
    {"BACKGROUND", syBackground},
    {"COLSPAN", syColSpan},
    {"ROWSPAN", syRowSpan},
    {"BORDER", syBorder},
    {"CELLPADDING", syCellPadding},
    {"CELLSPACING", syCellSpacing},
    {"VALIGN", syVAlign},
    {"WIDTH", syWidth},
    {"START", syStart},
    {"VALUE", syValue},
    {"TYPE", syType},
    {"CHECKBOX", syCheckBox},
    {"RADIO", syRadio},
    {"METHOD", syMethod},
    {"ACTION", syAction},
    {"CHECKED", syChecked},
    {"SIZE", sySize},
    {"MAXLENGTH", syMaxLength},
    {"COLS", syCols},
    {"ROWS", syRows},
    {"MULTIPLE", syMultiple},
    {"VALUE", syValue},
    {"SELECTED", sySelected},
    {"FACE", syFace},
    {"COLOR", syColor},
    {"TRANSP", syTransp},
    {"CLEAR", syClear},
    {"ISMAP", syIsMap},
    {"BORDERCOLOR", syBorderColor},
    {"USEMAP", syUseMap},
    {"SHAPE", syShape},
    {"COORDS", syCoords},
    {"NOHREF", syNoHref},
    {"HEIGHT", syHeight},
    {"PLAIN", syPlain},
    {"ID", syId},
    {"NOWRAP", syNoWrap},
    {"NOSHADE", syNoShade},
    {"DIR", syDirAttr},
};

// Red is in the lowest byte, the reverse of HTML's #RRGGBB: MAROON, #800000 in a page, is 0x000080
// here, and NAVY, #000080, is 0x800000.
const ColourRow ColorTable[16] = {
    {"BLACK", 0x000000},  {"MAROON", 0x000080},  {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000},   {"PURPLE", 0x800080},  {"TEAL", 0x808000},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF},     {"LIME", 0x00FF00},  {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},   {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},  {"WHITE", 0xFFFFFF},
};

const TagRow* FindTag(std::string_view UpperName) {
    // The comparison is exact, so "Table" or "TABLE " finds nothing.
    auto it = std::find_if(std::begin(TagTable), std::end(TagTable),
                           [&](const TagRow& r) { return r.Name == UpperName; });
    // The pointer leads into the constant table: it stays valid for the whole run and must not be
    // freed.
    return it == std::end(TagTable) ? nullptr : &*it;
}

THtmlSymbol FindAttribute(std::string_view UpperName) {
    for (const auto& r : AttributeTable)
        if (r.Name == UpperName) return r.Symbol;
    return syUnknownAttr;
}

// Expects a start symbol; end symbols fall to the default and give false. Names sharing a symbol
// share the answer, so SECTION counts as syDiv and gives true. A new tag whose attributes matter
// needs a case here as well as its table row.
bool IsAttrTaking(THtmlSymbol Sym) {
    switch (Sym) {
    case syHtml:
    case syBody:
    case syP:
    case syBR:
    case syH:
    case syHR:
    case syBase:
    case syOL:
    case syUL:
    case syImg:
    case syA:
    case syTable:
    case syTD:
    case syTR:
    case syTH:
    case syCaption:
    case syInput:
    case syForm:
    case syTextArea:
    case sySelect:
    case syOption:
    case syFont:
    case syBaseFont:
    case syMap:
    case syArea:
    case syDiv:
    case syLI:
        return true;
    default:
        return false;
    }
}

} // namespace html
