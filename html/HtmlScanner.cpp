#include "html/HtmlScanner.h"

#include "html/Charset.h"
#include "html/Entities.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace html {

namespace {

constexpr std::size_t RawChunk = 16384;
constexpr std::size_t MaxLine = 255;
constexpr std::size_t MaxTagName = 150;

bool IsLetter(char Upper) {
    return Upper >= 'A' && Upper <= 'Z';
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
bool IsHexDigit(char Upper) {
    return IsDigit(Upper) || (Upper >= 'A' && Upper <= 'F');
}
// Tabs reach the scanner only inside PRE, where they are white space too.
bool IsBlankOrLineEnd(char C) {
    return C == ' ' || C == CR || C == '\t';
}
bool IsControl(char C) {
    auto u = static_cast<unsigned char>(C);
    return u < 32 && u != 13 && u != 9;
}
int HexValue(char Upper) {
    return IsDigit(Upper) ? Upper - '0' : Upper - 'A' + 10;
}

// The index of the first byte of Bytes that is not ASCII, or its size;
// eight bytes at a time, as undeclared pages are read through it whole.
std::size_t FirstNonAscii(std::string_view Bytes) {
    std::size_t i = 0;
    for (; i + 8 <= Bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, Bytes.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    while (i < Bytes.size() && static_cast<unsigned char>(Bytes[i]) < 0x80) ++i;
    return i;
}

// Text is UTF-8, and its limits count characters: collects text up to a
// number of them; the bytes of the characters past it are read and dropped.
struct LimitedText {
    explicit LimitedText(std::size_t Limit) : Max(Limit) {}
    void Add(char C) {
        if (platform::startsUtf8Char(C)) Taking = Chars++ < Max;
        if (Taking) Text.push_back(C);
    }
    std::string Text;
    std::size_t Max;
    std::size_t Chars = 0;
    bool Taking = true;
};

// The character a numeric reference stands for. Tab, line feed and
// carriage return are white space: a blank, or inside PRE a tab and a line
// end; the other control characters and zero cannot be shown and give
// U+FFFD, as browsers show them. The codes 128 to 159 are read as
// Windows-1252, as pages written for it mean them; codes no character can
// have give U+FFFD too.
char32_t ReferencedChar(char32_t Code, bool InPre) {
    if (Code == 9) return InPre ? U'\t' : U' ';
    if (Code == 10 || Code == 13) return InPre ? U'\r' : U' ';
    if (Code < 32) return platform::ReplacementChar;
    if (Code >= 0x80 && Code < 0xA0)
        return platform::windows1252ToUnicode(static_cast<unsigned char>(Code));
    if (Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000)) return platform::ReplacementChar;
    return Code;
}

} // namespace

bool StrToInt(std::string_view Text, std::int32_t& Value) {
    // One sign at most; from_chars itself refuses "+" and a second "-".
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) return false;
    }
    auto [end, err] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && err == std::errc() && end == Text.data() + Text.size();
}

// --- Sources ---------------------------------------------------------------

void THtmlScanner::Reset() {
    Decoder.reset();
    Started = false;
    Head.clear();
    HeadBom = 0;
    SourceEnded = false;
    Buffer.clear();
    BufPos = 0;
    AtEnd = false;
    LineIndex = 0;
    PushedBack = -1;
    InComment = false;
    PendingError = false;
    InPre = false;
    CurChar = CurCharUpper = EofChar;
    CurSym = syEof;
    TokenText.clear();
    HeadingLevel = 0;
}

void THtmlScanner::SetFile(platform::Stream& File) {
    Reset();
    Kind = TSourceKind::File;
    Source = &File;
}

void THtmlScanner::SetStream(platform::Stream& Stream) {
    Reset();
    Kind = TSourceKind::Stream;
    Source = &Stream;
}

void THtmlScanner::SetLines(const std::vector<std::string>& Lines) {
    Reset();
    Kind = TSourceKind::Lines;
    LineList = &Lines;
}

std::string THtmlScanner::ReadRaw(std::size_t Count) {
    std::string raw(Count, '\0');
    const std::size_t got =
        Source ? Source->read(std::span(reinterpret_cast<std::uint8_t*>(raw.data()), Count)) : 0;
    raw.resize(got);
    if (got < Count) SourceEnded = true;
    return raw;
}

