/*
 * Feeds HTML to the parser and checks the tables, cells and forms it builds. Parsed runs the whole
 * parse in its constructor and owns the document, so pointers and references taken from it hold
 * only while that object lives. The helpers find the tables and turn their cells into short
 * strings that can be compared at a glance. Tables are read as parsed, before a reflow adds
 * fillers; only the deeply nested and hostile inputs are laid out as well.
 */
#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/Unicode.h"

#include "platform/Stream.h"
#include "platform/TestCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layout;

namespace {

struct Parsed {
    TSectionList doc;
    parser::TAnchorNames anchors;
    // Parsed as a byte stream, so long lines stay whole.
    explicit Parsed(const std::string& html) {
        platform::MemoryStream in(std::vector<std::uint8_t>(html.begin(), html.end()));
        parser::ParseHtmlStream(doc, anchors, in);
    }
    std::vector<ThtmlTable*> tables() const { return tablesOf(doc); }
    // Looks at this cell's own entries and does not go down into the tables it finds. To reach a
    // nested table, call it again with the cell that holds it.
    static std::vector<ThtmlTable*> tablesOf(const TCell& c) {
        std::vector<ThtmlTable*> out;
        for (int i = 0; i < c.Count(); ++i)
            if (auto* t = dynamic_cast<ThtmlTable*>(&c[i])) out.push_back(t);
        return out;
    }
};

// The text of a cell's paragraphs joined with "|".
std::string text(const TCell& c) {
    // Empty paragraphs and those with a single blank are left out, so they do not show up as extra
    // bars. A nested table is no TSection and drops out too: a cell with "a", a table and "c"
    // gives "a|c".
    std::string s;
    for (int i = 0; i < c.Count(); ++i)
        if (auto* p = dynamic_cast<const TSection*>(&c[i]); p && !p->Chars.empty()) {
            std::string t = platform::utf8FromUtf16(p->Chars);
            if (t.empty() || t == " ") continue;
            s += (s.empty() ? "" : "|") + t;
        }
    return s;
}

// Rows as "text,text;text" over the real cells before normalisation.
std::string grid(const ThtmlTable& t) {
    // A row without cells still gets its semicolon, so "a;" means one cell and then an empty row.
    std::string s;
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        if (r) s += ";";
        for (std::size_t c = 0; c < t.Rows[r]->size(); ++c)
            s.append(c ? "," : "").append(text((*t.Rows[r])[c]->Cell));
    }
    return s;
}

} // namespace

TEST(ParserTables, Structure) {
    struct Case {
        const char* name;
        std::string html;
        std::string grid;
        std::string before; // text the builder put in front of the table
    };
    // The next TD or TR, or the end of the input, closes what is open. Text between two cells
    // belongs to neither and lands in front of the table, where " x " arrives as "x ".
    const std::vector<Case> cases = {
        {"TD without TR", "<TABLE><TD>a<TD>b</TABLE>", "a,b", ""},
        {"text between cells goes in front", "<TABLE><TR><TD>a</TD> x <TD>b</TD></TABLE>", "a,b",
         "x "},
        {"rows", "<TABLE><TR><TD>a<TD>b<TR><TD>c</TABLE>", "a,b;c", ""},
        {"first TR starts no empty row", "<TABLE> <TR><TD>a</TABLE>", "a", ""},
        {"row in progress is added even when empty", "<TABLE><TR><TD>a<TR></TABLE>", "a;", ""},
        {"unclosed cells and table", "<TABLE><TR><TD>a<TD>b<P>c", "a,b|c", ""},
        {"BODY end inside a cell does not end the document", "<TABLE><TD>a</BODY>b</TABLE>", "ab",
         ""},
        {"ignored tags between cells", "<TABLE><B><TR><TD>a</TABLE>", "a", ""},
    };
    for (const auto& c : cases) {
        Parsed p(c.html);
        auto t = p.tables();
        // Ends the test on a wrong count, since t[0] is read right after.
        ASSERT_EQ(t.size(), 1u) << c.name;
        EXPECT_EQ(grid(*t[0]), c.grid) << c.name;
        // Gathers the paragraphs up to the table, which is recognised by its address.
        std::string before;
        for (int i = 0; i < p.doc.Count() && &p.doc[i] != t[0]; ++i)
            if (auto* s = dynamic_cast<TSection*>(&p.doc[i]))
                before += platform::utf8FromUtf16(s->Chars);
        EXPECT_EQ(before, c.before) << c.name;
    }
}

