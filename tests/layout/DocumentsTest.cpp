// Documents keep everything of their own: two laid out one after the other,
// in turns or in two threads, come out as each does alone.

#include "dump/LayoutDump.h"
#include "parser/HtmlParser.h"

#include "layout/FormControls.h"
#include "layout/Section.h"
#include "layout/SectionList.h"

#include "platform/TestCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Pages = QP_LAYOUT_PAGES;

struct Page {
    layout::TSectionList Doc;
    parser::TAnchorNames Anchors;
    std::string Title;

    explicit Page(const std::string& Name) {
        Doc.BaseFolder = Pages;
        Title = parser::ParseHtmlFile(Doc, Anchors, Pages + "/" + Name).DocTitle;
    }
    std::string LaidOut(int Width) {
        platform::TestCanvas Canvas;
        Canvas.recording = false;
        int MaxHorz = 0;
        std::int32_t NextPos = 0;
        const std::int32_t MaxVert = Doc.Reflow(Canvas, 0, Width, MaxHorz, NextPos);
        return dump::DumpLayout(Doc, Title, MaxVert, MaxHorz) + Forms();
    }
    // Which form each control joined, which the dump does not show.
    std::string Forms() const {
        std::string S;
        for (const auto& F : Doc.DocForms) {
            const auto& Form = dynamic_cast<const layout::ThtmlForm&>(*F);
            S += "form " + Form.Action + ":";
            for (const auto& C : Form.MemberControls) S += " " + C->Name;
            S += "\n";
        }
        return S;
    }
};

// Forms (one of them left open), nested tables and pictures that cannot be
// had: the parts whose state once lived outside the document.
const std::vector<std::string> Names = {"forms.htm", "nested-tables.htm", "floats.htm"};

std::string Alone(const std::string& Name, int Width) {
    return Page(Name).LaidOut(Width);
}

TEST(Documents, InTurnsLayOutAsAlone) {
    for (const auto& A : Names)
        for (const auto& B : Names) {
            SCOPED_TRACE(A + " with " + B);
            Page First(A), Second(B);
            for (int Width : {780, 300, 780}) {
                EXPECT_EQ(First.LaidOut(Width), Alone(A, Width));
                EXPECT_EQ(Second.LaidOut(Width), Alone(B, Width));
            }
        }
}

TEST(Documents, InThreadsLayOutAsAlone) {
    // Two threads build forms at the same time, a third nested tables.
    const std::vector<std::string> Run = {Names[0], Names[0], Names[1]};
    std::vector<std::string> Expected;
    for (const auto& Name : Run) Expected.push_back(Alone(Name, 500));
    std::vector<int> Same(Run.size(), 0);
    std::vector<std::thread> Threads;
    for (std::size_t T = 0; T < Run.size(); ++T)
        Threads.emplace_back([&, T] {
            for (int I = 0; I < 200; ++I) Same[T] += Page(Run[T]).LaidOut(500) == Expected[T];
        });
    for (auto& T : Threads) T.join();
    for (std::size_t T = 0; T < Run.size(); ++T) EXPECT_EQ(Same[T], 200) << Run[T];
}

} // namespace
