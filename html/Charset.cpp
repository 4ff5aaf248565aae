/*
 * Works out which charset a page is in from three kinds of evidence: a byte-order mark, a META
 * declaration, or the bytes themselves. DeclaredCharset walks the META tags with TagReader, falls
 * back on CharsetInContent for the http-equiv form, and passes the label through CanonicalCharset.
 * TUtf8Sniffer judges undeclared text piece by piece with Utf8SequenceLength, carrying a sequence
 * cut by a piece's end over to the next Feed. Pieces must therefore be fed in source order, and
 * the answer read after the last.
 */
#include "html/Charset.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <array>

namespace html {

namespace {

bool IsSpace(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

// A small reader over the lower-cased head that walks the attributes of one
// tag the way browsers' charset prescan does.
class TagReader {
public:
    // Pos must lie just past the tag name. The reader keeps a view, so Text has to outlive it.
    TagReader(std::string_view Text, std::size_t Pos) : S(Text), P(Pos) {}

    // Reads the next attribute; false at the tag's end.
    bool Next(std::string& Name, std::string& Value) {
        while (P < S.size() && (IsSpace(S[P]) || S[P] == '/')) ++P;
        // The ">" is not consumed, so a further call would return false again.
        if (P >= S.size() || S[P] == '>') return false;
        Name.clear();
        Value.clear();
        while (P < S.size() && !IsSpace(S[P]) && S[P] != '=' && S[P] != '>' && S[P] != '/')
            Name += S[P++];
        SkipSpaces();
        // An attribute without "=" still counts, with an empty Value; P already stands at whatever
        // follows the blanks.
        if (P >= S.size() || S[P] != '=') return true;
        ++P;
        SkipSpaces();
        if (P < S.size() && (S[P] == '"' || S[P] == '\'')) {
            const char quote = S[P++];
            while (P < S.size() && S[P] != quote) Value += S[P++];
            // Steps over the closing quote. An unclosed value runs to the end of the text instead.
            if (P < S.size()) ++P;
        } else {
            while (P < S.size() && !IsSpace(S[P]) && S[P] != '>') Value += S[P++];
        }
        return true;
    }

private:
    void SkipSpaces() {
        while (P < S.size() && IsSpace(S[P])) ++P;
    }
    std::string_view S;
    std::size_t P;
};

// The value after "charset" in a CONTENT attribute such as
// "text/html; charset=utf-8".
std::string CharsetInContent(std::string_view Content) {
    // In "text/html; charset=utf-8" the word is found at 11, so p starts at 18, on the "=", and
    // the value spans 19 to 24.
    const std::size_t at = Content.find("charset");
    if (at == std::string_view::npos) return {};
    std::size_t p = at + 7;
    while (p < Content.size() && IsSpace(Content[p])) ++p;
    if (p >= Content.size() || Content[p] != '=') return {};
    ++p;
    while (p < Content.size() && IsSpace(Content[p])) ++p;
    if (p < Content.size() && (Content[p] == '"' || Content[p] == '\'')) ++p;
    std::size_t e = p;
    // Either quote character ends the value, whichever one opened it.
    while (e < Content.size() && !IsSpace(Content[e]) && Content[e] != ';' && Content[e] != '"' &&
           Content[e] != '\'')
        ++e;
    return std::string(Content.substr(p, e - p));
}

bool InRange(unsigned char B, unsigned char Lo, unsigned char Hi) {
    return B >= Lo && B <= Hi;
}

} // namespace

std::string CharsetFromBom(std::string_view Head, std::size_t& BomLength) {
    // substr shortens to what Head holds, so a Head shorter than the mark simply does not match.
    const auto starts = [&](std::string_view Mark) { return Head.substr(0, Mark.size()) == Mark; };
    BomLength = 0;
    if (starts("\xEF\xBB\xBF")) {
        BomLength = 3;
        return std::string(Utf8Name);
    }
    if (starts("\xFF\xFE")) {
        BomLength = 2;
        return "UTF-16LE";
    }
    if (starts("\xFE\xFF")) {
        BomLength = 2;
        return "UTF-16BE";
    }
    return {};
}

std::string DeclaredCharset(std::string_view Head) {
    const std::string text = platform::asciiLower(Head.substr(0, CharsetPrescanBytes));
    for (std::size_t at = text.find("<meta"); at != std::string::npos;
         at = text.find("<meta", at + 5)) {
        const std::size_t after = at + 5;
        // Skips longer tag names that merely begin with "<meta", such as "<metadata".
        if (after < text.size() && !IsSpace(text[after]) && text[after] != '/') continue;
        TagReader tag(text, after);
        std::string name, value, charset, content;
        bool contentType = false;
        while (tag.Next(name, value)) {
            if (name == "charset" && charset.empty()) charset = value;
            if (name == "content" && content.empty()) content = value;
            // The attributes may come in any order, so content is only stored here and interpreted
            // after the tag has been read.
            if (name == "http-equiv") contentType = value == "content-type";
        }
        // A charset attribute wins over one inside content.
        if (charset.empty() && contentType) charset = CharsetInContent(content);
        // A page whose declaration could be read in ASCII is not UTF-16.
        if (!charset.empty()) {
            // Must come before the UTF-16 test, which expects upper case: "utf-16le" becomes
            // "UTF-16LE" and is then returned as UTF-8.
            charset = CanonicalCharset(charset);
            return charset.starts_with("UTF-16") ? std::string(Utf8Name) : charset;
        }
    }
    return {};
}

std::string CanonicalCharset(std::string_view Label) {
    std::size_t b = 0, e = Label.size();
    while (b < e && IsSpace(Label[b])) ++b;
    while (e > b && IsSpace(Label[e - 1])) --e;
    const std::string label = platform::asciiLower(Label.substr(b, e - b));
    struct Alias {
        std::string_view Label, Name;
    };
    // Labels here must be lower case, because they are compared with the lower-cased input.
    static constexpr std::array<Alias, 25> Aliases{{
        {"utf-8", Utf8Name},
        {"utf8", Utf8Name},
        {"unicode-1-1-utf-8", Utf8Name},
        {"windows-1252", Windows1252Name},
        {"cp1252", Windows1252Name},
        {"x-cp1252", Windows1252Name},
        {"iso-8859-1", Windows1252Name},
        {"iso8859-1", Windows1252Name},
        {"iso_8859-1", Windows1252Name},
        {"latin1", Windows1252Name},
        {"l1", Windows1252Name},
        {"us-ascii", Windows1252Name},
        {"ascii", Windows1252Name},
        {"ansi_x3.4-1968", Windows1252Name},
        {"gb2312", "GBK"},
        {"x-gbk", "GBK"},
        {"gb_2312-80", "GBK"},
        {"shift_jis", "CP932"},
        {"shift-jis", "CP932"},
        {"sjis", "CP932"},
        {"x-sjis", "CP932"},
        {"windows-31j", "CP932"},
        {"ks_c_5601-1987", "CP949"},
        {"euc-kr", "CP949"},
        {"x-mac-roman", "MACINTOSH"},
    }};
    for (const Alias& a : Aliases)
        if (a.Label == label) return std::string(a.Name);
    // Labels that need only a change of case have no row: "gbk" comes out as "GBK" here.
    return platform::asciiUpper(label);
}

// Bytes must not be empty, since the lead byte is read at once.
int Utf8SequenceLength(std::string_view Bytes) {
    const auto b = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    int length;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // The narrowed second byte rules out overlong forms here and for F0; for F4 it stops at
        // U+10FFFF.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F; // no surrogates
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // Checked per byte, so a wrong byte is reported before a missing one: E2 82 gives -1, but
        // E2 41 gives 0.
        if (static_cast<std::size_t>(i) >= Bytes.size()) return -1;
        if (!InRange(b(i), i == 1 ? lo : 0x80, i == 1 ? hi : 0xBF)) return 0;
    }
    return length;
}

bool TUtf8Sniffer::Feed(std::string_view Bytes) {
    if (!Valid) return false;
    std::string joined;
    if (!Pending.empty()) {
        // Three more bytes are enough, as Pending holds at least one and a sequence has at most
        // four.
        joined = Pending + std::string(Bytes.substr(0, 3));
        const int n = Utf8SequenceLength(joined);
        if (n == 0) return Valid = false;
        if (n < 0) { // the whole piece was too short to finish it
            Pending = joined;
            return true;
        }
        // Removes just the bytes this piece contributed: with E2 82 pending and AC arriving, n is
        // 3 and one byte goes.
        Bytes.remove_prefix(static_cast<std::size_t>(n) - Pending.size());
        Pending.clear();
        MultiByte = true;
    }
    std::size_t i = 0;
    while (i < Bytes.size()) {
        if (static_cast<unsigned char>(Bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int n = Utf8SequenceLength(Bytes.substr(i));
        if (n == 0) return Valid = false;
        if (n < 0) {
            // The tail is at most three bytes long and starts with a lead byte, which the next
            // Feed relies on.
            Pending = std::string(Bytes.substr(i));
            return true;
        }
        MultiByte = true;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace html
