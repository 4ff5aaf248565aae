/*
 * Tests how the character set of a page is found and how its bytes become UTF-8. Detection runs a
 * whole page through THtmlScanner and asks which set it settled on. Decoding drives TTextDecoder
 * directly and cuts the same bytes into pieces of several sizes, so that what the decoder keeps
 * between calls is tested too. Utf8SequenceLength has a table of its own.
 */
#include "html/Charset.h"
#include "html/HtmlScanner.h"
#include "html/TextDecoder.h"

#include <gtest/gtest.h>

using namespace html;

namespace {

// Scans to the end before asking, so that a declaration anywhere in the page has been passed and
// the answer is the final one.
std::string DetectedCharset(const std::string& Bytes) {
    platform::MemoryStream stream(std::vector<std::uint8_t>(Bytes.begin(), Bytes.end()));
    THtmlScanner s;
    s.SetStream(stream);
    s.Advance();
    for (s.NextSymbol(); s.CurSym != syEof; s.NextSymbol()) {
    }
    return s.Charset();
}

// Decodes in pieces of Piece bytes, as the scanner meets a long source.
std::string Decoded(std::string_view Charset, std::string_view Bytes, std::size_t Piece) {
    // One decoder serves all pieces, since it must remember a sequence that a cut has split.
    TTextDecoder d(Charset);
    std::string out;
    // The last argument marks the final piece, where an unfinished sequence can no longer be
    // completed. For 4 bytes in pieces of 3 it is false at 0 and true at 3.
    for (std::size_t i = 0; i < Bytes.size(); i += Piece)
        d.Decode(Bytes.substr(i, Piece), out, i + Piece >= Bytes.size());
    // The loop does not run for an empty input, so the final call is made here.
    if (Bytes.empty()) d.Decode({}, out, true);
    return out;
}

// Stops right after the equals sign: a case appends the name of the set and closes the tag.
const std::string Meta = "<html><head><meta charset=";

} // namespace