void THtmlScanner::StartDecoding() {
    // Streams keep the head as their first piece; a line source is only
    // looked at, its lines are read one by one later.
    Started = true;
    if (Kind == TSourceKind::Lines) {
        for (const std::string& line : LineList ? *LineList : std::vector<std::string>()) {
            if (Head.size() >= CharsetPrescanBytes) break;
            Head += line;
            Head += CR;
        }
    } else {
        Head = ReadRaw(CharsetPrescanBytes);
    }
    std::string charset = CharsetFromBom(Head, HeadBom);
    if (charset.empty()) charset = DeclaredCharset(Head);
    if (Kind == TSourceKind::Lines) {
        Head.clear();
        if (charset.empty()) {
            TUtf8Sniffer sniffer;
            for (const std::string& line : LineList ? *LineList : std::vector<std::string>())
                if (!sniffer.Feed(line)) break;
            charset = sniffer.IsUtf8() ? Utf8Name : Windows1252Name;
        }
    }
    // A stream without a declaration stays undecided while it is ASCII,
    // which reads the same in either charset; its first other byte decides.
    if (!charset.empty()) Decoder = std::make_unique<TTextDecoder>(charset);
}

void THtmlScanner::DecideFrom(std::string_view Rest) {
    // Valid UTF-8 to the end (read ahead once, then back) means UTF-8.
    TUtf8Sniffer sniffer;
    if (sniffer.Feed(Rest) && !SourceEnded && Source) {
        const std::int64_t resume = Source->position();
        std::string piece(RawChunk, '\0');
        for (;;) {
            const std::size_t got =
                Source->read(std::span(reinterpret_cast<std::uint8_t*>(piece.data()), RawChunk));
            if (!sniffer.Feed(std::string_view(piece).substr(0, got)) || got < RawChunk) break;
        }
        Source->seek(resume);
    }
    Decoder = std::make_unique<TTextDecoder>(sniffer.IsUtf8() ? Utf8Name : Windows1252Name);
}

char THtmlScanner::Refill() {
    Buffer.clear();
    BufPos = 0;
    if (AtEnd) return EofChar;
    if (!Started) StartDecoding();
    while (Buffer.empty()) {
        if (Kind == TSourceKind::Lines) {
            if (!LineList || LineIndex >= LineList->size()) {
                AtEnd = true;
                return EofChar;
            }
            std::string_view line = (*LineList)[LineIndex];
            if (LineIndex++ == 0) line.remove_prefix(std::min(HeadBom, line.size()));
            Decoder->Decode(line, Buffer, true);
            Buffer.resize(platform::utf8Prefix(Buffer, MaxLine).size());
            if (platform::utf8Length(Buffer) < MaxLine) Buffer.push_back(CR);
        } else {
            std::string raw = Head.empty() ? ReadRaw(RawChunk) : std::move(Head);
            if (HeadBom) raw.erase(0, std::exchange(HeadBom, 0));
            Head.clear();
            if (!Decoder) {
                const std::size_t other = FirstNonAscii(raw);
                if (other == raw.size())
                    Buffer.swap(raw);
                else
                    DecideFrom(std::string_view(raw).substr(other));
            }
            if (Decoder) Decoder->Decode(raw, Buffer, SourceEnded);
            if (SourceEnded) {
                Buffer.push_back(EofChar);
                AtEnd = true;
            }
        }
    }
    return Buffer[BufPos++];
}

// --- Characters ------------------------------------------------------------

void THtmlScanner::TakeChar() {
    char c;
    if (PushedBack >= 0) {
        c = static_cast<char>(PushedBack);
        PushedBack = -1;
    } else {
        c = ReadChar();
    }
    if (c == CR || c == '\n') {
        const char pair = c == CR ? '\n' : CR;
        const char next = ReadChar();
        if (next != pair) PushedBack = static_cast<unsigned char>(next);
        c = CR;
    } else if (c == '\t' && !InPre) {
        c = ' ';
    }
    CurChar = c;
    CurCharUpper = platform::asciiUpper(c);
    if (c == EofChar && InComment) throw EParseError("Open Comment at End of HTML File");
}

void THtmlScanner::AdvanceSlow() {
    for (;;) {
        InComment = false;
        TakeChar();
        if (CurChar != '<') return;
        const char next = ReadChar();
        if (next != '!') {
            PushedBack = static_cast<unsigned char>(next);
            return;
        }
        InComment = true;
        SkipComment();
    }
}

void THtmlScanner::SkipComment() {
    TakeChar();
    if (CurChar == '-') {
        TakeChar();
        if (CurChar == '-') {
            // Ends at a run of two or more "-", then any blanks and line
            // ends, then ">". A dash after such blanks starts a new run.
            int run = 0;
            bool afterDash = false;
            for (;;) {
                TakeChar();
                if (CurChar == '-') {
                    run = afterDash ? run + 1 : 1;
                    afterDash = true;
                } else if (CurChar == '>' && run >= 2) {
                    return;
                } else {
                    afterDash = false;
                    if (!IsBlankOrLineEnd(CurChar)) run = 0;
                }
            }
        }
    }
    while (CurChar != '>') TakeChar();
}

