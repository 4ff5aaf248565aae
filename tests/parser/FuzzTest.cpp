// Hostile and random input through scanner, parser and layout: every byte
// sequence must parse, lay out and paint without crashing, hanging or
// growing without bound.
#include "layout/HtmlTable.h"
#include "layout/Limits.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"
#include "parser/HtmlParser.h"
#include "platform/TestCanvas.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <random>

using namespace html;
using namespace parser;

namespace {

// Parses Html as a stream and lays the document out and paints it at two
// widths. Returns the document height of the wider layout.
std::int32_t RoundTrip(const std::string& Html) {
    layout::TSectionList doc;
    TAnchorNames anchors;
    // The text is copied by iterators, so NUL bytes inside it reach the parser instead of ending
    // the document.
    platform::MemoryStream stream(std::vector<std::uint8_t>(Html.begin(), Html.end()));
    try {
        // EParseError is the one exception accepted here; another kind leaves RoundTrip and fails
        // the test. What was parsed before the throw stays in doc and still goes through layout
        // and painting.
        ParseHtmlStream(doc, anchors, stream);
    } catch (const EParseError&) {
        // an open comment at the end: the document keeps what came before
    }
    platform::TestCanvas canvas;
    canvas.recording = false;
    std::int32_t height = 0;
    // Both passes use the same document, so the second also lays out sections that already have
    // lines from the first. height is overwritten each time, which makes the result that of the
    // last pass, at 40 pixels.
    for (int width : {780, 40}) {
        int scrollWidth = 0;
        std::int32_t next = 0;
        height = doc.Reflow(canvas, 0, width, scrollWidth, next);
        EXPECT_GE(height, 0);
        doc.Draw(canvas, testsupport::Window(width, 600));
    }
    return height;
}

// Tag soup from the dialect's own vocabulary, so the random documents reach
// deep into the builder instead of staying text.
std::string Soup(std::mt19937& rng, std::size_t Pieces) {
    // Start and end tags are separate entries and loose pieces such as "<!--", "&#" or a single
    // quote stand among them, so picks seldom nest properly and may leave a comment or an
    // attribute value open. Adding or removing an entry changes the range of pick, and with it the
    // documents the seeds give.
    static const char* const words[] = {
        "<P>",
        "</P>",
        "<P ALIGN=center>",
        "<BR>",
        "<BR CLEAR=left>",
        "<HR>",
        "<HR SIZE=5 WIDTH=50%>",
        "<B>",
        "</B>",
        "<I>",
        "</I>",
        "<U>",
        "</U>",
        "<TT>",
        "</TT>",
        "<H1>",
        "</H1>",
        "<H3 ALIGN=right>",
        "</H3>",
        "<H7>",
        "<UL>",
        "</UL>",
        "<OL START=3>",
        "</OL>",
        "<DL>",
        "</DL>",
        "<LI>",
        "<DT>",
        "<DD>",
        "<BLOCKQUOTE>",
        "</BLOCKQUOTE>",
        "<PRE>",
        "</PRE>",
        "<CENTER>",
        "</CENTER>",
        "<A HREF=\"x.htm\">",
        "<A NAME=n>",
        "</A>",
        "<IMG SRC=a.gif>",
        "<IMG SRC=b.gif ALIGN=left>",
        "<IMG SRC=c.gif ALIGN=right WIDTH=40 HEIGHT=30>",
        "<IMG ALIGN=middle ALT=\"alt text\">",
        "<FONT SIZE=+2>",
        "<FONT SIZE=-3 COLOR=red FACE=Arial>",
        "</FONT>",
        "<BASEFONT SIZE=6>",
        "<BIG>",
        "</BIG>",
        "<SMALL>",
        "</SMALL>",
        "<SUB>",
        "</SUB>",
        "<SUP>",
        "</SUP>",
        "<MAP NAME=m>",
        "<AREA SHAPE=poly COORDS=\"1,2,3,4,5,6\" HREF=z>",
        "</MAP>",
        "<TABLE BORDER=1>",
        "<TR>",
        "<TD>",
        "</TD>",
        "<TH COLSPAN=2>",
        "<TD ROWSPAN=3>",
        "</TABLE>",
        "<CAPTION>",
        "</CAPTION>",
        "<FORM ACTION=x>",
        "</FORM>",
        "<INPUT NAME=a>",
        "<SELECT NAME=s><OPTION>one<OPTION SELECTED>two</SELECT>",
        "<TEXTAREA>t\nu</TEXTAREA>",
        "<TITLE>",
        "</TITLE>",
        "<BODY BGCOLOR=#ff00ff>",
        "<SCRIPT>",
        "</SCRIPT>",
        "<STYLE>",
        "</STYLE>",
        "<NOSCRIPT>",
        "&amp;",
        "&#169;",
        "&#x1F600;",
        "&hellip;",
        "\xE6\x97\xA5\xE6\x9C\xAC ", // East Asian wide text, in UTF-8
        "\xF0\x9F\x98\x80",          // a character beyond the BMP
        "\xC3",                      // a cut sequence
        "&bogus;",
        "&#",
        "<!--",
        "-->",
        "<!",
        "<",
        ">",
        "\"",
        "'",
        "=",
        "\r\n",
        "\n",
        "\t",
        " ",
        "  ",
        "word ",
        "longerword ",
        "x",
        "\x01",
        "\xE9", // Ctrl-Z would end them early
    };
    std::string out;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> byte(0, 255), mode(0, 9);
    for (std::size_t i = 0; i < Pieces; ++i) {
        // mode is uniform over 0 to 9, so about one piece in ten is a raw byte: of 400 pieces some
        // 40 are bytes and 360 are words.
        if (mode(rng) == 0) {
            const char c = static_cast<char>(byte(rng));
            // A drawn byte 26 is dropped without a replacement, so the text can hold fewer than
            // Pieces pieces.
            if (c != 26) out.push_back(c);
        } else {
            out += words[pick(rng)];
        }
    }
    return out;
}

} // namespace

