#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace html {

// Every token the scanner can produce, in one name space: start tags, end
// tags (suffix End), attributes and a few special tokens. TEXT shares syText
// and the SELECTED tag shares sySelected with its attribute.
enum THtmlSymbol : std::uint8_t {
    // Special tokens.
    syText, // a run of text; also the attribute TEXT
    syEof,
    syOtherChar, // a lone control character or stray ">"
    syUnknownTag,
    syUnknownAttr,
    syLineEnd, // a line end inside TEXTAREA contents

    // Tags with an end symbol (tag table rows 1 to 41).
    syHtml,
    syHtmlEnd,
    syTitle,
    syTitleEnd,
    syBody,
    syBodyEnd,
    syHead,
    syHeadEnd,
    syB,
    syBEnd,
    syI,
    syIEnd,
    syH,
    syHEnd,
    syEm,
    syEmEnd,
    syStrong,
    syStrongEnd,
    syU,
    syUEnd,
    syCite,
    syCiteEnd,
    syVar,
    syVarEnd,
    syTT,
    syTTEnd,
    syCode,
    syCodeEnd,
    syKbd,
    syKbdEnd,
    sySamp,
    sySampEnd,
    syOL,
    syOLEnd,
    syUL,
    syULEnd,
    syDir,
    syDirEnd,
    syMenu,
    syMenuEnd,
    syDL,
    syDLEnd,
    syA,
    syAEnd,
    syAddress,
    syAddressEnd,
    syBlockQuote,
    syBlockQuoteEnd,
    syPre,
    syPreEnd,
    syCenter,
    syCenterEnd,
    syTable,
    syTableEnd,
    syTD,
    syTDEnd,
    syTH,
    syTHEnd,
    syCaption,
    syCaptionEnd,
    syForm,
    syFormEnd,
    syTextArea,
    syTextAreaEnd,
    sySelect,
    sySelectEnd,
    syOption,
    syOptionEnd,
    syFont,
    syFontEnd,
    sySub,
    sySubEnd,
    sySup,
    sySupEnd,
    syBig,
    syBigEnd,
    sySmall,
    sySmallEnd,
    syP,
    syPEnd,
    syMap,
    syMapEnd,
    // The later vocabulary of real pages (rows past 54).
    syDiv, // DIV and the sectioning elements of HTML5
    syDivEnd,
    syStrike, // STRIKE and S
    syStrikeEnd,
    syXmp, // the scanner reads the contents of XMP and LISTING raw into TokenText
    syListing,

    // Tags without an end symbol (rows 42 to 54).
    syLI,
    syBR,
    syHR,
    syDD,
    syDT,
    syImg,
    syBase,
    syTR,
    syButton,
    syInput,
    sySelected, // also the attribute SELECTED
    syBaseFont,
    syArea,

    // Attributes.
    syHref,
    syName,
    sySrc,
    syAlt,
    syAlign,
    syBgColor,
    syLink,
    syBackground,
    syColSpan,
    syRowSpan,
    syBorder,
    syCellPadding,
    syCellSpacing,
    syVAlign,
    syWidth,
    syStart,
    syValue,
    syType,
    syCheckBox,
    syRadio,
    syMethod,
    syAction,
    syChecked,
    sySize,
    syMaxLength,
    syCols,
    syRows,
    syMultiple,
    syFace,
    syColor,
    syTransp,
    syClear,
    syIsMap,
    syBorderColor,
    syUseMap,
    syShape,
    syCoords,
    syNoHref,
    syHeight,
    syPlain,
    // Attributes past row 43.
    syId,
    syNoWrap,
    syNoShade,
    syDirAttr, // DIR, the writing direction (the tag DIR is syDir)

    syLastSymbol = syDirAttr
};

struct TagRow {
    std::string_view Name;
    THtmlSymbol Start;
    std::optional<THtmlSymbol> End;
};

struct AttributeRow {
    std::string_view Name;
    THtmlSymbol Symbol;
};

struct ColourRow {
    std::string_view Name;
    std::int32_t Value; // 0x00BBGGRR
};

inline constexpr int MaxTagNameLength = 12;
inline constexpr int MaxAttributeNameLength = 11;

// The tables in their fixed search order: the 54 tags and 43 attributes of
// the old dialect first, then the later names real pages use.
inline constexpr int TagCount = 54 + 14;
inline constexpr int AttributeCount = 43 + 4;
extern const TagRow TagTable[TagCount];
extern const AttributeRow AttributeTable[AttributeCount];
extern const ColourRow ColorTable[16];

// Linear look-ups in row order. Tag and attribute names must already be
// upper case. Nothing found gives nullptr.
const TagRow* FindTag(std::string_view UpperName);
THtmlSymbol FindAttribute(std::string_view UpperName); // syUnknownAttr when absent

// Only these tags replace the scanner's attribute list with their own.
bool IsAttrTaking(THtmlSymbol Sym);

} // namespace html
