#pragma once

#include "html/Attributes.h"
#include "html/HtmlSymbols.h"
#include "html/TextDecoder.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace html {

// The source ended inside a comment or "<!" declaration.
class EParseError : public platform::Exception {
public:
    using Exception::Exception;
};

inline constexpr char EofChar = 26; // Ctrl-Z ends every source
inline constexpr char CR = 13;

namespace detail {
// Characters the scanner takes as they are: not "<", a line end, a tab or
// the end of input.
struct PlainTable {
    bool Table[256];
    constexpr PlainTable() : Table() {
        for (int c = 0; c < 256; ++c)
            Table[c] = c != '<' && c != 13 && c != 10 && c != 9 && c != EofChar;
    }
    constexpr bool operator[](unsigned char c) const { return Table[c]; }
};
inline constexpr PlainTable Plain{};

// Characters of a text run that need no look of their own: no control, blank,
// "&" or "<".
struct OrdinaryTable {
    bool Table[256];
    constexpr OrdinaryTable() : Table() {
        for (int c = 0; c < 256; ++c) Table[c] = c > ' ' && c != '&' && c != '<';
    }
    constexpr bool operator[](unsigned char c) const { return Table[c]; }
};
inline constexpr OrdinaryTable Ordinary{};
} // namespace detail

// Turns the characters of one source into symbols. The source's charset is
// taken from a byte-order mark, else from a META declaration near its start,
// else it is UTF-8 when its bytes are valid UTF-8 with multi-byte sequences
// and Windows-1252 otherwise. Line ends arrive as a single carriage return,
// tabs as blanks (inside PRE as tabs), comments are removed wherever they
// stand, the contents of SCRIPT and STYLE elements are skipped and those of
// XMP and LISTING read raw. A "<" that cannot start a tag is text, and so
// is a ">" outside a tag, as browsers read them. The builder pulls one symbol at a
// time with NextSymbol and steps through single characters with Advance
// inside PRE, SELECT and TEXTAREA.
class THtmlScanner {
public:
    enum class TSourceKind { File, Lines, Stream };

    // The source is not owned and must outlive the scan. A file source is a
    // stream read in larger pieces; both stream kinds read from the current
    // position.
    void SetFile(platform::Stream& File);
    void SetStream(platform::Stream& Source);
    void SetLines(const std::vector<std::string>& Lines);
    TSourceKind SourceKind() const { return Kind; }
    // The charset the source is read in. Without a declaration it is
    // Windows-1252 until a byte other than ASCII shows it to be UTF-8.
    std::string Charset() const {
        return Decoder ? Decoder->Charset() : std::string(Started ? "WINDOWS-1252" : "");
    }

    // Loads the next character, skipping comments. Ordinary characters take
    // the inline path; line ends, tabs, "<" and the end go the long way.
    void Advance() {
        if (PushedBack < 0 && BufPos < Buffer.size()) {
            const auto c = static_cast<unsigned char>(Buffer[BufPos]);
            if (detail::Plain[c]) {
                ++BufPos;
                CurChar = static_cast<char>(c);
                CurCharUpper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                return;
            }
        }
        AdvanceSlow();
    }
    void SkipBlanks();
    // CurChar is a "<" that starts a tag, a comment or a declaration: a
    // letter, "/", "!" or "?" follows it. Any other "<" is text.
    bool AtTag() const {
        if (CurChar != '<' || PushedBack < 0) return false;
        const char Next = static_cast<char>(PushedBack);
        return (Next >= 'a' && Next <= 'z') || (Next >= 'A' && Next <= 'Z') || Next == '/' ||
               Next == '!' || Next == '?';
    }
    // Reads the next symbol into CurSym, TokenText, HeadingLevel and, for
    // attribute-taking tags, Attributes.
    void NextSymbol();

    char CurChar = EofChar;
    char CurCharUpper = EofChar;
    THtmlSymbol CurSym = syEof;
    std::string TokenText;
    int HeadingLevel = 0;
    TAttributeList Attributes;
    // The ID of the last start tag read, of any kind; empty when it had none.
    std::string TagId;
    bool InPre = false;

    static constexpr std::size_t MaxTokenText = 150;
    static constexpr std::size_t MaxTextRun = 100;
    static constexpr std::size_t MaxAttributeText = 255;

private:
    char ReadChar() {
        if (BufPos < Buffer.size()) return Buffer[BufPos++];
        return Refill();
    }
    char Refill();
    void StartDecoding();
    void DecideFrom(std::string_view Rest);
    std::string ReadRaw(std::size_t Count);
    void AdvanceSlow();
    void TakeChar();
    void SkipComment();
    void ScanTag();
    bool ScanAttribute(bool Keep);
    void ScanEntity();
    void ScanNumericReference();
    // Reads up to the end tag of Name; the text read is kept in TokenText
    // when Keep is set.
    void SkipRawText(std::string_view Name, bool Keep = false);
    bool ScanText();
    void CollectText();
    void Reset();

    TSourceKind Kind = TSourceKind::Stream;
    platform::Stream* Source = nullptr;
    const std::vector<std::string>* LineList = nullptr;
    std::size_t LineIndex = 0;
    bool Started = false;                  // the charset has been looked for
    std::unique_ptr<TTextDecoder> Decoder; // none while an undeclared stream is ASCII
    std::string Head;                      // bytes read to find the charset
    std::size_t HeadBom = 0;               // length of the byte-order mark at its start
    bool SourceEnded = false;              // the stream gave its last byte
    std::string Buffer;                    // current chunk of the source, decoded
    std::size_t BufPos = 0;
    bool AtEnd = false;
    int PushedBack = -1; // -1: none (a NUL byte is a character like any other)
    bool InComment = false;
    bool PendingError = false; // raised at the next symbol, after the text before it
};

// Reads a decimal integer the way attribute values are read: an optional
// sign and digits only, within 32 bits; anything else fails.
bool StrToInt(std::string_view Text, std::int32_t& Value);

} // namespace html