// Each document depends on its seed alone, so a failure can be repeated from the seed in the
// trace. That holds for one standard library: the mt19937 sequence is fixed by the standard, but
// what a distribution makes of it is not.
TEST(Fuzz, RandomTagSoup) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        RoundTrip(Soup(rng, 400));
    }
}

TEST(Fuzz, RandomBytes) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed);
        // The distribution draws int because the standard does not allow character types there;
        // each value is narrowed afterwards. Byte 26 is kept here, unlike in Soup.
        std::uniform_int_distribution<int> byte(0, 255);
        std::string s(2000, '\0');
        for (char& c : s) c = static_cast<char>(byte(rng));
        SCOPED_TRACE("seed " + std::to_string(seed));
        RoundTrip(s);
    }
}

TEST(Fuzz, RandomBytesInEveryCharset) {
    // Declared or marked charsets read through the decoders, stateful ones
    // included, over bytes that rarely belong to them.
    const std::string heads[] = {
        "\xEF\xBB\xBF",
        "\xFF\xFE",
        "\xFE\xFF",
        "<meta charset=utf-8>",
        "<meta charset=shift_jis>",
        "<meta charset=iso-2022-jp>",
        "<meta charset=gb2312>",
        "<meta charset=big5>",
        "<meta charset=koi8-r>",
        "<meta charset=x-unknown>",
    };
    // The index seed % 10 walks through the ten heads, so 60 seeds use each head six times: seed 1
    // takes the second entry, seed 10 the first.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> byte(0, 255);
        // The head must come first, since a byte-order mark counts only at the very start. The
        // soup is drawn before the raw bytes from the same generator, so swapping the two steps
        // would change the document of every seed.
        std::string s = heads[seed % std::size(heads)] + Soup(rng, 100);
        for (int i = 0; i < 1500; ++i) s.push_back(static_cast<char>(byte(rng)));
        SCOPED_TRACE("seed " + std::to_string(seed));
        RoundTrip(s);
    }
}

