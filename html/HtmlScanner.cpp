#include "html/HtmlScanner.h"

#include <charconv>

namespace html {

namespace {

constexpr std::size_t FileChunk = 2000;
constexpr std::size_t StreamChunk = 250;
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
bool IsBlankOrLineEnd(char C) {
    return C == ' ' || C == CR;
}
bool IsControl(char C) {
    auto u = static_cast<unsigned char>(C);
    return u < 32 && u != 13;
}
char ToUpper(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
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

char THtmlScanner::Refill() {
    Buffer.clear();
    BufPos = 0;
    if (AtEnd) return EofChar;
    switch (Kind) {
    case TSourceKind::Lines:
        if (!LineList || LineIndex >= LineList->size()) {
            AtEnd = true;
            return EofChar;
        }
        Buffer.assign((*LineList)[LineIndex++], 0, MaxLine);
        if (Buffer.size() < MaxLine) Buffer.push_back(CR);
        break;
    case TSourceKind::File:
    case TSourceKind::Stream: {
        const std::size_t chunk = Kind == TSourceKind::File ? FileChunk : StreamChunk;
        Buffer.resize(chunk);
        const std::size_t got =
            Source ? Source->read(std::span(reinterpret_cast<std::uint8_t*>(Buffer.data()), chunk))
                   : 0;
        Buffer.resize(got);
        if (got < chunk) {
            Buffer.push_back(EofChar);
            AtEnd = true;
        }
        break;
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
    } else if (c == '\t') {
        c = ' ';
    }
    CurChar = c;
    CurCharUpper = ToUpper(c);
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
    } else if (CurChar == '<') {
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
    if (CurChar == '>') Advance();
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
    std::string text;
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
                if (CurChar != CR && text.size() < MaxAttributeText) text.push_back(CurChar);
                Advance();
            }
            if (CurChar == quote) Advance();
            std::size_t b = 0, e = text.size();
            while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
            while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
            text = text.substr(b, e - b);
            std::string_view number = text;
            if (!number.empty() && number.back() == '%') number.remove_suffix(1);
            if (!StrToInt(number, value)) value = 0;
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
                if (text.size() < MaxAttributeText) text.push_back(CurChar);
                Advance();
            }
        }
    }
    if (Keep) Attributes.Add(TAttribute(which, value, std::move(text)));
    return true;
}

void THtmlScanner::ScanEntity() {
    CurSym = syText;
    Advance();
    if (CurChar == '#') {
        Advance();
        std::string digits;
        while (digits.size() < 4 && IsDigit(CurChar)) {
            digits.push_back(CurChar);
            Advance();
        }
        TokenText = "&#" + digits;
        if (digits.size() == 4) return; // too long for a character: literal text
        const bool semicolon = CurChar == ';';
        if (semicolon) Advance();
        std::int32_t code = -1;
        if (!digits.empty()) StrToInt(digits, code);
        if (code == 9 || code == 10 || (code >= 32 && code <= 255))
            TokenText.assign(1, static_cast<char>(code));
        else if (semicolon)
            TokenText.push_back(';');
        return;
    }
    std::string name;
    while (name.size() < 7 && IsLetter(CurCharUpper)) {
        name.push_back(CurChar);
        Advance();
    }
    TokenText = "&" + name;
    if (name.size() == 7) return;
    const bool semicolon = CurChar == ';';
    if (semicolon) Advance();
    if (auto code = FindEntity(name))
        TokenText.assign(1, static_cast<char>(*code));
    else if (semicolon)
        TokenText.push_back(';');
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
    while (TokenText.size() < MaxTextRun) {
        const char c = CurChar;
        if (IsControl(c) || c == '&' || c == '<' || c == '>') break;
        if (IsBlankOrLineEnd(c) && !InPre) {
            TokenText.push_back(' ');
            do Advance();
            while (IsBlankOrLineEnd(CurChar));
        } else {
            TokenText.push_back(c);
            Advance();
        }
    }
}

} // namespace html
