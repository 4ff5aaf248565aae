// Random tag soup of tables and forms through parser, layout, drawing,
// printing copies and submission: nothing may crash, hang or grow without
// bound. Seeds are fixed, so a failure repeats.
#include "layout/FormControls.h"
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/Stream.h"
#include "platform/TestCanvas.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Each entry is picked with equal chance, so opening and closing tags seldom balance. Sensible
// attributes stand beside negative, huge and over-long ones, and plain text, an entity and bare
// angle brackets come between them.
const char* const Pieces[] = {
    "<TABLE>",
    "<TABLE BORDER=1 CELLPADDING=-3 CELLSPACING=99>",
    "<TABLE WIDTH=99999%>",
    "<TABLE WIDTH=50% BGCOLOR=red BORDERCOLOR=#00ff00 ALIGN=center>",
    "<TABLE WIDTH=-7>",
    "</TABLE>",
    "<TR>",
    "<TR ALIGN=right VALIGN=bottom>",
    "</TR>",
    "<TD>",
    "<TD COLSPAN=3>",
    "<TD ROWSPAN=4>",
    "</TABLE></TABLE>",
    "<TD WIDTH=40%>",
    "<TD WIDTH=120>",
    "<TD VALIGN=middle BGCOLOR=blue>",
    "</TD>",
    "<TH>",
    "</TH>",
    "<CAPTION>",
    "<CAPTION ALIGN=bottom>",
    "</CAPTION>",
    "<FORM ACTION=PRINT METHOD=post>",
    "</FORM>",
    "<INPUT NAME=q VALUE=v>",
    "<INPUT TYPE=password MAXLENGTH=3>",
    "<INPUT TYPE=submit NAME=go>",
    "<INPUT TYPE=reset>",
    "<INPUT TYPE=radio NAME=r CHECKED>",
    "<INPUT TYPE=checkbox NAME=c>",
    "<INPUT TYPE=hidden NAME=h VALUE=1>",
    "<INPUT SIZE=99999999>",
    "<SELECT NAME=s>",
    "<SELECT MULTIPLE SIZE=3>",
    "<OPTION>",
    "<OPTION SELECTED VALUE=x>",
    "</SELECT>",
    "<TEXTAREA ROWS=2 COLS=3>",
    "</TEXTAREA>",
    "<P>",
    "<BR>",
    "<PRE>",
    "</PRE>",
    "<UL><LI>",
    "</UL>",
    "<IMG SRC=none.gif ALIGN=left WIDTH=40 HEIGHT=30>",
    "word ",
    "a longer run of words ",
    "&amp;",
    "\n",
    "<",
    ">",
};

// The bounds of the distribution are inclusive, hence the size less one. The generator is passed
// by reference, so its state moves on with each pick.
std::string soup(std::mt19937& rng, int pieces) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(Pieces) - 1);
    std::string s;
    for (int i = 0; i < pieces; ++i) s += Pieces[pick(rng)];
    return s;
}

void roundTrip(const std::string& html) {
    layout::TSectionList doc;
    parser::TAnchorNames anchors;
    platform::MemoryStream in(std::vector<std::uint8_t>(html.begin(), html.end()));
    // A parse error is an accepted outcome: what the document holds by then still goes through
    // layout, drawing and copying. Other exceptions leave the function and fail the test.
    try {
        parser::ParseHtmlStream(doc, anchors, in);
    } catch (const html::EParseError&) {
    }
    platform::TestCanvas canvas;
    canvas.recording = false;
    // The same document is laid out twice, so the narrow pass also tests a relayout over the
    // results of the wide one.
    for (int width : {780, 40}) {
        int sw = 0;
        std::int32_t next = 0;
        // A failed ASSERT returns from this helper alone; the caller goes on with its next page.
        ASSERT_GE(doc.Reflow(canvas, 0, width, sw, next), 0);
        doc.Draw(canvas, testsupport::Window(width, 600));
    }
    for (auto& f : doc.DocForms) {
        auto& form = dynamic_cast<layout::ThtmlForm&>(*f);
        form.DoSubmit("b=1");
        form.ResetForm();
    }
    // The copy is taken after layout and submission, then gets its own layout at a third width.
    auto copy = layout::TSectionList::Duplicate(doc);
    int sw = 0;
    std::int32_t next = 0;
    const std::int32_t h = copy->Reflow(canvas, 0, 600, sw, next);
    // Bands of 300 stop at 20000, so even an enormous height costs at most 67 draws, the last from
    // 19800.
    for (std::int32_t top = 0; top < h && top < 20000; top += 300) {
        copy->Draw(canvas, testsupport::Window(600, 300, top, true));
    }
}

} // namespace

TEST(TableFuzz, RandomTableAndFormSoup) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        SCOPED_TRACE(seed);
        roundTrip(soup(rng, 400));
    }
}

TEST(TableFuzz, HostileShapes) {
    // Taken at face value, these spans add up to 300 million rows.
    std::string rows = "<TABLE>";
    for (int i = 0; i < 10000; ++i) rows += "<TR><TD ROWSPAN=30000>r<TD>x";
    std::string wide = "<TABLE>";
    for (int i = 0; i < 10000; ++i) wide += "<TR><TD COLSPAN=30000>w";
    std::string nested;
    for (int i = 0; i < 1000; ++i) nested += "<TABLE><TR><TD COLSPAN=2>n";
    std::string unclosed;
    for (int i = 0; i < 2000; ++i) unclosed += "<TD><CAPTION>c";
    for (const std::string* html : {&rows, &wide, &nested, &unclosed}) roundTrip(*html);
}