// The table's ALIGN=right wins over the CENTER around it. The second row expects none of the first
// row's alignment, so ALIGN and VALIGN on a TR end with that row.
TEST(ParserTables, CellsCaptionsAndAlignment) {
    Parsed p("<CENTER><TABLE ALIGN=right BORDER=2 WIDTH=50%>"
             "<CAPTION ALIGN=bottom>cap</CAPTION>"
             "<TR ALIGN=right VALIGN=top><TH>h<TD VALIGN=bottom ALIGN=center>d"
             "<TR><TH>x<TD>y</TABLE>after");
    auto t = p.tables();
    ASSERT_EQ(t.size(), 1u);
    const ThtmlTable& tb = *t[0];
    EXPECT_EQ(tb.Justify, TJustify::Right);
    EXPECT_TRUE(tb.Border);
    // The percent sign becomes a flag of its own and GivenWidth keeps the bare number, so 50 must
    // be read together with IsPercent.
    EXPECT_TRUE(tb.IsPercent);
    EXPECT_EQ(tb.GivenWidth, 50);
    EXPECT_FALSE(tb.CaptionAbove);
    EXPECT_EQ(text(tb.Caption->Cell), "cap");
    // Takes the first entry of a cell as its paragraph; the cast throws if a cell begins with
    // anything else.
    auto section = [](const TCellObj& c) -> const TSection& {
        return dynamic_cast<const TSection&>(c.Cell[0]);
    };
    const TCellList& r0 = *tb.Rows[0];
    const TCellList& r1 = *tb.Rows[1];
    struct Expect {
        const TCellObj* cell;
        TJustify justify;
        TVAlign valign;
        bool bold;
    };
    using enum TJustify;
    using enum TVAlign;
    const std::vector<Expect> expected = {
        {r0[0].get(), Right, Top, true},      // TH takes the row's alignment
        {r0[1].get(), Centre, Bottom, false}, // the cell's own ALIGN and VALIGN win
        {r1[0].get(), Centre, Middle, true},  // TH centres; rows default to middle
        {r1[1].get(), Left, Middle, false},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(section(*e.cell).Justify, e.justify) << text(e.cell->Cell);
        EXPECT_EQ(e.cell->VAlign, e.valign) << text(e.cell->Cell);
        EXPECT_EQ(section(*e.cell).Fonts[0].RunFont.bold, e.bold) << text(e.cell->Cell);
    }
    // After the table the centring and the normal weight are back.
    auto& after = dynamic_cast<TSection&>(p.doc[p.doc.Count() - 1]);
    // CENTER was not closed, so the centring set before the table has to survive the cells' own
    // alignments.
    EXPECT_EQ(platform::utf8FromUtf16(after.Chars), "after");
    EXPECT_EQ(after.Justify, TJustify::Centre);
    EXPECT_FALSE(after.Fonts[0].RunFont.bold);
}

TEST(ParserTables, NestedAndHostileTables) {
    Parsed nested("<TABLE><TD>a<TABLE><TD>b</TABLE>c</TABLE>");
    auto outer = nested.tables();
    ASSERT_EQ(outer.size(), 1u);
    const TCell& cell = (*outer[0]->Rows[0])[0]->Cell;
    auto inner = Parsed::tablesOf(cell);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(grid(*inner[0]), "b");
    // Once the inner table is closed, "c" goes on in the outer cell; the inner "b" does not count
    // as its text.
    EXPECT_EQ(text(cell), "a|c");

    // Deep nesting, huge spans and widths, negative paddings: laid out, no crash.
    std::string deep;
    // No tag is closed here, so the end of the input finds 1200 levels still open.
    for (int i = 0; i < 1200; ++i) deep += "<TABLE><TR><TD>x";
    std::string hostile = "<TABLE CELLPADDING=-5 WIDTH=99999%><TR><TD COLSPAN=30000>a"
                          "<TD ROWSPAN=30000 WIDTH=99999>b</TABLE>"
                          "<TABLE><TR><TD ROWSPAN=30000>a<TD>b<TR><TD>c</TABLE><CAPTION>open";
    for (const std::string& html : {deep, hostile}) {
        Parsed p(html);
        platform::TestCanvas canvas;
        int sw = 0;
        std::int32_t next = 0;
        // The height just has to be non-negative; the point is that parsing and layout come back
        // at all.
        EXPECT_GE(p.doc.Reflow(canvas, 0, 780, sw, next), 0);
    }
}