void THtmlScanner::SkipBlanks() {
    while (IsBlankOrLineEnd(CurChar)) Advance();
}

// --- Symbols ---------------------------------------------------------------

void THtmlScanner::NextSymbol() {
    TokenText.clear();
    if (PendingError) {
        PendingError = false;
        throw EParseError("Open Comment at End of HTML File");
    }
    if (CurChar == EofChar) {
        CurSym = syEof;
    } else if (AtTag()) {
        ScanTag();
    } else if (CurChar == '&') {
        ScanEntity();
    } else if (!ScanText()) {
        CurSym = syOtherChar;
        TokenText.assign(1, CurChar);
        Advance();
    }
}

void THtmlScanner::ScanTag() {
    TagId.clear();
    Advance();
    bool endTag = false;
    if (CurCharUpper == '/') {
        endTag = true;
        Advance();
    }
    std::string name;
    while (IsLetter(CurCharUpper)) {
        if (name.size() < MaxTagName) name.push_back(CurCharUpper);
        Advance();
    }
    const TagRow* row = FindTag(name);
    if (!row)
        CurSym = syUnknownTag;
    else if (!endTag)
        CurSym = row->Start;
    else
        CurSym = row->End.value_or(syUnknownTag);

    SkipBlanks();
    if (CurSym == syH || CurSym == syHEnd) {
        HeadingLevel = 0;
        if (CurCharUpper >= '1' && CurCharUpper <= '6') {
            HeadingLevel = CurCharUpper - '0';
            Advance();
        }
    }
    const bool taking = IsAttrTaking(CurSym);
    if (taking) Attributes.Clear();
    while (ScanAttribute(taking)) {
    }
    while (CurChar != '>' && CurChar != EofChar) Advance();
    const bool rawText = CurSym == syXmp || CurSym == syListing;
    if (!endTag && (name == "SCRIPT" || name == "STYLE" || rawText))
        SkipRawText(name, rawText);
    else if (CurChar == '>')
        Advance();
}

bool THtmlScanner::ScanAttribute(bool Keep) {
    SkipBlanks();
    if (!IsLetter(CurCharUpper)) return false;
    std::string name;
    while (IsLetter(CurCharUpper)) {
        if (name.size() < MaxTagName) name.push_back(CurCharUpper);
        Advance();
    }
    const THtmlSymbol which = FindAttribute(name);
    SkipBlanks();
    LimitedText collected(MaxAttributeText);
    std::string& text = collected.Text;
    std::int32_t value = which == syBorder ? 1 : 0;
    if (CurChar == '=') {
        Advance();
        SkipBlanks();
        if (CurChar == '"' || CurChar == '\'') {
            const char quote = CurChar;
            Advance();
            // Text beyond the limit is dropped up to the closing quote, so the
            // tail of a long value never turns into attributes or body text.
            while (CurChar != quote && CurChar != EofChar) {
                if (CurChar != CR) collected.Add(CurChar);
                Advance();
            }
            if (CurChar == quote) Advance();
            std::size_t b = 0, e = text.size();
            while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
            while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
            text = text.substr(b, e - b);
            std::string_view number = text;
            if (!number.empty() && number.back() == '%') number.remove_suffix(1);
            // BORDER="" is a border, as BORDER alone is.
            if (!StrToInt(number, value)) value = which == syBorder && text.empty() ? 1 : 0;
        } else if (CurChar == '+' || CurChar == '-' || IsDigit(CurChar)) {
            if (!IsDigit(CurChar)) {
                text.push_back(CurChar);
                Advance();
            }
            while (IsHexDigit(CurCharUpper)) {
                if (text.size() < MaxAttributeText) text.push_back(CurCharUpper);
                Advance();
            }
            SkipBlanks();
            if (!StrToInt(text, value)) value = 0;
            if (CurChar == '%') {
                text.push_back('%');
                Advance();
            }
        } else {
            while (!IsBlankOrLineEnd(CurChar) && CurChar != '>' && CurChar != EofChar) {
                collected.Add(CurChar);
                Advance();
            }
        }
    }
    if (which == syId && TagId.empty()) TagId = text;
    if (Keep) Attributes.Add(TAttribute(which, value, std::move(text)));
    return true;
}

