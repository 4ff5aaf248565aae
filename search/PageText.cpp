#include "search/PageText.h"

#include "html/HtmlScanner.h"
#include "platform/Windows1252.h"

#include <algorithm>

namespace search {

namespace {

// The parser's limit for a title.
constexpr std::size_t MaxTitle = 255;

// Tags that change the look of a run of text without ending it: a word split
// by them ("<B>W</B>ord") stays one word.
bool keepsWordTogether(html::THtmlSymbol sym) {
    using namespace html;
    switch (sym) {
    case syB: case syBEnd: case syI: case syIEnd: case syU: case syUEnd:
    case syEm: case syEmEnd: case syStrong: case syStrongEnd: case syCite: case syCiteEnd:
    case syVar: case syVarEnd: case syTT: case syTTEnd: case syCode: case syCodeEnd:
    case syKbd: case syKbdEnd: case sySamp: case sySampEnd: case syFont: case syFontEnd:
    case sySub: case sySubEnd: case sySup: case sySupEnd: case syBig: case syBigEnd:
    case sySmall: case sySmallEnd: case syA: case syAEnd: case syBaseFont:
        return true;
    default:
        return false;
    }
}

// The page's text is Windows-1252; the index holds UTF-8.
void appendUtf8(std::string& to, std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        to += text;
    else
        to += platform::utf8FromWindows1252(text);
}

void appendBlank(std::string& to) {
    if (!to.empty() && to.back() != ' ') to += ' ';
}

} // namespace

PageText extractPageText(platform::Stream& html) {
    html::THtmlScanner s;
    s.SetFile(html);
    std::string title, body;
    try {
        s.Advance();
        s.NextSymbol();
        while (s.CurSym != html::syEof) {
            if (s.CurSym == html::syTitle) {
                // As the parser has it: the text runs straight after TITLE.
                for (s.NextSymbol(); s.CurSym == html::syText; s.NextSymbol())
                    title.append(s.TokenText, 0, MaxTitle - std::min(MaxTitle, title.size()));
                continue;
            }
            if (s.CurSym == html::syText)
                appendUtf8(body, s.TokenText);
            else if (!keepsWordTogether(s.CurSym))
                appendBlank(body);
            s.NextSymbol();
        }
    } catch (const html::EParseError&) {
        // An open comment at the end: the viewer shows what came before it.
    }
    while (!body.empty() && body.back() == ' ') body.pop_back();
    PageText text;
    appendUtf8(text.title, title);
    text.body = std::move(body);
    return text;
}

PageText extractPageText(std::string_view html) {
    platform::MemoryStream stream(std::vector<std::uint8_t>(html.begin(), html.end()));
    return extractPageText(stream);
}

} // namespace search
