#include "html/HtmlSymbols.h"

#include <algorithm>
#include <iterator>

namespace html {

const TagRow TagTable[54] = {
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
};

const AttributeRow AttributeTable[43] = {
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
};

// Rows 1 to 7 carry their own code; row k from 8 on stands for k + 184.
const EntityRow EntityTable[71] = {
    {"amp", 0x26},    {"lt", 0x3C},     {"gt", 0x3E},     {"quot", 0x22},   {"nbsp", 0xA0},
    {"copy", 0xA9},   {"reg", 0xAE},    {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2},
    {"Atilde", 0xC3}, {"Auml", 0xC4},   {"Aring", 0xC5},  {"AElig", 0xC6},  {"Ccedil", 0xC7},
    {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},  {"Euml", 0xCB},   {"Igrave", 0xCC},
    {"Iacute", 0xCD}, {"Icirc", 0xCE},  {"Iuml", 0xCF},   {"ETH", 0xD0},    {"Ntilde", 0xD1},
    {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},  {"Otilde", 0xD5}, {"Ouml", 0xD6},
    {"", 0xD7},       {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB},
    {"Uuml", 0xDC},   {"Yacute", 0xDD}, {"THORN", 0xDE},  {"szlig", 0xDF},  {"agrave", 0xE0},
    {"aacute", 0xE1}, {"acirc", 0xE2},  {"atilde", 0xE3}, {"auml", 0xE4},   {"aring", 0xE5},
    {"aelig", 0xE6},  {"ccedil", 0xE7}, {"egrave", 0xE8}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"euml", 0xEB},   {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE},  {"iuml", 0xEF},
    {"eth", 0xF0},    {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},
    {"otilde", 0xF5}, {"ouml", 0xF6},   {"", 0xF7},       {"oslash", 0xF8}, {"ugrave", 0xF9},
    {"uacute", 0xFA}, {"ucirc", 0xFB},  {"uuml", 0xFC},   {"yacute", 0xFD}, {"thorn", 0xFE},
    {"yuml", 0xFF},
};

const ColourRow ColorTable[16] = {
    {"BLACK", 0x000000},  {"MAROON", 0x000080},  {"GREEN", 0x008000}, {"OLIVE", 0x008080},
    {"NAVY", 0x800000},   {"PURPLE", 0x800080},  {"TEAL", 0x808000},  {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0x0000FF},     {"LIME", 0x00FF00},  {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},   {"FUCHSIA", 0xFF00FF}, {"AQUA", 0xFFFF00},  {"WHITE", 0xFFFFFF},
};

const TagRow* FindTag(std::string_view UpperName) {
    auto it = std::find_if(std::begin(TagTable), std::end(TagTable),
                           [&](const TagRow& r) { return r.Name == UpperName; });
    return it == std::end(TagTable) ? nullptr : &*it;
}

THtmlSymbol FindAttribute(std::string_view UpperName) {
    for (const auto& r : AttributeTable)
        if (r.Name == UpperName) return r.Symbol;
    return syUnknownAttr;
}

std::optional<unsigned char> FindEntity(std::string_view Name) {
    if (Name.empty()) return std::nullopt;
    for (const auto& r : EntityTable)
        if (r.Name == Name) return r.Code;
    return std::nullopt;
}

bool IsAttrTaking(THtmlSymbol Sym) {
    switch (Sym) {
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
        return true;
    default:
        return false;
    }
}

} // namespace html