TEST(Fuzz, TruncatedDocuments) {
    // Every prefix of a document that uses most of the dialect.
    const std::string page =
        "<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY TEXT=navy><H1 ALIGN=center>Head</H1>"
        "<P>Text &amp; <B>bold <I>both</I></B> <A HREF=\"a.htm\" NAME=x>link</A>"
        "<IMG SRC=\"p.gif\" ALIGN=left WIDTH=20 HEIGHT=20><!-- note -- >"
        "<UL><LI>one<OL START=2><LI>two</OL></UL><PRE>a  b\n<B>c</B></PRE>"
        "<TABLE BORDER><TR><TD>c1<TD>c2</TABLE><MAP NAME=m><AREA COORDS=\"0,0,5,5\"></MAP>"
        "<FONT SIZE=+1 COLOR=#00ff00>f</FONT></BODY></HTML>";
    // n runs from 0 up to and including the full size, so the empty page and the whole page are
    // both tried. In between, the cut falls inside tag names, quoted values, the entity and the
    // comment.
    for (std::size_t n = 0; n <= page.size(); ++n) RoundTrip(page.substr(0, n));
}

TEST(Fuzz, NastyShapes) {
    struct Case {
        const char* name;
        // The lambdas are called on the spot, so each entry holds finished text and all the pages
        // are in memory before the first is parsed. A shift of 1 << 20 makes 1,048,576 characters.
        // The shapes stress nesting depth, the length of a single token, or the number of sections
        // and pictures.
        std::string html;
    } cases[] = {
        {"nested lists",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "<UL><LI>";
             return s + "deep";
         }()},
        {"nested fonts",
         [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "<FONT SIZE=+1><B>";
             return s + "deep";
         }()},
        {"nested quotes",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "<BLOCKQUOTE>x";
             return s;
         }()},
        {"huge attribute", "<A HREF=\"" + std::string(1 << 20, 'h') + "\">x</A>"},
        {"huge unquoted attribute", "<IMG SRC=" + std::string(1 << 20, 's') + ">"},
        {"huge tag name", "<" + std::string(1 << 20, 'Q') + ">y"},
        {"huge entity digits", "&#" + std::string(1 << 20, '9') + ";"},
        {"single word", std::string(2 << 20, 'w')},
        {"single PRE word", "<PRE>" + std::string(1 << 20, 'p') + "</PRE>"},
        {"controls", std::string(100000, '\x01') + std::string(1000, '\0')},
        {"stray closers", std::string(100000, '>')},
        {"many headings",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "<H2>h";
             return s;
         }()},
        {"open comment", "text<!--" + std::string(100000, '-')},
        {"many images",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "<IMG SRC=i.gif ALIGN=left>";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoundTrip(c.html);
    }
}

namespace {

// The document of Html laid out at 780 pixels, and its height.
std::int32_t LaidOut(layout::TSectionList& doc, const std::string& Html) {
    // Unlike RoundTrip this catches nothing, so an EParseError fails the calling test. The caller
    // owns doc and can look at its sections afterwards; the anchors are dropped on return.
    TAnchorNames anchors;
    platform::MemoryStream stream(std::vector<std::uint8_t>(Html.begin(), Html.end()));
    ParseHtmlStream(doc, anchors, stream);
    platform::TestCanvas canvas;
    canvas.recording = false;
    int scrollWidth = 0;
    std::int32_t next = 0;
    return doc.Reflow(canvas, 0, 780, scrollWidth, next);
}

// Searches only the document's own sections, not those inside table cells, and gives nullptr when
// none is a T or derived from it. The pointer is good only as long as doc lives.
template <class T> T* First(const layout::TSectionList& doc) {
    for (int i = 0; i < doc.Count(); ++i)
        if (auto* s = dynamic_cast<T*>(&doc[i])) return s;
    return nullptr;
}

} // namespace