// One paragraph holds the controls of two forms: those inside FORM, and a last INPUT that stands
// after its end.
TEST(ParserTables, FormsAndControls) {
    Parsed p("<FORM ACTION=\"MAIL x@y\" METHOD=post>"
             "<INPUT NAME=q VALUE=cats><INPUT TYPE=hidden NAME=h VALUE=1>"
             "<SELECT NAME=s><OPTION VALUE=1><OPTION>two &amp; more<OPTION SELECTED>three"
             "</SELECT>"
             "<TEXTAREA NAME=t>\nline &amp; <b>one</b>\n  two</TeXtArea >after"
             "</FORM><INPUT NAME=out>");
    ASSERT_EQ(p.doc.DocForms.size(), 2u);
    auto& f = dynamic_cast<ThtmlForm&>(*p.doc.DocForms[0]);
    EXPECT_EQ(f.Action, "MAIL x@y");
    EXPECT_EQ(f.Method, "post");
    // These are q, s and t; the hidden field is a member of the form but is not counted as
    // visible.
    EXPECT_EQ(f.VisibleControlCount, 3);
    // The hidden field is submitted, and "three" is sent as text because its option has no VALUE.
    // The text area gives one entry per line: the break right after its tag makes an empty first
    // line, and entities and tags inside it stay as written.
    EXPECT_EQ(f.SubmissionResults(),
              (std::vector<std::string>{"q=cats", "h=1", "s=three", "t=", "t=line &amp; <b>one</b>",
                                        "t=  two"}));
    // Hidden fields take an index as well: q is 0, h is 1 and the select 2.
    auto& select = dynamic_cast<TListBoxFormControlObj&>(*f.MemberControls[2]);
    // Three OPTION tags give two entries. The first has no text and makes no entry, and its
    // VALUE=1 turns up on the one that follows.
    ASSERT_EQ(select.OptionList.size(), 2u);
    EXPECT_EQ(select.OptionList[0].Text, "two & more");
    EXPECT_EQ(select.OptionList[0].Obj.Value, "1");
    EXPECT_EQ(select.OptionList[1].Obj.Value, "");
    // The markers stand in the paragraph's text; the hidden field has none.
    auto& para = dynamic_cast<TSection&>(p.doc[0]);
    // The literal is split because a hex escape takes in every hex digit behind it, and the "a" of
    // "after" is one.
    EXPECT_EQ(platform::utf8FromUtf16(para.Chars), "\x02\x02\x02"
                                                   "after\x02");
    EXPECT_EQ(para.FormControls.size(), 4u);
    // A control outside any FORM gets a form made for it, with the method "Get".
    auto& implicit = dynamic_cast<ThtmlForm&>(*p.doc.DocForms[1]);
    EXPECT_EQ(implicit.Method, "Get");
    EXPECT_EQ(implicit.MemberControls.size(), 1u);
}

TEST(ParserTables, ControlsOpenSectionsAtTheListLevel) {
    // A heading inside a list closes the item's paragraph; what follows it
    // opens a new one at the list's level, whether it is text or a control.
    struct Case {
        const char* html;
        int level;
    };
    // The level is the number of lists still open: two nested UL give 2, and a control outside a
    // list gives 0.
    for (auto [html, level] : std::vector<Case>{
             {"<UL><LI>a<H3>h</H3><INPUT NAME=x>b</UL>", 1},
             {"<UL><LI>a<H3>h</H3>b</UL>", 1},
             {"<UL><UL><LI>a<H3>h</H3><SELECT NAME=s><OPTION>o</SELECT></UL></UL>", 2},
             {"<INPUT NAME=x>", 0},
         }) {
        Parsed p(html);
        // The last paragraph with content is the one opened after the heading; empty ones are
        // passed over.
        const TSection* last = nullptr;
        for (int i = 0; i < p.doc.Count(); ++i)
            if (auto* s = dynamic_cast<const TSection*>(&p.doc[i]); s && !s->Chars.empty())
                last = s;
        // Has to come before the level is read, as last stays null when no paragraph has content.
        ASSERT_NE(last, nullptr) << html;
        EXPECT_EQ(last->Level, level) << html;
    }
}

