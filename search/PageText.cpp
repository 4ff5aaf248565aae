#include "search/PageText.h"

#include "html/HtmlScanner.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>

namespace search {

namespace {

// The parser's limit for a title.
constexpr std::size_t MaxTitle = 255;

// Tags that change the look of a run of text without ending it: a word split
// by them ("<B>W</B>ord") stays one word.
constexpr auto InlineTags = [] {
    using namespace html;
    std::array<bool, 256> table{};
    for (THtmlSymbol sym :
         {syB,       syBEnd,   syI,         syIEnd,     syU,       syUEnd,   syEm,
          syEmEnd,   syStrong, syStrongEnd, syCite,     syCiteEnd, syVar,    syVarEnd,
          syTT,      syTTEnd,  syCode,      syCodeEnd,  syKbd,     syKbdEnd, sySamp,
          sySampEnd, syFont,   syFontEnd,   sySub,      sySubEnd,  sySup,    sySupEnd,
          syBig,     syBigEnd, sySmall,     sySmallEnd, syA,       syAEnd,   syBaseFont})
        table[sym] = true;
    return table;
}();

void appendBlank(std::string& to) {
    if (!to.empty() && to.back() != ' ') to += ' ';
}

// Blanks between runs of text collapse into one, as on the screen.
void appendText(std::string& to, std::string_view text) {
    if (text.starts_with(' ')) {
        appendBlank(to);
        text.remove_prefix(1);
    }
    to += text;
}

} // namespace

PageText extractPageText(platform::Stream& html) {
    html::THtmlScanner s;
    s.SetFile(html);
    std::string title, body, headings;
    bool inHeading = false;
    try {
        s.Advance();
        s.NextSymbol();
        while (s.CurSym != html::syEof) {
            if (s.CurSym == html::syTitle) {
                // As the parser has it: the text runs straight after TITLE.
                for (s.NextSymbol(); s.CurSym == html::syText; s.NextSymbol())
                    title.append(platform::utf8Prefix(
                        s.TokenText, MaxTitle - std::min(MaxTitle, platform::utf8Length(title))));
                while (title.ends_with(' ')) title.pop_back();
                continue;
            }
            if (s.CurSym == html::syText) {
                appendText(body, s.TokenText);
                if (inHeading) appendText(headings, s.TokenText);
            } else if (!InlineTags[s.CurSym]) {
                appendBlank(body);
                appendBlank(headings);
                inHeading = s.CurSym == html::syH;
            }
            s.NextSymbol();
        }
    } catch (const html::EParseError&) {
        // An open comment at the end: the viewer shows what came before it.
    }
    while (!body.empty() && body.back() == ' ') body.pop_back();
    PageText text;
    text.title = std::move(title);
    text.body = std::move(body);
    while (!headings.empty() && headings.back() == ' ') headings.pop_back();
    text.headings = std::move(headings);
    return text;
}

PageText extractPageText(std::string_view html) {
    platform::MemoryStream stream(std::vector<std::uint8_t>(html.begin(), html.end()));
    return extractPageText(stream);
}

} // namespace search
