/*
 * Tests the scanner that turns the bytes of a page into symbols. Most tests are tables: a short
 * page goes in, and the symbols are rendered as one line of text to compare, or the scanner's
 * fields are read at a given symbol. A scanner is always given its source first, then Advance is
 * called once, and after that NextSymbol moves from symbol to symbol until syEof. Text,
 * attributes, tag ids and heading levels are read from the scanner itself between those calls.
 */
#include "html/HtmlScanner.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace html;

namespace {

// Scans the whole text as a stream source and renders the symbols as one
// line: text runs in brackets, tags by name, attributes after a colon.
std::string Render(THtmlScanner& s) {
    std::ostringstream out;
    // Advance fetches the first character, from which NextSymbol then starts, so it is called once
    // and after the source is set.
    s.Advance();
    s.NextSymbol();
    // The guard turns a scanner that never reaches the end into a failed comparison instead of a
    // hang.
    for (int guard = 0; s.CurSym != syEof && guard < 10000; ++guard) {
        // Control characters appear as their code in braces and known tags as the number of their
        // symbol. Unknown tags all look alike, so a table cannot tell one from another.
        if (s.CurSym == syText)
            out << '[' << s.TokenText << ']';
        else if (s.CurSym == syOtherChar)
            out << '{' << static_cast<int>(s.TokenText[0]) << '}';
        else if (s.CurSym == syUnknownTag)
            out << "<?>";
        else
            out << '<' << static_cast<int>(s.CurSym) << '>';
        s.NextSymbol();
    }
    return out.str();
}

// The stream is a local that outlives the scan, since Render reads to the end before this returns.
std::string ScanText(const std::string& html) {
    platform::MemoryStream stream(std::vector<std::uint8_t>(html.begin(), html.end()));
    THtmlScanner s;
    s.SetStream(stream);
    return Render(s);
}

// A scanner on its own copy of the text, at the first symbol.
struct Scanning {
    // Declared before the scanner, which goes on reading from it after the constructor has
    // returned.
    platform::MemoryStream stream;
    THtmlScanner s;
    explicit Scanning(const std::string& html)
        : stream(std::vector<std::uint8_t>(html.begin(), html.end())) {
        s.SetStream(stream);
        s.Advance();
        s.NextSymbol();
    }
};

// Writes a symbol just as Render does, so the tables hold names and survive a renumbering of the
// symbols.
std::string Sym(THtmlSymbol s) {
    return "<" + std::to_string(static_cast<int>(s)) + ">";
}

} // namespace

