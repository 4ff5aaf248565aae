/*
 * Parses small pages and checks the sections, fonts, anchors, maps and colours they produce. Most
 * tests go through Parsed, which runs ParseHtmlStream and keeps the document together with its
 * anchors; Outline and Runs then turn the sections into short strings that are compared with
 * tables of expected text. Tests of unclosed comments call the parse functions directly, since an
 * exception there would leave no Parsed to look at. A few tests go on to Reflow, and to drawing,
 * copying and searching, to show that the parsed values reach the layout.
 */
#include "html/ClientMaps.h"
#include "layout/HtmlTable.h"
#include "layout/ListItems.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"
#include "parser/HtmlParser.h"
#include "platform/TestCanvas.h"
#include "platform/Unicode.h"
#include "tests/support/TempDir.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace html;
using namespace parser;

namespace {

platform::MemoryStream StreamOf(const std::string& html) {
    return platform::MemoryStream(std::vector<std::uint8_t>(html.begin(), html.end()));
}

// A parsed document and its anchors.
struct Parsed {
    // Anchors refers to sections held in Doc, so its entries must not be used after the Parsed
    // object is gone.
    layout::TSectionList Doc;
    TAnchorNames Anchors;
    TParsedDocument Info;
    // An EParseError passes out of this constructor, so a page that ends in an open comment cannot
    // be examined through Parsed.
    explicit Parsed(const std::string& html) {
        auto stream = StreamOf(html);
        Info = ParseHtmlStream(Doc, Anchors, stream);
    }
    layout::TSection* Section(int I) { return dynamic_cast<layout::TSection*>(&Doc[I]); }
};

// One line per section: class, and for paragraphs level, alignment and text;
// empty paragraphs are left out so the expectations show structure.
std::string Outline(layout::TSectionList& Doc) {
    std::ostringstream out;
    for (int i = 0; i < Doc.Count(); ++i) {
        auto& s = Doc[i];
        if (auto* p = dynamic_cast<layout::TSection*>(&s)) {
            // Only an empty plain TSection is skipped. An empty section of a derived class is
            // still printed, as in "TDListItem L1 J1 ''" for a DD whose text went into a paragraph
            // of its own.
            if (p->Chars.empty() && std::string(s.ClassName()) == "TSection") continue;
            // J is the number behind the alignment: in the tables below 1 is left and the default,
            // 2 is centre and 3 is right. Reordering the enumeration would break the expected
            // strings.
            out << s.ClassName() << " L" << p->Level << " J" << int(p->Justify);
            // An item number of 0 means the section has none, so bullets and plain paragraphs
            // print no "#".
            if (p->ItemNumber) out << " #" << p->ItemNumber;
            // A marker a paragraph took over from the item it begins.
            const std::string_view cls = s.ClassName();
            // List items are left out because their class already tells the marker. In the
            // expectations marker1 is a number passed on and marker2 a bullet.
            if ((cls == "TSection" || cls == "TPreFormated") &&
                p->ListKind != layout::TListKind::None)
                out << " marker" << int(p->ListKind);
            if (p->ListStyle != layout::TListStyle::Default) out << " type" << int(p->ListStyle);
            if (p->RightToLeft) out << " rtl";
            out << " '" << platform::utf8FromUtf16(p->Chars) << "'";
        } else if (auto* h = dynamic_cast<layout::THeadingSpace*>(&s)) {
            out << "THeadingSpace " << h->HeadingLevel;
        } else {
            // Everything else prints its class alone, so a table is one line and the text of its
            // cells does not appear. Tests about cells have to look into Rows themselves.
            out << s.ClassName();
        }
        out << "\n";
    }
    return out.str();
}

std::string OutlineOf(const std::string& html) {
    Parsed p(html);
    return Outline(p.Doc);
}

} // namespace