TEST(ParserTables, OptionTexts) {
    const std::string eighty(80, 'a');
    struct Case {
        const char* name;
        std::string options;
        std::vector<std::string> texts;
    };
    // The 80 letters fill an option exactly. A blank carried over from the empty option before it
    // would cost the text its last letter, so the comparison would show it.
    const std::vector<Case> cases = {
        {"entities decoded, blanks trimmed", "<OPTION> x &lt; y </OPTION>", {"x < y"}},
        {"cut to 80 characters", "<OPTION>" + eighty + "b", {eighty}},
        // The blank of an empty option is trimmed away, not carried into the next.
        {"after an empty option", "<OPTION> <OPTION>" + eighty, {eighty}},
        {"text outside options dropped", "lost<OPTION>in</OPTION>out<OPTION>on", {"in", "on"}},
    };
    for (const auto& c : cases) {
        Parsed p("<SELECT NAME=s>" + c.options + "</SELECT>");
        ASSERT_EQ(p.doc.DocForms.size(), 1u) << c.name;
        auto& f = dynamic_cast<ThtmlForm&>(*p.doc.DocForms[0]);
        auto& list = dynamic_cast<TListBoxFormControlObj&>(*f.MemberControls[0]);
        std::vector<std::string> texts;
        for (const auto& o : list.OptionList) texts.push_back(o.Text);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

TEST(ParserTables, LargeSelectsAndTextAreas) {
    std::string options = "<SELECT NAME=s MULTIPLE>";
    // With MULTIPLE every option can be selected at once, and each one submits an entry of its
    // own.
    for (int i = 0; i < 10000; ++i) options += "<OPTION SELECTED>o" + std::to_string(i);
    options += "</SELECT>";
    std::string area = "<TEXTAREA NAME=t>" + std::string(1 << 20, 'w') + "</TEXTAREA>";
    Parsed a(options);
    Parsed b(area);
    auto& s = dynamic_cast<ThtmlForm&>(*a.doc.DocForms[0]);
    EXPECT_EQ(s.SubmissionResults().size(), 10000u);
    auto& t = dynamic_cast<ThtmlForm&>(*b.doc.DocForms[0]);
    auto lines = t.SubmissionResults();
    ASSERT_EQ(lines.size(), 1u); // an unbroken line is cut, not split
    // The limit covers the whole entry: "t=" and 253 of the 1048576 letters.
    EXPECT_EQ(lines[0].size(), 255u);
}

TEST(ParserTables, ControlsInsidePre) {
    // PRE reads characters itself: a control's tag must not swallow the text after it.
    Parsed p("<PRE>a<INPUT NAME=x VALUE=1>b<FORM>c<SELECT NAME=s><OPTION>o1</SELECT>d"
             "<TEXTAREA NAME=t>l1\nl2</TEXTAREA>e</PRE>after");
    ASSERT_GE(p.doc.Count(), 2);
    // "after" opens the last paragraph, so the text of PRE is the one before it.
    auto& pre = dynamic_cast<TSection&>(p.doc[p.doc.Count() - 2]);
    // Split as "b", "c", "d" and "e" are hex digits that the escape would take in. FORM itself
    // leaves no marker, hence "bc" in one piece.
    EXPECT_EQ(platform::utf8FromUtf16(pre.Chars), "a\x02"
                                                  "bc\x02"
                                                  "d\x02"
                                                  "e");
    ASSERT_EQ(p.doc.DocForms.size(), 2u);
    // The INPUT before the FORM tag already has a form of its own, so this one is second. No
    // option is marked SELECTED, and the first one, "o1", is sent.
    EXPECT_EQ(dynamic_cast<ThtmlForm&>(*p.doc.DocForms[1]).SubmissionResults(),
              (std::vector<std::string>{"s=o1", "t=l1", "t=l2"}));
}