void THtmlScanner::ScanEntity() {
    CurSym = syText;
    Advance();
    if (CurChar == '#') {
        ScanNumericReference();
        return;
    }
    std::string name;
    while (name.size() <= MaxEntityNameLength && IsLetter(CurCharUpper)) {
        name.push_back(CurChar);
        Advance();
    }
    TokenText = "&" + name;
    if (name.size() > MaxEntityNameLength) return; // no entity is that long: literal text
    // A few names end in digits ("sup2", "frac14"); digits after any other
    // name are text that follows it.
    std::string digits;
    while (!name.empty() && digits.size() < 2 && IsDigit(CurChar)) {
        digits.push_back(CurChar);
        Advance();
    }
    const bool semicolon = CurChar == ';';
    if (semicolon) Advance();
    for (std::size_t k = digits.size() + 1; k-- > 0;) {
        if (const auto code = FindEntity(name + digits.substr(0, k))) {
            TokenText.clear();
            platform::appendUtf8(TokenText, *code);
            TokenText += digits.substr(k);
            if (semicolon && k < digits.size()) TokenText.push_back(';');
            return;
        }
    }
    TokenText += digits;
    if (semicolon) TokenText.push_back(';');
}

void THtmlScanner::ScanNumericReference() {
    Advance();
    TokenText = "&#";
    const bool hex = CurCharUpper == 'X';
    if (hex) {
        TokenText.push_back(CurChar);
        Advance();
    }
    char32_t code = 0;
    bool any = false;
    while (hex ? IsHexDigit(CurCharUpper) : IsDigit(CurChar)) {
        // Past the last code point the value only needs to stay out of range.
        code = std::min<char32_t>(code * (hex ? 16 : 10) + HexValue(CurCharUpper), 0x110000);
        any = true;
        TokenText.push_back(CurChar);
        Advance();
    }
    const bool semicolon = CurChar == ';';
    if (semicolon) Advance();
    if (!any) {
        if (semicolon) TokenText.push_back(';');
        return;
    }
    TokenText.clear();
    platform::appendUtf8(TokenText, ReferencedChar(code, InPre));
}

void THtmlScanner::SkipRawText(std::string_view Name, bool Keep) {
    // Read raw, without removing comments: scripts hold "<!--" and "-->" in
    // any order, and only the end tag ends them.
    const std::string endTag = "</" + std::string(Name);
    std::size_t matched = 0;
    const bool wasPre = std::exchange(InPre, InPre || Keep); // kept text keeps its tabs
    while (CurChar != EofChar) {
        TakeChar();
        if (matched == endTag.size()) {
            if (!IsLetter(CurCharUpper)) break;
            matched = 0; // a longer name such as "</SCRIPTS"
        }
        if (Keep && CurChar != EofChar) TokenText.push_back(CurChar);
        if (CurCharUpper == endTag[matched])
            ++matched;
        else
            matched = CurChar == '<' ? 1 : 0;
    }
    if (Keep) TokenText.resize(TokenText.size() - std::min(TokenText.size(), matched));
    InPre = wasPre;
    while (CurChar != '>' && CurChar != EofChar) TakeChar();
    if (CurChar == '>') Advance();
}

bool THtmlScanner::ScanText() {
    try {
        CollectText();
    } catch (const EParseError&) {
        // The text read before the open comment is still delivered; the
        // error follows with the next symbol.
        if (TokenText.empty()) throw;
        PendingError = true;
    }
    if (TokenText.empty()) return false;
    CurSym = syText;
    return true;
}

void THtmlScanner::CollectText() {
    for (std::size_t chars = 0;;) {
        const char c = CurChar;
        if (IsControl(c) || c == '&' || (c == '<' && AtTag())) break;
        if (platform::startsUtf8Char(c) && chars++ == MaxTextRun) break;
        if (IsBlankOrLineEnd(c) && !InPre) {
            TokenText.push_back(' ');
            do Advance();
            while (IsBlankOrLineEnd(CurChar));
            continue;
        }
        TokenText.push_back(c);
        // The letters that follow go straight from the buffer, as Advance
        // would take them one by one; the first byte that needs a look of
        // its own (or would pass the run's limit) is left to Advance.
        if (PushedBack < 0) {
            std::size_t e = BufPos;
            for (; e < Buffer.size(); ++e) {
                const char b = Buffer[e];
                if (!detail::Ordinary[static_cast<unsigned char>(b)]) break;
                if (platform::startsUtf8Char(b) && chars++ == MaxTextRun) {
                    --chars; // counted again when Advance makes it the current one
                    break;
                }
            }
            TokenText.append(Buffer, BufPos, e - BufPos);
            BufPos = e;
        }
        Advance();
    }
}

} // namespace html
