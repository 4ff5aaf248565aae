/*
 * Pins down how form results, lines of the form name=value, get from a submit action to their
 * output. An action string is split into kind, clear flag, argument and next page; results are
 * stacked under a key cut from the action, collected in stacking order, and then turned into file
 * text or put into a template's placeholders. The other tests fix the size limits, which count
 * characters and not bytes, and the way raw template bytes become lines.
 */
#include "web/ResultTemplate.h"
#include "web/ResultAction.h"
#include "web/ResultList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web {
namespace {

using Lines = std::vector<std::string>;

TEST(ResultAction, PrefixesAndNextPage) {
    struct Case {
        const char* Action;
        TActionKind Kind;
        bool Clears;
        const char* Argument;
        const char* Next;
    };
    // The word before the question mark is matched whole and in any case, and a C at its end sets
    // Clears. The first plus sign ends the argument and the rest is Next, later plus signs
    // included: a@b+c.htm+d.htm gives a@b and c.htm+d.htm. In PRINT+?x the plus comes first, so no
    // question mark is left to make it a print action.
    const Case Cases[] = {
        {"PRINT?report.htm", TActionKind::Print, false, "report.htm", ""},
        {"printc?report.htm+thanks.htm", TActionKind::Print, true, "report.htm", "thanks.htm"},
        {"Call?prog", TActionKind::Call, false, "prog", ""},
        {"CALLC?prog", TActionKind::Call, true, "prog", ""},
        {"FILE?results.txt", TActionKind::File, false, "results.txt", ""},
        {"fileC?results.txt", TActionKind::File, true, "results.txt", ""},
        {"STACK?page1+page2.htm", TActionKind::Stack, false, "page1", "page2.htm"},
        {"EMAIL?orders@example.com", TActionKind::Email, false, "orders@example.com", ""},
        {"EMAILC?a@b+c.htm+d.htm", TActionKind::Email, true, "a@b", "c.htm+d.htm"},
        {"thanks.htm", TActionKind::None, false, "", ""},
        {"+thanks.htm", TActionKind::None, false, "", "thanks.htm"},
        {"PRINT", TActionKind::None, false, "", ""},
        {"PRINT+?x", TActionKind::None, false, "", "?x"},
        {" PRINT?x", TActionKind::None, false, "", ""},
        {"", TActionKind::None, false, "", ""},
    };
    for (const Case& C : Cases) {
        const TResultAction A = ParseResultAction(C.Action);
        EXPECT_EQ(A.Kind, C.Kind) << C.Action;
        EXPECT_EQ(A.Clears, C.Clears) << C.Action;
        EXPECT_EQ(A.Argument, C.Argument) << C.Action;
        EXPECT_EQ(A.Next, C.Next) << C.Action;
    }
}

TEST(ResultStack, KeysFromTheSeventhCharacter) {
    // Starts out null; the first StackResults call creates the list.
    std::unique_ptr<TResultList> Stack;
    StackResults(Stack, "PRINTC?x", {"a=1"});
    StackResults(Stack, "CALL?prog", {"b=2"});
    StackResults(Stack, "STACK?", {"c=3"});
    ASSERT_TRUE(Stack);
    std::vector<std::string> Keys;
    for (const auto& Item : Stack->Items()) Keys.push_back(Item.Key);
    // The key is the action from index 6 on, whatever its prefix: PRINTC?x leaves ?x, CALL?prog
    // leaves rog, and STACK?, six characters long, leaves an empty key that is still stacked.
    EXPECT_EQ(Keys, (Lines{"?x", "rog", ""}));
    EXPECT_EQ(CollectResults(Stack.get()), (Lines{"a=1", "b=2", "c=3"}));
}

TEST(ResultStack, AKeyStackedAgainReplacesAndMovesToTheEnd) {
    std::unique_ptr<TResultList> Stack;
    StackResults(Stack, "STACK?a", {"x=old", "y=old"});
    StackResults(Stack, "STACK?b", {"z=1"});
    // Keys match without regard to case, so A replaces a. The old lines go as a whole: y=old is
    // lost although the new results have no y.
    StackResults(Stack, "stack?A", {"x=new"});
    ASSERT_EQ(Stack->Items().size(), 2u);
    EXPECT_EQ(CollectResults(Stack.get()), (Lines{"z=1", "x=new"}));
    EXPECT_TRUE(CollectResults(nullptr).empty());
}

TEST(ResultFile, LinesEndInCrLf) {
    // The last line gets its line end too, and no results give no bytes at all.
    EXPECT_EQ(ResultFileText({"a=1", "b="}), "a=1\r\nb=\r\n");
    EXPECT_EQ(ResultFileText({}), "");
}

TEST(FillTemplate, Placeholders) {
    struct Case {
        const char* Name;
        Lines Template;
        Lines Collected;
        Lines Expected;
    };
    // Results are taken in order, and a run of equal names counts as one value with a line break
    // between its parts, which splits the template line. In the third row the a placeholder is
    // already filled when a=3 comes up, so that value goes nowhere. Inserted text is not searched
    // again, or the row named loop would never end.
    const Case Cases[] = {
        {"every occurrence, any case",
         {"Dear <!--@Name@-->,", "yes, <!--@NAME@--> and <!--@name@-->"},
         {"name=Ann"},
         {"Dear Ann,", "yes, Ann and Ann"}},
        {"a name twice in a row is one value, one line each",
         {"<b><!--@colour@--></b>"},
         {"colour=red", "colour=blue"},
         {"<b>red", "blue</b>"}},
        {"a repeated name further on finds nothing left",
         {"<!--@a@--> <!--@b@-->"},
         {"a=1", "b=2", "a=3"},
         {"1 2"}},
        {"names without a value and lines without a name",
         {"[<!--@empty@-->] [<!--@@-->]"},
         {"empty=", "no equals sign"},
         {"[] [no equals sign]"}},
        {"a value holding its own placeholder",
         {"<!--@loop@--> and <!--@loop@-->"},
         {"loop=again <!--@LOOP@-->"},
         {"again <!--@LOOP@--> and again <!--@LOOP@-->"}},
        {"the value keeps its own equals signs", {"<!--@sum@-->"}, {"sum=1+1=2"}, {"1+1=2"}},
        {"no results leave the template alone",
         {"<!--@x@-->", "", "end"},
         {},
         {"<!--@x@-->", "", "end"}},
        {"an unfinished placeholder stays", {"<!--@x@- <!--@x@-->"}, {"x=1"}, {"<!--@x@- 1"}},
    };
    for (const Case& C : Cases) {
        // FillTemplate changes the lines in place, so it works on a copy of the constant row.
        Lines L = C.Template;
        FillTemplate(L, C.Collected);
        EXPECT_EQ(L, C.Expected) << C.Name;
    }
}

TEST(FillTemplate, TheTextBoxHoldsAtMost32759Characters) {
    // A value that would grow the text past the box's size is cut there.
    Lines L{"<!--@v@-->"};
    FillTemplate(L, {"v=" + std::string(40000, 'x')});
    ASSERT_EQ(L.size(), 1u);
    EXPECT_EQ(L[0].size(), TemplateTextLimit);
    // A placeholder beyond the box's end is never seen.
    Lines Long{std::string(TemplateTextLimit, 'y'), "<!--@v@-->"};
    // The first line alone fills the limit, so the whole second line is lost and not just its
    // placeholder.
    FillTemplate(Long, {"v=1"});
    EXPECT_EQ(Long, Lines{std::string(TemplateTextLimit, 'y')});
}

TEST(FillTemplate, BoundsCountCharactersAndNeverSplitOne) {
    const std::string E = "\xC3\xA9"; // e acute, two bytes
    std::string Long;
    for (int I = 0; I < 40000; ++I) Long += E;
    Lines L{"<!--@v@-->"};
    FillTemplate(L, {"v=" + Long});
    ASSERT_EQ(L.size(), 1u);
    // The value has 40000 characters in 80000 bytes. A limit counted in bytes would keep only half
    // of the text expected here.
    EXPECT_EQ(L[0].size(), 2 * TemplateTextLimit);
    TRepValue V(Long);
    V.Append(Long);
    EXPECT_EQ(V.Text().size(), 2 * TRepValue::MaxLength);
    // One single-byte letter in front shifts the two-byte characters to odd offsets, so a cut at
    // an even byte count would split one. What remains is the letter and MaxLength - 1 whole
    // characters.
    TRepValue Odd("a");
    for (int I = 0; I < 2; ++I) Odd.Append(Long);
    EXPECT_EQ(Odd.Text().size(), 1 + 2 * (TRepValue::MaxLength - 1));
}

TEST(RepValue, MergedValuesStopAt63999Characters) {
    TRepValue V(std::string(255, 'a'));
    // 255 + 300 * 255 is 76755 characters, well past the limit. The check of the first 256 shows
    // that Append puts no separator between the parts.
    for (int I = 0; I < 300; ++I) V.Append(std::string(255, 'b'));
    EXPECT_EQ(V.Text().size(), TRepValue::MaxLength);
    EXPECT_EQ(V.Text().substr(0, 256), std::string(255, 'a') + "b");
}

TEST(TemplateLines, LineEndsAndTheZeroByte) {
    EXPECT_EQ(TemplateLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(TemplateLines("a\r\n\r\nb\r\n"), (Lines{"a", "", "b"}));
    // The length is given because a view made from the bare literal would end at the zero byte. Of
    // the eight bytes, those from the zero on are ignored.
    EXPECT_EQ(TemplateLines(std::string_view("a\nb\0junk", 8)), (Lines{"a", "b"}));
    EXPECT_TRUE(TemplateLines("").empty());
}

} // namespace
} // namespace web