TEST(Charset, Detection) {
    struct Case {
        const char* what;
        // Strings with a given length are used for UTF-16, as a plain literal would end at its
        // first zero byte. In the table a byte order mark beats a declaration, a declaration beats
        // a guess from the bytes, and without either the page is UTF-8 only if it has non-ASCII
        // bytes and all of them form valid sequences.
        std::string bytes, charset;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<p>caf\xC3\xA9", "UTF-8"},
        {"UTF-16LE mark", std::string("\xFF\xFE<\0p\0", 6), "UTF-16LE"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0<\0p", 6), "UTF-16BE"},
        {"mark before a declaration", "\xEF\xBB\xBF<meta charset=koi8-r>", "UTF-8"},
        {"meta charset", Meta + "utf-8>caf\xE9", "UTF-8"},
        {"meta charset quoted", "<META CHARSET=\"KOI8-R\">", "KOI8-R"},
        {"http-equiv",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-2\">",
         "ISO-8859-2"},
        {"http-equiv, other order",
         "<meta content='text/html;charset=utf-8' http-equiv='content-type'>", "UTF-8"},
        {"content without http-equiv", "<meta content=\"text/html; charset=koi8-r\">caf\xE9",
         "WINDOWS-1252"},
        // In one tag the first of an attribute counts, and charset before
        // a content type wherever it stands; of two tags the first counts.
        {"two charsets in one meta", "<meta charset=koi8-r charset=utf-8>", "KOI8-R"},
        {"two quoted charsets", "<meta charset='utf-8' CHARSET=\"koi8-r\">", "UTF-8"},
        {"two contents in one meta",
         "<meta http-equiv=content-type content='text/html; charset=koi8-r' "
         "content='text/html; charset=utf-8'>",
         "KOI8-R"},
        {"charset after a content type",
         "<meta http-equiv=content-type content='text/html; charset=utf-8' charset=koi8-r>",
         "KOI8-R"},
        {"two metas", "<meta charset=koi8-r><meta charset=utf-8>", "KOI8-R"},
        {"latin-1 means Windows-1252", "<meta charset=iso-8859-1>\xC3\xA9", "WINDOWS-1252"},
        {"a declared UTF-16 is read as UTF-8", "<meta charset=utf-16>", "UTF-8"},
        {"alias to the superset", "<meta charset=Shift_JIS>", "CP932"},
        {"unknown charset", "<meta charset=x-no-such-set>\xC3\xA9", "WINDOWS-1252"},
        {"past the first 1024 bytes", std::string(1100, ' ') + Meta + "koi8-r>", "WINDOWS-1252"},
        {"no declaration, ASCII", "<p>plain", "WINDOWS-1252"},
        {"no declaration, valid UTF-8", "<p>na\xC3\xAFve \xE2\x80\x94 \xE6\x97\xA5", "UTF-8"},
        {"no declaration, Windows-1252", "<p>na\xEFve \x97", "WINDOWS-1252"},
        {"UTF-8 far into the page", std::string(40000, 'x') + "\xC3\xA9", "UTF-8"},
        {"a bad byte far into the page", "\xC3\xA9" + std::string(40000, 'x') + "\xE9",
         "WINDOWS-1252"},
        {"a sequence cut by the end", "caf\xC3", "WINDOWS-1252"},
        {"empty", "", "WINDOWS-1252"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectedCharset(c.bytes), c.charset) << c.what;
}

TEST(Charset, Decoding) {
    struct Case {
        const char* what;
        // Some literals are split because a hex escape would swallow a following letter such as a
        // or b. Of invalid UTF-8, C0 AF gives two replacement characters and ED A0 80 gives three,
        // one for each byte, but the valid beginning E2 80 cut by the end gives a single one.
        std::string charset, bytes, utf8;
    } cases[] = {
        {"Windows-1252", "WINDOWS-1252", "caf\xE9 \x93q\x94 \x80 \x81", "café “q” € \xC2\x81"},
        {"UTF-8", "UTF-8",
         "I\xC3\xB1"
         "aki \xE2\x80\x99 \xF0\x9F\x98\x80",
         "Iñaki ’ 😀"},
        {"invalid UTF-8 bytes", "UTF-8",
         "a\xFF"
         "b\xC0\xAF"
         "c\xED\xA0\x80"
         "d",
         "a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd"},
        {"a sequence cut by the end", "UTF-8", "ab\xE2\x80", "ab\uFFFD"},
        {"declared UTF-8, written in Windows-1252", "UTF-8", "caf\xE9 ok", "caf\uFFFD ok"},
        {"UTF-16LE", "UTF-16LE", std::string("c\0\xE9\0\x3A\xD8\x00\xDC", 8), "cé\U0001E800"},
        {"KOI8-R", "KOI8-R", "\xD0\xD2\xC9\xD7\xC5\xD4", "привет"},
        {"Shift_JIS", "CP932", "\x93\xFA\x96\x7B", "日本"},
        // The bad lead byte goes; the byte after it is read again on its own.
        {"Shift_JIS, a bad byte", "CP932",
         "a\x85\x40"
         "b",
         "a\uFFFD@b"},
        {"unknown charset", "x-no-such-set", "\xE9", "é"},
    };
    // Pieces of 1 split all multibyte sequences, 4096 splits none, and the result must be the
    // same.
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
            EXPECT_EQ(Decoded(c.charset, c.bytes, piece), c.utf8)
                << c.what << ", pieces of " << piece;
}

TEST(Charset, SequenceLengths) {
    struct Case {
        std::string bytes;
        // A positive number is the length of a valid sequence, 0 means the bytes can never become
        // one, and -1 means a good beginning that needs more bytes. Overlong forms (C0 80, E0 9F
        // 80), surrogates (ED A0 80) and values above U+10FFFF (F4 90 80 80) give 0.
        int length;
    } cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xC3", -1},
        {"\xC0\x80", 0},
        {"\xE0\x9F\x80", 0},
        {"\xED\xA0\x80", 0},
        {"\xEF\xBF\xBD", 3},
        {"\xF4\x90\x80\x80", 0},
        {"\xF0\x9F\x98", -1},
        {"\xF0\x9F\x98\x80", 4},
        {"\x80", 0},
        {"\xFF", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length) << c.bytes;
}