// Numbers at the edge of 32 bits are taken at the most the layout holds, so
// nothing computed from them wraps round.
TEST(Fuzz, NumbersAtTheLimitOfThirtyTwoBitsAreBounded) {
    const std::string Max = "2147483647";
    {
        layout::TSectionList doc;
        LaidOut(doc, "<TABLE CELLPADDING=" + Max + " CELLSPACING=" + Max +
                         "><TR><TD ROWSPAN=" + Max + ">x</TABLE>");
        auto* table = First<layout::ThtmlTable>(doc);
        ASSERT_TRUE(table);
        // The padding and spacing are held at 50 and 40 whatever larger number the page gives.
        // ROWSPAN has no expectation of its own: it only has to survive the layout.
        EXPECT_EQ(table->CellPadding, 50);
        EXPECT_EQ(table->CellSpacing, 40);
    }
    {
        // Later content stays below the picture: the page grows, never wraps.
        layout::TSectionList doc;
        const std::int32_t height = LaidOut(doc, "<P>before<IMG HEIGHT=" + Max + " WIDTH=" + Max +
                                                     "><P>after<HR WIDTH=" + Max + ">");
        EXPECT_GE(height, 32767);
        std::int32_t top = -1;
        for (int i = 0; i < doc.Count(); ++i) {
            // Comparing with top - 1 lets two neighbours share a top, as a section without height
            // does with the next one. A height that wrapped round would show as a top above the
            // one before it.
            EXPECT_GT(doc[i].LaidTop, top - 1) << i;
            top = doc[i].LaidTop;
        }
        EXPECT_GE(top, 32767);
        auto* rule = First<layout::THorzLine>(doc);
        ASSERT_TRUE(rule);
        EXPECT_LE(rule->RuleWidth, 32767);
    }
    // The last entry is made a std::string explicitly because all elements of the braced list must
    // have one type for the loop to deduce it.
    for (const std::string& list : {"<OL START=" + Max + "><LI>a<LI>b<LI>c</OL>",
                                    "<OL><LI VALUE=" + Max + ">a<LI>b<LI>c</OL>",
                                    std::string("<OL><LI VALUE=-2147483648>a<LI>b<LI>c</OL>")}) {
        layout::TSectionList doc;
        LaidOut(doc, list);
        std::vector<int> numbers;
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* item = dynamic_cast<layout::TSection*>(&doc[i]); item && item->ItemNumber)
                numbers.push_back(item->ItemNumber);
        ASSERT_EQ(numbers.size(), 3u) << list;
        // The start has to be held low enough for two more items to follow: counting on from
        // 2147483647 itself would overflow at the second item.
        EXPECT_EQ(numbers[1], numbers[0] + 1) << list;
        EXPECT_EQ(numbers[2], numbers[1] + 1) << list;
    }
    // Nothing is compared here. A signed size is added to the current one, which is where an
    // unbounded value would overflow, so parsing and layout just have to get through.
    for (const char* size : {"+2147483647", "-2147483648", "2147483647"}) {
        layout::TSectionList doc;
        LaidOut(doc, std::string("<FONT SIZE=") + size + ">x</FONT><BASEFONT SIZE=" + size + ">y");
    }
}

// Tens of thousands of the tallest pictures, as lines or as table rows,
// reach past 32 bits of height together: the page stops growing at its
// limit instead of wrapping round to a short (or negative) height.
TEST(Fuzz, TallContentBeyondThirtyTwoBitsStopsAtTheLimit) {
    // 66000 pictures of 32767 pixels make 2,162,622,000, just over the 2,147,483,647 that 32 bits
    // hold, so a smaller count or height could miss the limit.
    std::string lines, rows = "<TABLE>";
    for (int i = 0; i < 66000; ++i) {
        lines += "<IMG HEIGHT=32767 WIDTH=1><BR>";
        rows += "<TR><TD><IMG HEIGHT=32767 WIDTH=1>";
    }
    for (const std::string& page : {lines + "after", rows + "</TABLE>after"}) {
        layout::TSectionList doc;
        const std::int32_t height = LaidOut(doc, page);
        EXPECT_GE(height, layout::MaxDocumentY);
        // Ending a little past the limit is accepted, but adding even one more picture of 32767
        // pixels to it would fail. Below, equal tops are allowed because sections can pile up once
        // the page stops growing.
        EXPECT_LT(height, layout::MaxDocumentY + 1000);
        for (int i = 1; i < doc.Count(); ++i) EXPECT_GE(doc[i].LaidTop, doc[i - 1].LaidTop) << i;
    }
}