TEST(Scanner, TextEntitiesAndComments) {
    struct Case {
        // A character reference is a text symbol of its own and splits the run around it: "a&lt;b
        // " gives three symbols. A run also ends at 100 characters, so 120 of them come as 100 and
        // 20. A comment, by contrast, leaves no trace and does not split a run.
        std::string in, out;
    } cases[] = {
        {"a&lt;b &amp c &#169; &#1234; &bogus; &Auml;",
         "[a][<][b ][&][ c ][©][ ][Ӓ][ ][&bogus;][ ][Ä]"},
        // Tab, line feed and carriage return are white space; other control
        // characters cannot be shown.
        {"&#13;", "[ ]"},
        {"&#10;", "[ ]"},
        {"&#9;&#32;&#255;&#256;&#31", "[ ][ ][ÿ][Ā][\uFFFD]"},
        {"&#7;&#x1B;&#127;", "[\uFFFD][\uFFFD][\x7F]"},
        {"&times;&divide;", "[×][÷]"},
        {"&nbsp;&copy;&reg;&yuml;&quot;", "[\u00A0][©][®][ÿ][\"]"},
        {"&AUML;", "[&AUML;]"},               // entity names match with case
        {"&abcdefghij;", "[&abcdefghij][;]"}, // longer than any name: literal, reading goes on
        {"& x", "[&][ x]"},
        {"<!-- a -- b -->x", "[x]"},
        {"<!-- a -- >x", "[x]"},
        {"<!-- a->b -->x", "[x]"},
        {"<!-- a -- ->b-->x", "[x]"},  // a single dash before ">" does not close it
        {"<!-- a --\r\n -->x", "[x]"}, // blanks and line ends may follow the run
        {"<!-- a --->x", "[x]"},
        {"<!--->b-->x", "[x]"},
        {"<!DOCTYPE html><!--c-->x", "[x]"},
        {"a<!-- one --><!-- two -->b", "[ab]"}, // removed at the character level
        {"a  \r\n\t b", "[a b]"},
        {"a\x01"
         "b>c",
         "[a]{1}[b>c]"},
        // A "<" that cannot start a tag, and any ">" outside one, are text.
        {"zpipe < foo.txt > foo.txt.z", "[zpipe < foo.txt > foo.txt.z]"},
        {"2 < 4, x&amp;y=1.", "[2 < 4, x][&][y=1.]"},
        {"a<3 b<=c <- d<", "[a<3 b<=c <- d<]"},
        {"5 > 3 &#x3C;string>", "[5 > 3 ][<][string>]"},
        {std::string(120, 'x'), "[" + std::string(100, 'x') + "][" + std::string(20, 'x') + "]"},
        {"a\x1a"
         "b",
         "[a]"}, // Ctrl-Z ends the document
        {std::string("a\0b", 3), "[a]{0}[b]"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanText(c.in), c.out) << c.in;
}

TEST(Scanner, Entities) {
    struct Case {
        // Codes 128 to 159 are read as Windows-1252, so 150 gives an en dash and 128 the euro
        // sign, while 160 stands for itself. Zero, surrogates and numbers above 10FFFF, even those
        // too large for 32 bits, give the replacement character. A reference without digits stays
        // as literal text, and a name needs no semicolon: "&frac14x" gives the fraction and then
        // x.
        std::string in, out;
    } cases[] = {
        {"&para;&sect;&raquo;&times;&mdash;&hellip;&euro;&apos;", "[¶][§][»][×][—][…][€][']"},
        {"&#8212;&#x2014;&#X2026;&#x41;&#150;", "[—][—][…][A][–]"},
        {"&#1234;&#x1F600;", "[Ӓ][😀]"},
        // No character has these numbers.
        {"&#x110000;&#xD800;&#99999999999;", "[\uFFFD][\uFFFD][\uFFFD]"},
        // Each edge, on both sides: the last ASCII code, the Windows-1252
        // codes, the last code point, and the surrogates between.
        {"&#127;&#128;&#159;&#160;", "[\x7F][\u20AC][\u0178][\u00A0]"},
        {"&#x7f;&#x80;&#x9F;&#xA0;", "[\x7F][\u20AC][\u0178][\u00A0]"},
        {"&#1114111;&#x10FFFF;&#1114112;", "[\U0010FFFF][\U0010FFFF][\uFFFD]"},
        {"&#55295;&#xD7FF;&#xDFFF;&#57343;&#57344;&#xE000;",
         "[\uD7FF][\uD7FF][\uFFFD][\uFFFD][\uE000][\uE000]"},
        {"&#;&#x;&#xg;&#0;", "[&#;][&#x;][&#x][g;][\uFFFD]"},
        {"&sup2;&frac12;&frac14x", "[²][½][¼][x]"},
        {"&copy2015 &amp;1;", "[©20][15 ][&][1;]"}, // digits after a name are text
        {"&bogus; &Para;", "[&bogus;][ ][&Para;]"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanText(c.in), c.out) << c.in;
}

TEST(Scanner, DecodedText) {
    struct Case {
        const char* what;
        // The input is raw bytes and the output UTF-8. The "<?>" at the front of some results is
        // the meta tag itself. In the long run, 99 letters and one accented letter fill the limit
        // of 100 characters although they take 101 bytes.
        std::string in, out;
    } cases[] = {
        {"Windows-1252", "caf\xE9 \x93q\x94 \x80", "[café “q” €]"},
        {"UTF-8 without a declaration",
         "I\xC3\xB1"
         "aki \xE2\x80\x99s",
         "[Iñaki ’s]"},
        {"declared UTF-8", "<meta charset=utf-8>caf\xC3\xA9", "<?>[café]"},
        {"declared UTF-8, bad bytes", "<meta charset=utf-8>caf\xE9 \xFF!",
         "<?>[caf\uFFFD \uFFFD!]"},
        {"declared KOI8-R", "<meta charset=koi8-r>\xD0\xD2\xC9", "<?>[при]"},
        {"UTF-16LE", std::string("\xFF\xFEx\0<\0b\0>\0\xE5\x65", 12), "[x]" + Sym(syB) + "[日]"},
        // Limits count characters: a run of 100, then the rest.
        {"long runs", std::string(99, 'x') + "\xC3\xA9\xC3\xA9",
         "[" + std::string(99, 'x') + "é][é]"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanText(c.in), c.out) << c.what;
}

TEST(Scanner, ScriptsAndStylesAreSkipped) {
    struct Case {
        // Only the start tag of a script or style is reported; the contents and the end tag vanish
        // together. A comment opened inside does not hide the end tag, and a longer name such as
        // "</scripts>" does not count as one. Without an end tag the rest of the page is
        // swallowed, and an end tag on its own is an ordinary unknown tag.
        std::string in, out;
    } cases[] = {
        {"<SCRIPT>if (a<b) document.write('<p>x</p>');</SCRIPT>y", "<?>[y]"},
        {"<script type=text/javascript><!-- x(); //--></script>y", "<?>[y]"},
        {"<script>document.write('<!-- ');</script>y", "<?>[y]"},
        {"<style>p { color: red } <!-- --></style >y", "<?>[y]"},
        {"<Script>a</scripts>b</sCrIpT\n>y", "<?>[y]"},
        {"<script>never closed <b>bold</b>", "<?>"},
        {"<script", "<?>"},
        {"<NOSCRIPT>shown</NOSCRIPT>", "<?>[shown]<?>"},
        {"</script>y", "<?>[y]"},
        {"<script src=x.js></script><B>y", "<?>" + Sym(syB) + "[y]"},
        {"a<style></style>b", "[a]<?>[b]"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanText(c.in), c.out) << c.in;
}

TEST(Scanner, Tags) {
    struct Case {
        // Several names share a symbol: SECTION and NAV come out as DIV, and S as STRIKE. A ">"
        // inside a quoted value does not close the tag, and a tag cut off by the end of the page
        // is still reported. End tags such as "</LI>" are unknown here.
        std::string in, out;
    } cases[] = {
        {"<B>x</b>", Sym(syB) + "[x]" + Sym(syBEnd)},
        {"< B>x", "[< B>x]"}, // no blank allowed before the name: text
        {"<?xml version=1.0?>x", "<?>[x]"},
        {"<DIV ALIGN=right><SECTION></NAV><S><STRIKE></S>", Sym(syDiv) + Sym(syDiv) +
                                                                Sym(syDivEnd) + Sym(syStrike) +
                                                                Sym(syStrike) + Sym(syStrikeEnd)},
        {"</LI></TR></SELECTED>", "<?><?><?>"},
        {"<BLINK>", "<?>"},
        {"<HR SIZE=3 NOSHADE>", Sym(syHR)},
        {"<P ALIGN=\"a>b\">c", Sym(syP) + "[c]"},
        {"<B junk \"quoted\" >x", Sym(syB) + "[x]"},
        {"<B", Sym(syB)},
        {"<", "[<]"},
        {"<SELECTED>", Sym(sySelected)},
        {"<H1>", Sym(syH)},
        {"<B<!-- c -->>x", Sym(syB) + "[x]"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanText(c.in), c.out) << c.in;
}

TEST(Scanner, HeadingLevel) {
    struct Case {
        std::string in;
        THtmlSymbol sym;
        // All headings share one symbol, so the level is kept apart from it. It is 0 when the
        // digit is missing or outside 1 to 6.
        int level;
    } cases[] = {
        {"<H1>", syH, 1}, {"<h6>", syH, 6}, {"<H 2>", syH, 2},
        {"<H7>", syH, 0}, {"<H>", syH, 0},  {"</H3>", syHEnd, 3},
    };
    for (const auto& c : cases) {
        platform::MemoryStream stream(std::vector<std::uint8_t>(c.in.begin(), c.in.end()));
        THtmlScanner s;
        s.SetStream(stream);
        s.Advance();
        s.NextSymbol();
        EXPECT_EQ(s.CurSym, c.sym) << c.in;
        EXPECT_EQ(s.HeadingLevel, c.level) << c.in;
    }
}

TEST(Scanner, AttributeForms) {
    struct Attr {
        THtmlSymbol which;
        // The value is the number and the text is what was written, so a percent sign or a plus is
        // found only in the text: "50%" has the value 50 and "+2" the value 2. Anything that is
        // not wholly a number, such as "1E" or "+-5", has the value 0, and so does a number too
        // large for 32 bits.
        std::int32_t value;
        std::string text;
    };
    struct Case {
        std::string in;
        // Reading an unquoted number stops at the first character that cannot belong to it: in
        // "100px" the rest becomes an unknown attribute. BORDER without a value counts as 1, other
        // attributes without one as 0. Texts are cut at 255 characters.
        std::vector<Attr> attrs;
    } cases[] = {
        {"<IMG SRC=a.gif WIDTH=50%>", {{sySrc, 0, "a.gif"}, {syWidth, 50, "50%"}}},
        {"<IMG WIDTH=100px>", {{syWidth, 100, "100"}, {syUnknownAttr, 0, ""}}},
        {"<IMG WIDTH = 100 %>", {{syWidth, 100, "100%"}}},
        {"<FONT SIZE=+2 COLOR=#ff0000>", {{sySize, 2, "+2"}, {syColor, 0, "#ff0000"}}},
        {"<FONT SIZE=-1>", {{sySize, -1, "-1"}}},
        {"<BODY BGCOLOR=00ff00>", {{syBgColor, 0, "00FF00"}}},
        {"<IMG WIDTH=1E>", {{syWidth, 0, "1E"}}},
        {"<IMG BORDER>", {{syBorder, 1, ""}}},
        {"<IMG BORDER=0 ISMAP>", {{syBorder, 0, "0"}, {syIsMap, 0, ""}}},
        {"<A HREF=\"  x y  \">", {{syHref, 0, "x y"}}},
        {"<A HREF='x\"y'>", {{syHref, 0, "x\"y"}}},
        {"<A HREF=\"ab\r\ncd\">", {{syHref, 0, "abcd"}}},
        {"<TD WIDTH=\" 40% \">", {{syWidth, 40, "40%"}}},
        {"<TD WIDTH=\"abc\">", {{syWidth, 0, "abc"}}},
        {"<TD WIDTH=\"+-5\" HEIGHT=\"-7\">", {{syWidth, 0, "+-5"}, {syHeight, -7, "-7"}}},
        {"<A HREF=\"&amp;\">", {{syHref, 0, "&amp;"}}},
        {"<A HREF=x<!-- c -->y>", {{syHref, 0, "xy"}}},
        {"<A HREF=\"open", {{syHref, 0, "open"}}},
        {"<INPUT TYPE=checkbox CHECKED VALUE=\"on\">",
         {{syType, 0, "checkbox"}, {syChecked, 0, ""}, {syValue, 0, "on"}}},
        {"<A HREF=a 5=b NAME=c>", {{syHref, 0, "a"}}}, // a non-letter ends the list
        {"<IMG SRC=\"" + std::string(300, 'x') + "\">", {{sySrc, 0, std::string(255, 'x')}}},
        {"<IMG SRC=" + std::string(300, 'y') + ">", {{sySrc, 0, std::string(255, 'y')}}},
        {"<IMG WIDTH=99999999999>", {{syWidth, 0, "99999999999"}}},
    };
    for (const auto& c : cases) {
        platform::MemoryStream stream(std::vector<std::uint8_t>(c.in.begin(), c.in.end()));
        THtmlScanner s;
        s.SetStream(stream);
        s.Advance();
        s.NextSymbol();
        // Stops the test on a wrong count, as the loop indexes both lists by the same number.
        ASSERT_EQ(s.Attributes.Count(), static_cast<int>(c.attrs.size())) << c.in;
        for (int i = 0; i < s.Attributes.Count(); ++i) {
            EXPECT_EQ(s.Attributes[i].Which, c.attrs[i].which) << c.in << " #" << i;
            EXPECT_EQ(s.Attributes[i].Value, c.attrs[i].value) << c.in << " #" << i;
            EXPECT_EQ(s.Attributes[i].Name, c.attrs[i].text) << c.in << " #" << i;
        }
    }
}

TEST(Scanner, OnlyAttributeTakingTagsReplaceTheList) {
    platform::MemoryStream stream(std::vector<std::uint8_t>{});
    std::string html = "<A HREF=x><B CLASS=y><I>";
    stream.write(std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    // Writing leaves the position at the end, so the stream is wound back before it is scanned.
    stream.seek(0);
    THtmlScanner s;
    s.SetStream(stream);
    s.Advance();
    for (int i = 0; i < 3; ++i) s.NextSymbol();
    EXPECT_EQ(s.CurSym, syI);
    ASSERT_NE(s.Attributes.Find(syHref), nullptr);
    EXPECT_EQ(s.Attributes.Find(syHref)->Name, "x");
    EXPECT_EQ(s.Attributes.Find(syName), nullptr);
}

TEST(Scanner, LineEndsAreNormalised) {
    // CR LF, LF CR and a lone LF are one line end each.
    for (std::string in : {"a\r\n\r\nb", "a\n\r\n\rb", "a\n\nb", "a\r\rb"}) {
        platform::MemoryStream stream(std::vector<std::uint8_t>(in.begin(), in.end()));
        THtmlScanner s;
        s.SetStream(stream);
        // In preformatted text line ends are kept, as a carriage return each, inside the text run.
        // Outside it they would shrink to a blank and could not be counted. The last input shows
        // that two lone carriage returns are two line ends.
        s.InPre = true;
        s.Advance();
        s.NextSymbol();
        EXPECT_EQ(s.TokenText, "a\r\rb") << testing::PrintToString(in);
    }
}

TEST(Scanner, SourcesAgree) {
    // The same text through every source kind, across chunk boundaries.
    std::string line = "<P>word &amp; <!-- note --> more";
    std::vector<std::string> lines(200, line);
    std::string joined;
    // SetLines supplies a line end after each line, so the byte sources need one written out to
    // match.
    for (const auto& l : lines) joined += l + "\r\n";
    platform::MemoryStream stream(std::vector<std::uint8_t>(joined.begin(), joined.end()));

    THtmlScanner a, b;
    a.SetLines(lines);
    b.SetStream(stream);
    const std::string viaLines = Render(a), viaStream = Render(b);
    EXPECT_EQ(viaLines, viaStream);
    // Agreement alone would also hold if the sources failed in the same way, so the known symbols
    // of one line are looked for. The comment is gone, and the line end has become the blank after
    // "more".
    EXPECT_NE(viaLines.find("[word ][&][ more ]"), std::string::npos);

    platform::MemoryStream file(std::vector<std::uint8_t>(joined.begin(), joined.end()));
    THtmlScanner c;
    c.SetFile(file);
    EXPECT_EQ(Render(c), viaStream);
}

TEST(Scanner, LongLinesAreCut) {
    // The first line is longer than the 255 characters kept of a line; the second shows where
    // reading goes on.
    std::vector<std::string> lines = {std::string(300, 'x'), "y"};
    THtmlScanner s;
    s.SetLines(lines);
    // 255 characters of the first line, no line end, then the next line.
    std::string all;
    s.Advance();
    // The text arrives in runs of at most 100 characters, so they are joined before comparing. The
    // blank at the end is the line end of "y", which was not cut.
    for (s.NextSymbol(); s.CurSym == syText; s.NextSymbol()) all += s.TokenText;
    EXPECT_EQ(all, std::string(255, 'x') + "y ");
}

TEST(Scanner, OpenCommentAtEndRaises) {
    // A comment left open is an error in text, as a declaration and inside an attribute value,
    // unlike a tag or script left open, which ends quietly.
    for (std::string in : {"text <!-- never closed", "<!DOCTYPE", "<B HREF=<!-- x"}) {
        platform::MemoryStream stream(std::vector<std::uint8_t>(in.begin(), in.end()));
        THtmlScanner s;
        s.SetStream(stream);
        // Advance stands inside the check too, since an input that begins with "<!" can already
        // fail there.
        EXPECT_THROW(
            {
                s.Advance();
                do s.NextSymbol();
                while (s.CurSym != syEof);
            },
            EParseError)
            << in;
    }
}

TEST(Scanner, XmpAndListingKeepTheirContentsRaw) {
    struct Case {
        // The whole contents come as the text of the tag symbol itself, with entities, tabs and
        // comments untouched but a line feed turned into a carriage return. The next symbol is
        // what follows the end tag. A longer name such as "</LISTINGS>" does not close the
        // element, and a missing end tag gives it the rest of the page.
        std::string in, contents, after;
    } cases[] = {
        {"<XMP><B>&amp;</B>\t<!-- x --></XMP>y", "<B>&amp;</B>\t<!-- x -->", "y"},
        {"<listing>\na</LISTINGS></listing>", "\ra</LISTINGS>", ""},
        {"<XMP>never closed", "never closed", ""},
    };
    for (const auto& c : cases) {
        Scanning scan(c.in);
        THtmlScanner& s = scan.s;
        EXPECT_TRUE(s.CurSym == syXmp || s.CurSym == syListing) << c.in;
        EXPECT_EQ(s.TokenText, c.contents) << c.in;
        s.NextSymbol();
        // At the end of the page the symbol is syEof, so an empty text is compared instead of
        // whatever the token holds.
        EXPECT_EQ(s.CurSym == syText ? s.TokenText : "", c.after) << c.in;
    }
}

TEST(Scanner, EveryStartTagNamesItsId) {
    Scanning scan("<SPAN id=\"intro\">a<B ID=b2>b</B><CODE>c");
    THtmlScanner& s = scan.s;
    std::vector<std::string> ids;
    for (; s.CurSym != syEof; s.NextSymbol())
        if (s.CurSym != syText) ids.push_back(s.TagId);
    // TagId is renewed at each tag here: the end tag and the CODE without an id give empty texts
    // instead of keeping "b2".
    EXPECT_EQ(ids, (std::vector<std::string>{"intro", "b2", "", ""}));
}

// An empty quoted value is treated like a missing one. Read as a number it would be 0 and take the
// border away.
TEST(Scanner, AnEmptyQuotedBorderIsOne) {
    for (const std::string html : {"<TABLE BORDER=\"\">", "<TABLE BORDER>", "<TABLE BORDER=''>"}) {
        Scanning scan(html);
        const THtmlScanner& s = scan.s;
        ASSERT_NE(s.Attributes.Find(syBorder), nullptr) << html;
        EXPECT_EQ(s.Attributes.Find(syBorder)->Value, 1) << html;
    }
}