TEST(Parser, Structure) {
    // The P cases show that two P tags in a row leave a single TParagraphSpace and that ALIGN
    // belongs to its own tag: "<P ALIGN=center><P>x" gives J1, the other order J2. Headings put a
    // THeadingSpace of their level on both sides, while BR and CENTER only begin a new section.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<TITLE>a > b</TITLE>x", "TSection L0 J1 'x'\n"}, // a ">" is text
        {"one<P>two", "TSection L0 J1 'one'\nTParagraphSpace\nTSection L0 J1 'two'\n"},
        {"<P><P ALIGN=center>x", "TParagraphSpace\nTSection L0 J2 'x'\n"},
        {"<P ALIGN=center><P>x", "TParagraphSpace\nTSection L0 J1 'x'\n"},
        {"<P ALIGN=RIGHT></P> <P>x", "TParagraphSpace\nTSection L0 J1 'x'\n"},
        {"<CENTER>a</CENTER>b", "TSection L0 J2 'a'\nTSection L0 J1 'b'\n"},
        {"<H2>Head</H2>after",
         "THeadingSpace 2\nTSection L0 J1 'Head'\nTHeadingSpace 2\nTSection L0 J1 'after'\n"},
        {"<H1 ALIGN=center>x</H1>", "THeadingSpace 1\nTSection L0 J2 'x'\nTHeadingSpace 1\n"},
        {"a<HR>b", "TSection L0 J1 'a'\nTHorzLine\nTSection L0 J1 'b'\n"},
        {"a<BR>b", "TSection L0 J1 'a'\nTSection L0 J1 'b'\n"},
        {"<CENTER>a<BR>b", "TSection L0 J2 'a'\nTSection L0 J2 'b'\n"},
        {"<ADDRESS>me</ADDRESS>", "TSection L0 J1 'me'\n"},
        {"x</BODY>y", "TSection L0 J1 'x'\n"}, // the rest is not read
        {"<BLINK>x</BLINK>", "TSection L0 J1 'x'\n"},
        {"a <!-- hidden --> b", "TSection L0 J1 'a b'\n"},
        {"a &amp; b", "TSection L0 J1 'a & b'\n"},
        {"<HEAD><TITLE>t</TITLE></HEAD>\n<BODY>x", "TSection L0 J1 'x'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;
}

TEST(Parser, ScriptsAndStylesShowNothing) {
    struct Case {
        const char* what;
        std::string html, outline;
    } cases[] = {
        {"in the head",
         "<HEAD><STYLE>p { margin: 0 }</STYLE><SCRIPT>var a = '<b>';</SCRIPT></HEAD><BODY>x",
         "TSection L0 J1 'x'\n"},
        {"in the body", "a<SCRIPT>document.write('<P>b');</SCRIPT> c<STYLE>p{}</STYLE>",
         "TSection L0 J1 'a c'\n"},
        {"in a table cell", "<TABLE><TR><TD>a<SCRIPT>if (x < 1) y();</SCRIPT>b</TABLE>",
         "ThtmlTable\n"},
        {"unclosed", "a<SCRIPT>b<P>c", "TSection L0 J1 'a'\n"},
        {"NOSCRIPT shows", "<NOSCRIPT>no scripts here</NOSCRIPT>",
         "TSection L0 J1 'no scripts here'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.what;
    // The outline shows no cell text, so the cell is opened here. The script vanishes without
    // splitting the paragraph, and its "<" starts no tag, which leaves "a" and "b" joined as "ab".
    // That the table exists is shown by the outline case above.
    Parsed cell("<TABLE><TR><TD>a<SCRIPT>if (x < 1) y();</SCRIPT>b</TABLE>");
    for (int i = 0; i < cell.Doc.Count(); ++i) {
        if (auto* table = dynamic_cast<layout::ThtmlTable*>(&cell.Doc[i])) {
            EXPECT_EQ(dynamic_cast<layout::TSection&>((*table->Rows[0])[0]->Cell[0]).Chars, u"ab");
        }
    }
}

TEST(Parser, TitleAndBase) {
    Parsed p("<HTML><HEAD><TITLE>My &amp; page</TITLE><BASE HREF=\"http://x/y/\"></HEAD>");
    EXPECT_EQ(p.Info.DocTitle, "My & page");
    EXPECT_EQ(p.Info.DocBase, "http://x/y/");
    Parsed stray("<TITLE>a > b < c</TITLE>");
    EXPECT_EQ(stray.Info.DocTitle, "a > b < c");
    // A title is cut at 255 characters, so 400 of them keep the first 255.
    Parsed longTitle("<TITLE>" + std::string(400, 't') + "</TITLE>");
    EXPECT_EQ(longTitle.Info.DocTitle, std::string(255, 't'));
}

TEST(Parser, Lists) {
    // An OL starting at 0 counts from 1. A list inside another is one level deeper and numbers its
    // own items, after which the outer list goes on at its old level. Text before the first LI
    // makes no item, so it joins the paragraph in front of the list.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<UL><LI>a<LI>b</UL>c",
         "TUListItem L1 J1 'a'\nTUListItem L1 J1 'b'\nTSection L0 J1 'c'\n"},
        {"<OL START=5><LI>a<LI>b</OL>", "TOListItem L1 J1 #5 'a'\nTOListItem L1 J1 #6 'b'\n"},
        {"<OL START=0><LI>a</OL>", "TOListItem L1 J1 #1 'a'\n"},
        {"<UL><LI>a<OL><LI>b</OL><LI>c</UL>",
         "TUListItem L1 J1 'a'\nTOListItem L2 J1 #1 'b'\nTUListItem L1 J1 'c'\n"},
        {"<DL><DT>t<DD>d</DL>", "TDListItem L0 J1 't'\nTDListItem L1 J1 'd'\n"},
        {"<BLOCKQUOTE>q</BLOCKQUOTE>", "TSection L1 J1 'q'\n"},
        {"a<UL>b<LI>c</UL>",
         "TSection L0 J1 'ab'\nTUListItem L1 J1 'c'\n"}, // text before LI continues
        {"<BLOCKQUOTE><P>q</BLOCKQUOTE>", "TParagraphSpace\nTSection L1 J1 'q'\n"},
        {"<UL><LI>a</OL>b", "TUListItem L1 J1 'a'\nTSection L0 J1 'b'\n"}, // any end ends it
        {"<UL></UL>x", "TSection L0 J1 'x'\n"},
        // Consecutive lists stand apart as paragraphs do.
        {"<DIR><LI>a</DIR><MENU><LI>b</MENU>",
         "TUListItem L1 J1 'a'\nTParagraphSpace\nTUListItem L1 J1 'b'\n"},
        {"<UL><LI>a</UL> \n<OL><LI>b</OL>x<DL><DT>c</DL>",
         "TUListItem L1 J1 'a'\nTParagraphSpace\nTOListItem L1 J1 #1 'b'\nTSection L0 J1 'x'\n"
         "TDListItem L0 J1 'c'\n"},
        {"<UL><LI>a<HR>b</UL>", "TUListItem L1 J1 'a'\nTHorzLine\nTSection L1 J1 'b'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;

    // PLAIN belongs to the list that carries it: the second UL, opened after the first has closed,
    // has its marker again.
    Parsed plain("<UL PLAIN><LI>a</UL><UL><LI>b</UL>");
    std::vector<bool> flags;
    for (int i = 0; i < plain.Doc.Count(); ++i)
        if (auto* item = dynamic_cast<layout::TUListItem*>(&plain.Doc[i]))
            flags.push_back(item->Plain);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

TEST(Parser, PreLines) {
    // A tab in column c adds 8 - c % 8 blanks: after "a" seven, after "1234567" one, after
    // "12345678" eight. Font tags do not disturb the count, and a character reference counts as
    // the one character it stands for, so "&lt;tag&gt; b" is seven columns and its tab adds one
    // blank.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<PRE>a  b\nc</PRE>", "TPreFormated L0 J1 'a  b'\nTPreFormated L0 J1 'c'\n"},
        // The line end right after the start tag is not a line.
        {"<PRE>\nx</PRE>", "TPreFormated L0 J1 'x'\n"},
        {"<PRE>\n\nx</PRE>", "TPreFormated L0 J1 ' '\nTPreFormated L0 J1 'x'\n"},
        // Tabs reach the next multiple of 8 columns, counted on the line.
        {"<PRE>a\tb\n\tc\n1234567\td</PRE>",
         "TPreFormated L0 J1 'a       b'\nTPreFormated L0 J1 '        c'\n"
         "TPreFormated L0 J1 '1234567 d'\n"},
        {"<PRE>ab<B>c</B>\td&#9;e</PRE>", "TPreFormated L0 J1 'abc     d       e'\n"},
        {"<PRE>12345678\tx</PRE>", "TPreFormated L0 J1 '12345678        x'\n"},
        // Line ends written as references end lines; "<" and ">" are text.
        {"<PRE>a&#10;b&#13;c</PRE>", "TPreFormated L0 J1 'a'\nTPreFormated L0 J1 'b'\n"
                                     "TPreFormated L0 J1 'c'\n"},
        {"<PRE>zpipe < in > out</PRE>", "TPreFormated L0 J1 'zpipe < in > out'\n"},
        // XMP and LISTING: nothing in them is a tag or an entity.
        {"<XMP>\n<B>&amp;</B>\t1</XMP>x",
         "TPreFormated L0 J1 ' '\nTPreFormated L0 J1 '<B>&amp;</B>    1'\nTSection L0 J1 'x'\n"},
        {"<LISTING>\n<I>i</I></LISTING>", "TPreFormated L0 J1 '<I>i</I>'\n"},
        {"<PRE>a<XMP><b></XMP>c</PRE>", "TPreFormated L0 J1 'a<b>c'\n"},
        {"<PRE>a<BR>\nb</PRE>", "TPreFormated L0 J1 'a'\nTPreFormated L0 J1 'b'\n"},
        {"<PRE>&lt;tag&gt; <B>b</B>\tt</PRE>", "TPreFormated L0 J1 '<tag> b t'\n"},
        {"<PRE><H1>x</H1><UL><LI>y</PRE>z", "TPreFormated L0 J1 'xy'\nTSection L0 J1 'z'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;

    // A long word is handed over in pieces of 201 characters, without a break.
    Parsed p("<PRE>" + std::string(300, 'w') + "</PRE>");
    // 300 characters arrive as 201 and 99. Both the text and the count are checked, since a break
    // between the pieces would leave two sections with part of the word each.
    int lines = 0;
    for (int i = 0; i < p.Doc.Count(); ++i) {
        if (auto* pre = dynamic_cast<layout::TPreFormated*>(&p.Doc[i])) {
            ++lines;
            EXPECT_EQ(pre->Chars, std::u16string(300, u'w'));
        }
    }
    EXPECT_EQ(lines, 1);
}

namespace {

// The fonts of the runs of section I, as "size[b][i][u]" per run.
std::string Runs(layout::TSection& s) {
    // A run gives its nominal size and then the letters that apply, in the order b, i, u, f, where
    // f marks a fixed-width font: "12iu" is 12 point italic and underlined.
    std::string out;
    for (const auto& r : s.Fonts.Items) {
        if (!out.empty()) out += ",";
        out += std::to_string(r->RunFont.NominalSize);
        if (r->RunFont.bold) out += "b";
        if (r->RunFont.italic) out += "i";
        if (r->RunFont.underline) out += "u";
        if (r->RunFont.Fixed) out += "f";
    }
    return out;
}

// Each paragraph with text gets its own brackets, so "[18,12]" is two runs in one paragraph. Empty
// paragraphs are skipped, which keeps the gaps around headings out of the result.
std::string RunsOf(const std::string& html) {
    Parsed p(html);
    std::string out;
    for (int i = 0; i < p.Doc.Count(); ++i)
        if (auto* s = p.Section(i); s && !s->Chars.empty())
            out.append("[").append(Runs(*s)).append("]");
    return out;
}

} // namespace

TEST(Parser, Fonts) {
    // The normal size is step 3, or 12 points. SIZE=+2 leads to step 5, or 18, and a base of 5
    // with +1 to step 6, or 24. Fixed-width text has five sixths of that: 10 for 12 and 15 for 18.
    // SMALL goes from 12 to 10 to 8 and stays there, and BIG stops at 36.
    struct Case {
        std::string html, runs;
    } cases[] = {
        {"a<B>b</B>c", "[12,12b,12]"},
        {"<B><B>x</B>y", "[12b,12]"}, // switches are not counted
        {"<I>a<U>b</U>c</I>d", "[12i,12iu,12i,12]"},
        {"<FONT SIZE=+2>x</FONT>y", "[18,12]"},
        {"<FONT SIZE=5>x", "[18]"},
        {"<FONT SIZE=9>x", "[12]"}, // out of range: nothing pushed
        {"<BASEFONT SIZE=5><FONT SIZE=+1>x", "[24]"},
        {"<PRE><FONT SIZE=+2>x</FONT>y</PRE>", "[15f,10f]"},
        {"<TT>a</TT>b", "[10f,12]"},
        {"<BIG>a<BIG>b</BIG></BIG>c", "[14,18,12]"},
        {"<FONT SIZE=7><BIG>a", "[36]"}, // the top size cannot grow
        {"<SMALL><SMALL><SMALL><SMALL>a", "[8]"},
        {"<H1>h</H1>", "[24b]"},
        {"<H7>h</H7>", "[12]"},              // level 0: normal size, not bold
        {"<H3>a</FONT>b</H3>c", "[15b,12]"}, // mis-nested: </FONT> took the heading font
        {"<A HREF=x>l</A>t", "[12u,12]"},
        {"x</FONT></FONT></TT>y", "[12,12]"}, // the base font stays
    };
    for (const auto& c : cases) EXPECT_EQ(RunsOf(c.html), c.runs) << c.html;
}

TEST(Parser, SubAndSupHoldTillTheirEndOrTheNextParagraph) {
    Parsed p("H<SUB>2</SUB>O x<SUP>2<B>b</B></SUP>y <SUP>open<P>next");
    // Each run is recorded by its first character and its shift, so "O" stands for the whole run
    // "O x". A run that starts at the end of the text has no first character and is passed over;
    // without that test substr would give an empty entry.
    std::vector<std::pair<std::string, layout::TSubSup>> shifts;
    for (int i = 0; i < p.Doc.Count(); ++i)
        if (auto* s = p.Section(i))
            for (const auto& r : s->Fonts.Items)
                if (r->Pos < s->Len)
                    shifts.emplace_back(platform::utf8FromUtf16(s->Chars.substr(r->Pos, 1)),
                                        r->ScriptShift);
    using layout::TSubSup;
    // The B inside SUP starts a new run that keeps the shift. The last SUP is never closed, and it
    // is the P that brings "next" back to normal.
    const std::vector<std::pair<std::string, TSubSup>> expected{
        {"H", TSubSup::None},        {"2", TSubSup::Subscript},   {"O", TSubSup::None},
        {"2", TSubSup::Superscript}, {"b", TSubSup::Superscript}, {"y", TSubSup::None},
        {"o", TSubSup::Superscript}, {"n", TSubSup::None}};
    EXPECT_EQ(shifts, expected);
}

TEST(Parser, FontStackIsBounded) {
    // 30 FONT tags push at most 24 fonts over the base; as many end tags
    // then bring back the base font, never below it.
    std::string html;
    for (int i = 0; i < 30; ++i) html += "<FONT SIZE=" + std::to_string(1 + i % 7) + ">";
    html += "deep";
    // 40 end tags are 16 more than the fonts pushed, so the surplus ones meet the base font and
    // must leave it in place.
    for (int i = 0; i < 40; ++i) html += "</FONT>";
    html += "base";
    Parsed p(html);
    auto* s = p.Section(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Chars, u"deepbase");
    // Only tags 0 to 23 are pushed, so the font in force is that of i = 23, with SIZE = 1 + 23 % 7
    // = 3 and table index 2. If all 30 were pushed it would be i = 29, at index 1.
    EXPECT_EQ(s->Fonts.Items.front()->RunFont.NominalSize, FontSizes[(23) % 7]);
    EXPECT_EQ(s->Fonts.Items.back()->RunFont.NominalSize, 12);

    // A heading is not started when the stack is full.
    std::string full;
    // 24 TT tags fill the stack exactly. The H1 then leaves no THeadingSpace either, so the whole
    // heading is dropped and not just its font.
    for (int i = 0; i < 24; ++i) full += "<TT>";
    full += "<H1>x";
    EXPECT_EQ(OutlineOf(full), "TSection L0 J1 'x'\n");
}

TEST(Parser, LinksAndAnchors) {
    Parsed p("<A NAME=top>a</A><P><A NAME=Top HREF=\"t.htm\">b</A>c");
    // Names are stored in upper case, so "top" and "Top" are the same anchor. The count is
    // asserted first because the [] used next would add a missing entry.
    ASSERT_EQ(p.Anchors.count("TOP"), 1u);
    auto* second = p.Section(p.Doc.Count() - 1);
    EXPECT_EQ(p.Anchors["TOP"], second); // the second anchor wins
    bool linked = false, unlinked = false;
    // The paragraph is "bc": the run at 0 carries the link, and the end tag must start another
    // without one at position 1.
    for (const auto& r : second->Fonts.Items) {
        if (r->RunLink && *r->RunLink == "t.htm") linked = true;
        if (!r->RunLink && r->Pos == 1) unlinked = true;
    }
    EXPECT_TRUE(linked);
    EXPECT_TRUE(unlinked);

    // An anchor standing before BODY follows the text into the body.
    Parsed body("<A NAME=early><BODY>x");
    EXPECT_EQ(body.Anchors["EARLY"], body.Section(0));
}

TEST(Parser, BodyColours) {
    Parsed p("<BODY TEXT=red LINK=#00FF00 BGCOLOR=white>x");
    // Colours keep red in the lowest byte, so red is 0x0000FF here although a page would write
    // #FF0000. The PaletteRelative flag is set on top of it.
    EXPECT_EQ(p.Doc.FontColor, 0x0000FF | platform::PaletteRelative);
    EXPECT_EQ(p.Doc.HotSpotColor, 0x00FF00 | platform::PaletteRelative);
    EXPECT_EQ(p.Section(0)->Fonts.Items.front()->RunFont.colour,
              0x0000FF | platform::PaletteRelative);
    Parsed bad("<BODY TEXT=#GG0000>x");
    // A colour that cannot be read leaves the default, which is taken from a fresh list so the
    // test need not know its value.
    EXPECT_EQ(bad.Doc.FontColor, layout::TSectionList().FontColor);
    // Only before the first closed section.
    Parsed late("a<P><BODY TEXT=red>x");
    EXPECT_EQ(late.Doc.FontColor, layout::TSectionList().FontColor);
}

TEST(Parser, ClientMaps) {
    Parsed p("<MAP NAME=nav><AREA SHAPE=rect COORDS=\"0,0,9,9\" HREF=a.htm>"
             "<AREA SHAPE=circle COORDS=\"50,50,5\" HREF=b.htm></MAP>"
             "<MAP NAME=open><AREA COORDS=\"0,0,1,1\" HREF=c.htm>");
    // Asserted before the first map is used, since indexing an empty list would be undefined.
    ASSERT_EQ(p.Doc.ClientMaps.size(), 1u); // the unclosed map is dropped
    const TMapItem& map = *p.Doc.ClientMaps[0];
    EXPECT_EQ(map.MapName, "NAV");
    std::string url;
    // (5, 5) lies inside the rectangle from 0 to 9. (52, 50) is two pixels from the circle's
    // centre at (50, 50), within its radius of 5. The map's name is stored in upper case, like an
    // anchor.
    EXPECT_TRUE(map.LinkAt(5, 5, url));
    EXPECT_EQ(url, "a.htm");
    EXPECT_TRUE(map.LinkAt(52, 50, url));
    EXPECT_EQ(url, "b.htm");
}

TEST(Parser, Images) {
    Parsed p("a<IMG SRC=x.gif ALIGN=left>b");
    auto* s = p.Section(0);
    ASSERT_NE(s, nullptr);
    // A picture takes up one character of the text, ImageMark, even when it floats at the side.
    // Positions of runs and selections therefore count it, and the text is three characters long.
    EXPECT_EQ(s->Chars, std::u16string(u"a") + layout::ImageMark + u"b");
    EXPECT_EQ(s->Images.Items.size(), 1u);
}

TEST(Parser, OpenCommentBySourceKind) {
    const std::string html = "<P>kept<!-- never closed";
    {
        layout::TSectionList doc;
        TAnchorNames anchors;
        auto stream = StreamOf(html);
        // The exception comes after the open paragraph has been stored, so the caller can still
        // show the text read so far.
        EXPECT_THROW(ParseHtmlStream(doc, anchors, stream), EParseError);
        EXPECT_EQ(Outline(doc), "TParagraphSpace\nTSection L0 J1 'kept'\n");
    }
    {
        layout::TSectionList doc;
        TAnchorNames anchors;
        // Each line ends in a blank, just as a line end in a page does, which is why the text here
        // is 'kept ' and not 'kept'.
        EXPECT_THROW(ParseHtmlLines(doc, anchors, {"<P>kept", "<!-- never closed"}), EParseError);
        EXPECT_EQ(Outline(doc), "TParagraphSpace\nTSection L0 J1 'kept '\n");
    }
    {
        const testsupport::TempDir dir("qp-parse");
        const auto path = dir / "page.htm";
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the file is parsed.
        std::ofstream(path) << html;
        layout::TSectionList doc;
        TAnchorNames anchors;
        // A file with the same open comment is read without an exception and gives the same
        // outline as the stream. Only a file that cannot be opened throws, and then it is
        // EStreamError.
        EXPECT_NO_THROW(ParseHtmlFile(doc, anchors, path.string()));
        EXPECT_EQ(Outline(doc), "TParagraphSpace\nTSection L0 J1 'kept'\n");
        std::filesystem::remove(path);
        EXPECT_THROW(ParseHtmlFile(doc, anchors, path.string()), platform::EStreamError);
    }
}

TEST(Parser, FontsAndLevelsReachTheLayout) {
    // With the test canvas a line of point size P is 2P high; list levels
    // indent 35 pixels each.
    struct Case {
        std::string html;
        // The expected heights are twice the point size: SIZE=+2 is 18 points and 36 pixels, and
        // size 7 within PRE is 30 points and 60 pixels. A DT stays at the level of the list around
        // it, so inside one OL it is indented 35.
        int lineHeight, indent;
    } cases[] = {
        {"x", 24, 0},
        {"<FONT SIZE=+2>x</FONT>", 36, 0},
        {"<BASEFONT SIZE=7><FONT SIZE=-1>x", 48, 0},
        {"<H1>x</H1>", 48, 0},
        {"<H7>x</H7>", 24, 0},
        {"<TT>x</TT>", 20, 0},
        {"<PRE><FONT SIZE=7>x</FONT></PRE>", 60, 0},
        {"<UL><LI>a<UL><LI>b</UL></UL>", 24, 70},
        {"<OL><LI>a<DL><DT>t</DL></OL>", 24, 35},
        {"<BLOCKQUOTE><BLOCKQUOTE><P>q</BLOCKQUOTE></BLOCKQUOTE>", 24, 70},
    };
    for (const auto& c : cases) {
        Parsed p(c.html);
        platform::TestCanvas canvas;
        int scrollWidth = 0;
        std::int32_t next = 0;
        p.Doc.Reflow(canvas, 0, 400, scrollWidth, next);
        layout::TSection* last = nullptr;
        // The last paragraph with text is the one measured, which in the nested cases is the
        // innermost. Empty sections are skipped because their lines would not show the font asked
        // for.
        for (int i = 0; i < p.Doc.Count(); ++i)
            if (auto* s = p.Section(i); s && !s->Chars.empty()) last = s;
        ASSERT_NE(last, nullptr) << c.html;
        ASSERT_FALSE(last->Lines.empty()) << c.html;
        EXPECT_EQ(last->Lines[0].LineHeight, c.lineHeight) << c.html;
        EXPECT_EQ(last->Lines[0].LineIndent, c.indent) << c.html;
    }
}

// A page in five scripts lays out, draws, is found and copies back as the
// text it was written in.
TEST(Parser, UnicodePageRoundTrips) {
    const std::string lines[] = {"Latin: naïve café façade",          "Greek: Καλημέρα κόσμε",
                                 "Cyrillic: Съешь же ещё этих булок", "Arabic: مرحبا بالعالم",
                                 "CJK: 日本語のテキストと中文",       "Beyond: 😀 𝄞"};
    std::string html = "<HTML><HEAD><META CHARSET=\"UTF-8\"><TITLE>Ελληνικά</TITLE></HEAD><BODY>";
    // Copied: a line end for each paragraph gap, each line with the blank
    // its line end became.
    std::string expected;
    for (const auto& l : lines) {
        html += "<P>" + l + "\n";
        expected += "\r\n" + l + " \r\n";
    }
    Parsed p(html);
    EXPECT_EQ(p.Info.DocTitle, "Ελληνικά");
    // Narrow: every word on a line of its own, each CJK character too.
    platform::TestCanvas canvas;
    int scrollWidth = 0;
    std::int32_t next = 0;
    p.Doc.Reflow(canvas, 0, 60, scrollWidth, next);
    // The window is 100000 pixels high so that every line is painted; drawnText could not match
    // the page otherwise.
    p.Doc.Draw(canvas, testsupport::Window(60, 100000));
    std::string drawn;
    for (const auto& l : lines) drawn += l;
    // Blanks are removed from both sides because the narrow layout breaks at them, and only the
    // order of the visible characters is of interest.
    std::erase(drawn, ' ');
    std::string got = canvas.drawnText();
    std::erase(got, ' ');
    EXPECT_EQ(got, drawn);
    // 12-pixel characters, five to a line: the CJK text breaks between
    // any two of its characters and never overflows.
    for (int i = 0; i < p.Doc.Count(); ++i) {
        if (auto* s = p.Section(i); s && s->Chars.starts_with(u"CJK")) {
            // "CJK: " fills the first line with its five characters. The eleven that follow take
            // three more, as five, five and one.
            EXPECT_EQ(s->Lines.size(), 4u);
            for (const auto& line : s->Lines) EXPECT_LE(line.CharCount, 5);
        }
    }

    // Wide: one line a paragraph, copied back as written.
    p.Doc.Reflow(canvas, 0, 2000, scrollWidth, next);
    // next was set by the wide Reflow just above and marks the end of the text, so the range from
    // 0 covers the whole page.
    EXPECT_EQ(platform::utf8FromUtf16(p.Doc.CopySelectedText(0, next)), expected);

    // The last argument asks for matching case. The page has these words in lower or mixed case,
    // so the capitals are found without it and give -1 with it. The final search is for a
    // character that takes two UTF-16 units.
    EXPECT_GT(p.Doc.SearchFrom(0, u"ΚΑΛΗΜΈΡΑ", false), 0);
    EXPECT_GT(p.Doc.SearchFrom(0, u"СЪЕШЬ", false), 0);
    EXPECT_EQ(p.Doc.SearchFrom(0, u"СЪЕШЬ", true), -1);
    EXPECT_GT(p.Doc.SearchFrom(0, u"中文", true), 0);
    EXPECT_GT(p.Doc.SearchFrom(0, u"NAÏVE CAFÉ", false), 0);
    EXPECT_GT(p.Doc.SearchFrom(0, u"𝄞", true), 0);
}

TEST(Parser, DeepListsAreFlattenedButMatched) {
    std::string html;
    // Each level has an item with text, so the deepest level reached can be read from the items.
    for (int i = 0; i < 50; ++i) html += "<UL><LI>x";
    for (int i = 0; i < 50; ++i) html += "</UL>";
    html += "after";
    Parsed p(html);
    int deepest = 0;
    for (int i = 0; i < p.Doc.Count(); ++i)
        if (auto* item = dynamic_cast<layout::TUListItem*>(&p.Doc[i]))
            deepest = std::max(deepest, item->Level);
    // Lists past the limit stay at the deepest level allowed instead of being dropped, yet they
    // still count as open. Otherwise the first end tags would close outer lists too early and
    // "after" would not be reached at the right level.
    EXPECT_EQ(deepest, THtmlParser::MaxListLevel);
    auto* last = p.Section(p.Doc.Count() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->ClassName()), "TSection");
    EXPECT_EQ(last->Level, 0); // every list end was matched
    EXPECT_EQ(last->Chars, u"after");
}

TEST(Parser, PreKeepsTextAroundMapsAndAnchors) {
    EXPECT_EQ(OutlineOf("<PRE>a<MAP NAME=m><AREA COORDS=\"1,1,2,2\"></MAP>b</PRE>"),
              "TPreFormated L0 J1 'ab'\n");
    Parsed p("<PRE>a<A HREF=x>b</A>c</PRE>");
    auto* pre = dynamic_cast<layout::TPreFormated*>(&p.Doc[p.Doc.Count() - 1]);
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->Chars, u"abc");
    // The link covers exactly "b".
    std::string linked;
    for (int i = 0; i < pre->Fonts.Count(); ++i) {
        const auto& run = pre->Fonts[i];
        // A run has no length of its own: it reaches to the start of the next one, and the last
        // run to the end of the text.
        const int end = i + 1 < pre->Fonts.Count() ? pre->Fonts[i + 1].Pos : pre->Len;
        if (run.RunLink)
            linked += platform::utf8FromUtf16(pre->Chars.substr(run.Pos, end - run.Pos));
    }
    EXPECT_EQ(linked, "b");
}

TEST(Parser, AnAbortedParseLeavesNoDanglingAnchors) {
    layout::TSectionList doc;
    TAnchorNames anchors;
    // KEPT stands in a paragraph that the table closes and the document stores. LOST stands in a
    // cell of a table that is still open when the comment breaks off the parse, so its section
    // never joins the document.
    auto stream = StreamOf("<A NAME=kept>k<TABLE><TR><TD><A NAME=lost>a<BR>b<!-- open");
    EXPECT_THROW(ParseHtmlStream(doc, anchors, stream), EParseError);
    EXPECT_EQ(anchors.count("LOST"), 0u);
    ASSERT_EQ(anchors.count("KEPT"), 1u);
    bool found = false;
    // The pointer is only compared with the addresses of the document's sections and never
    // followed, so the check holds even for a stale one.
    for (int i = 0; i < doc.Count(); ++i) found = found || &doc[i] == anchors["KEPT"];
    EXPECT_TRUE(found);
}

TEST(Parser, ABlockThatBeginsAListItemIsItsContent) {
    // When the item is still empty, P, DIV and H3 start no new section and no gap: their text and
    // alignment go to the item itself. PRE and BLOCKQUOTE need a section of another kind or level,
    // so that section takes over the marker and the number, "#4 marker1" for instance. Only the
    // first section gets it; the second PRE line has none.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<UL><LI><P>a</P><P>b</UL>",
         "TUListItem L1 J1 'a'\nTParagraphSpace\nTSection L1 J1 'b'\n"},
        {"<OL><LI> <P ALIGN=right>a<LI><H3>h</H3>t</OL>",
         "TOListItem L1 J3 #1 'a'\nTOListItem L1 J1 #2 'h'\nTHeadingSpace 3\nTSection L1 J1 't'\n"},
        {"<OL START=4><LI><PRE>\nint x;\ny</PRE></OL>",
         "TPreFormated L1 J1 #4 marker1 'int x;'\nTPreFormated L1 J1 'y'\n"},
        {"<UL><LI><BLOCKQUOTE>q</BLOCKQUOTE></UL>", "TSection L2 J1 marker2 'q'\n"},
        {"<UL><LI><DIV ALIGN=center>d</DIV>e</UL>", "TUListItem L1 J2 'd'\nTSection L1 J1 'e'\n"},
        // A PLAIN list has no marker to pass on; an item with text keeps its own.
        {"<UL PLAIN><LI><PRE>p</PRE></UL>", "TPreFormated L1 J1 'p'\n"},
        {"<UL><LI>a<P>b</UL>", "TUListItem L1 J1 'a'\nTParagraphSpace\nTSection L1 J1 'b'\n"},
        // Definitions have no marker: their blocks stay as they were.
        {"<DL><DD><P>d</DL>", "TDListItem L1 J1 ''\nTParagraphSpace\nTSection L1 J1 'd'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;
}

TEST(Parser, ListTypesAndValues) {
    // TYPE on an LI holds for that item alone, so "b" is type5 and "c" is type2 again. VALUE moves
    // the count itself: after 10 comes 11. A type that does not suit the list is ignored, and the
    // item keeps the style of its list.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<OL TYPE=A><LI>a<LI TYPE=i>b<LI VALUE=10>c<LI>d</OL>",
         "TOListItem L1 J1 #1 type2 'a'\nTOListItem L1 J1 #2 type5 'b'\n"
         "TOListItem L1 J1 #10 type2 'c'\nTOListItem L1 J1 #11 type2 'd'\n"},
        {"<UL TYPE=Square><LI>a<LI TYPE=circle>b<LI TYPE=A>c</UL>",
         "TUListItem L1 J1 type8 'a'\nTUListItem L1 J1 type7 'b'\nTUListItem L1 J1 type8 'c'\n"},
        // Number types on a bulleted list, and words no list knows, are ignored.
        {"<UL TYPE=1><LI>a</UL><OL TYPE=disc><LI VALUE=x>b</OL>",
         "TUListItem L1 J1 'a'\nTParagraphSpace\nTOListItem L1 J1 #1 'b'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;
}

TEST(Parser, DivisionsBreakTheLineAndAlign) {
    // Alignments nest: after the inner DIV the text is centred again (J2), and after the outer one
    // it is back to J1. The unclosed DIV in the table cell must not right-align the "b" behind the
    // table.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<NAV>Skip to content</NAV><HEADER>Node.js</HEADER>",
         "TSection L0 J1 'Skip to content'\nTSection L0 J1 'Node.js'\n"},
        {"a<DIV ALIGN=center>b<DIV ALIGN=right>c</DIV>d</DIV>e",
         "TSection L0 J1 'a'\nTSection L0 J2 'b'\nTSection L0 J3 'c'\nTSection L0 J2 'd'\n"
         "TSection L0 J1 'e'\n"},
        {"<CENTER><DIV ALIGN=justify>j</DIV>c</CENTER>",
         "TSection L0 J1 'j'\nTSection L0 J2 'c'\n"},
        {"<SECTION><ARTICLE><MAIN><ASIDE><FIGURE>f<FIGCAPTION>cap</FIGCAPTION></FIGURE>",
         "TSection L0 J1 'f'\nTSection L0 J1 'cap'\n"},
        {"</DIV>x", "TSection L0 J1 'x'\n"}, // an end without its start only breaks
        // What a table cell opens ends with it.
        {"<TABLE><TR><TD><DIV ALIGN=right>a</TABLE>b", "ThtmlTable\nTSection L0 J1 'b'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;
}

TEST(Parser, AnyIdIsAnAnchor) {
    Parsed p("<P>one<H2 ID=Intro>Head</H2><SPAN id=\"mid\">two</SPAN> <CODE ID=c>x</CODE>"
             "<UL><LI ID=item><P ID=para>three</UL><TABLE ID=t><TR><TD>cell</TABLE>"
             "<A NAME=old>four</A>");
    // Missing anchors and anchors on other kinds of section give readable strings, so a failure
    // says what went wrong and no null pointer is followed.
    auto textOf = [&](const char* name) {
        const auto it = p.Anchors.find(name);
        if (it == p.Anchors.end()) return std::string("(none)");
        const auto* s = dynamic_cast<const layout::TSection*>(it->second);
        return s ? platform::utf8FromUtf16(s->Chars) : std::string("(not a paragraph)");
    };
    EXPECT_EQ(textOf("INTRO"), "Head");
    // SPAN and CODE do not start a paragraph, so both names lead to the one that holds "two x".
    EXPECT_EQ(textOf("MID"), "two x");
    EXPECT_EQ(textOf("C"), "two x");
    EXPECT_EQ(textOf("ITEM"), "three");
    EXPECT_EQ(textOf("PARA"), "three");
    // The table's ID leads to the first paragraph in its first cell. Were it the table itself,
    // textOf would say "(not a paragraph)".
    EXPECT_EQ(textOf("T"), "cell");
    EXPECT_EQ(textOf("OLD"), "four");
    Parsed end("<P>last<HR ID=bottom>");
    EXPECT_TRUE(end.Anchors.contains("BOTTOM")); // at the page's end, past the rule
}

TEST(Parser, StruckTextAndRowColours) {
    Parsed p("a<S>b</S><STRIKE>c</STRIKE><U>d</U>"
             "<TABLE><TR BGCOLOR=red><TD>x<TD BGCOLOR=blue>y<TD NOWRAP>z<TR><TD>w</TABLE>");
    auto* s = p.Section(0);
    ASSERT_NE(s, nullptr);
    std::vector<std::pair<bool, bool>> styles; // strike-out, underline of each run
    for (const auto& run : s->Fonts.Items)
        styles.emplace_back(run->RunFont.strikeOut, run->RunFont.underline);
    // S and STRIKE set the same style but remain two runs, since the end of the one and the start
    // of the other each change the font. The fifth run is the plain font that the end of U brings
    // back.
    EXPECT_EQ(styles,
              (std::vector<std::pair<bool, bool>>{
                  {false, false}, {true, false}, {true, false}, {false, true}, {false, false}}));
    layout::ThtmlTable* table = nullptr;
    for (int i = 0; i < p.Doc.Count(); ++i)
        if (!table) table = dynamic_cast<layout::ThtmlTable*>(&p.Doc[i]);
    ASSERT_NE(table, nullptr);
    const auto& row = *table->Rows[0];
    EXPECT_TRUE(row[0]->BgColorSet);
    // The mask takes off the flag in the top byte and leaves the colour, with red lowest: red is
    // 0x0000FF and blue 0xFF0000.
    EXPECT_EQ(row[0]->BgColor & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(row[1]->BgColor & 0xFFFFFF, 0xFF0000u); // the cell's own colour wins
    EXPECT_TRUE(row[2]->NoWrap);
    EXPECT_FALSE(row[1]->NoWrap);
    EXPECT_FALSE((*table->Rows[1])[0]->BgColorSet); // the next row has none
}

TEST(Parser, ThePageGivesTheDirection) {
    // Text that runs right to left is aligned right (J3) unless ALIGN says otherwise, and then it
    // is still marked rtl. DIR on P lasts for that paragraph, on DIV until its end, and on HTML or
    // BODY for the whole page. A value that is not known changes nothing.
    struct Case {
        std::string html, outline;
    } cases[] = {
        {"<HTML DIR=rtl><BODY>a<P>b",
         "TSection L0 J3 rtl 'a'\nTParagraphSpace\nTSection L0 J3 rtl 'b'\n"},
        {"<BODY DIR=RTL><P ALIGN=left>a<P DIR=ltr>b",
         "TParagraphSpace\nTSection L0 J1 rtl 'a'\nTParagraphSpace\nTSection L0 J1 'b'\n"},
        {"a<DIV DIR=rtl>b</DIV>c",
         "TSection L0 J1 'a'\nTSection L0 J3 rtl 'b'\nTSection L0 J1 'c'\n"},
        {"<P DIR=rtl>a<P>b",
         "TParagraphSpace\nTSection L0 J3 rtl 'a'\nTParagraphSpace\nTSection L0 J1 'b'\n"},
        {"<P DIR=sideways>a", "TParagraphSpace\nTSection L0 J1 'a'\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.html), c.outline) << c.html;

    Parsed cell("<TABLE><TR><TD DIR=rtl>a<TD>b</TABLE>c");
    layout::ThtmlTable* table = nullptr;
    for (int i = 0; i < cell.Doc.Count(); ++i)
        if (!table) table = dynamic_cast<layout::ThtmlTable*>(&cell.Doc[i]);
    ASSERT_NE(table, nullptr);
    // Gives the first section of cell j in the top row. The cast is to a reference, so a section
    // of another kind throws and fails the test at once. The address belongs to cell.Doc.
    const auto first = [&](int j) {
        return &dynamic_cast<layout::TSection&>((*table->Rows[0])[j]->Cell[0]);
    };
    EXPECT_TRUE(first(0)->RightToLeft);
    EXPECT_EQ(first(0)->Justify, layout::TJustify::Right);
    // DIR on a cell does not carry over to the next cell of the row.
    EXPECT_FALSE(first(1)->RightToLeft);
}
