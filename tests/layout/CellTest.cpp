/*
 * Lays out small documents through the Doc fixture and checks what the list of sections reports
 * back: heights, tops, cursor positions, drawn operations and recorded errors. A test fills
 * D.List, calls Layout so that lines and tops exist, and then queries the list or draws it. The
 * expected numbers rest on the test canvas, where the body font is 10 pixels wide per character
 * and 20 high. The fake control and form record the calls made on them.
 */
#include "LayoutFixture.h"

#include "layout/ProcessError.h"

namespace layout::testing {
namespace {

// A section that can never be laid out, as a table with too many columns.
class Unlayable : public TSectionBase {
public:
    std::int32_t FormatBlock(platform::Canvas&, std::int32_t, IndentManager&, int&,
                             std::int32_t&) override {
        throw EProcessError("Table has too many Columns");
    }
};

// The total of 40 is the two paragraphs of 20, so the failing section takes no height. After
// begins at the cursor position where Before ends, so it takes no positions either. The second
// Layout adds no message because the section has already left the list.
TEST(Cell, SectionThatCannotBeLaidOutIsReportedOnceAndDropped) {
    Doc D;
    TSection& Before = D.Para("before");
    D.List.Add(std::make_unique<Unlayable>());
    TSection& After = D.Para("after");
    EXPECT_EQ(D.Layout(400), 40);
    EXPECT_EQ(D.Errors, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_EQ(D.List.Count(), 2);
    EXPECT_EQ(After.LaidTop, 20);
    EXPECT_EQ(After.FirstCursor, Before.Len);
    D.Layout(400);
    EXPECT_EQ(D.Errors.size(), 1u);
}

// An exception of another type has to leave Layout, so that a failed read is not taken for a
// section to drop.
TEST(Cell, OtherErrorsPassThrough) {
    class Failing : public TSectionBase {
    public:
        std::int32_t FormatBlock(platform::Canvas&, std::int32_t, IndentManager&, int&,
                                 std::int32_t&) override {
            throw platform::EStreamError("read failed");
        }
    };
    Doc D;
    D.List.Add(std::make_unique<Failing>());
    EXPECT_THROW(D.Layout(400), platform::EStreamError);
}

// A 40 x 30 control that records where it was last shown. Hide leaves Shown as it was, so the
// position means something only while Visible is true.
class FakeControl : public TFormControlBase {
public:
    int WinWidth() const override { return 40; }
    int WinHeight() const override { return 30; }
    bool OnBaseline() const override { return Baseline; }
    bool HasWindow() const override { return true; }
    void ShowAt(int X, int Y) override {
        Visible = true;
        Shown = {X, Y};
    }
    void Hide() override { Visible = false; }
    bool Baseline = false;
    bool Visible = false;
    platform::Point Shown;
};

// Items owns the controls; Controls hands out plain pointers that hold as long as Items keeps
// them. MeasureControls counts its calls, so a test can tell how often layout asked for sizes.
class FakeForm : public ThtmlFormBase {
public:
    void MeasureControls(platform::Canvas&) override { ++Measured; }
    std::vector<TFormControlBase*> Controls() const override {
        std::vector<TFormControlBase*> R;
        for (const auto& C : Items) R.push_back(C.get());
        return R;
    }
    std::vector<std::unique_ptr<FakeControl>> Items;
    int Measured = 0;
};

// The first section is 30 high and the 20 fillers add 400, so the last section starts at 430, far
// below the first window of 100 rows. At ScrollTop 420 the window takes in the last section and
// leaves out the first, whose control is hidden only once ControlsMoved is set.
TEST(Cell, ControlsArePlacedByDrawAndHiddenWhenScrolledAway) {
    Doc D;
    auto Form = std::make_unique<FakeForm>();
    FakeForm& F = *Form;
    D.List.DocForms.push_back(std::move(Form));
    F.Items.push_back(std::make_unique<FakeControl>());
    F.Items.push_back(std::make_unique<FakeControl>());
    F.Items[1]->Baseline = true;
    auto S = D.Open();
    S->AppendText("name ");
    S->AddControl(*F.Items[0]);
    TSection& First = *S;
    D.List.Add(std::move(S));
    for (int I = 0; I < 20; ++I) D.Para("filler");
    auto T = D.Open();
    T->AddControl(*F.Items[1]);
    D.List.Add(std::move(T));
    D.Layout(400);
    EXPECT_EQ(F.Measured, 1);
    // The control sits on the bottom of the text band: 10 pixels above it.
    EXPECT_EQ(First.Lines[0].SpaceBefore, 10);
    D.Draw(400, 100);
    EXPECT_TRUE(F.Items[0]->Visible);
    // The five characters of "name " put the control 50 pixels in.
    EXPECT_EQ(F.Items[0]->Shown, (platform::Point{50, 0}));
    EXPECT_FALSE(F.Items[1]->Visible);

    // A paint that does not move the window hides nothing it skips.
    D.View.ScrollTop = 420;
    D.Draw(400, 100);
    EXPECT_TRUE(F.Items[0]->Visible);
    EXPECT_TRUE(F.Items[1]->Visible);
    D.View.ControlsMoved = true;
    D.Draw(400, 100);
    EXPECT_FALSE(F.Items[0]->Visible);
    EXPECT_TRUE(F.Items[1]->Visible);
}

// On paper the control becomes one frame of its own size, and ShowAt is not called, so Visible
// stays false.
TEST(Cell, PrintingDrawsControlOutlines) {
    Doc D;
    D.View.Printing = true;
    FakeControl C;
    auto S = D.Open();
    S->AddControl(C);
    D.List.Add(std::move(S));
    D.Layout(400);
    D.Draw(400, 1000);
    ASSERT_EQ(D.Canvas.ops().size(), 1u);
    EXPECT_EQ(D.Canvas.ops()[0].kind, platform::TestCanvas::Op::Kind::FrameRect);
    EXPECT_EQ(D.Canvas.ops()[0].rect, (platform::Rect{0, 0, 40, 30}));
    EXPECT_FALSE(C.Visible);
}

// A printed control writes its value in a font of its own; the text that
// follows it in the same run is still drawn and measured in the run's font.
TEST(Cell, TextAfterAPrintedControlKeepsItsFont) {
    class ValueControl : public FakeControl {
    public:
        void DrawPrinted(platform::Canvas& Canvas, const platform::Rect& Box) const override {
            platform::Font F;
            F.name = "Control";
            F.pointSize = 30;
            // The font is still set on the canvas on return, so the section has to select the
            // run's font again before it draws "cd".
            Canvas.setFont(F);
            Canvas.drawText(Box.left, Box.bottom, u"v", 0);
        }
    };
    Doc D;
    D.View.Printing = true;
    ValueControl C;
    auto S = D.Open();
    S->AppendText("ab");
    S->AddControl(C);
    S->AppendText("cd");
    D.List.Add(std::move(S));
    D.Layout(400);
    D.Draw(400, 1000);
    const platform::TestCanvas::Op* After = nullptr;
    for (const auto& Op : D.Canvas.ops())
        if (Op.kind == platform::TestCanvas::Op::Kind::Text && Op.text == "cd") After = &Op;
    ASSERT_TRUE(After);
    EXPECT_EQ(After->font.name, "Serif");
    EXPECT_EQ(After->font.pointSize, 10);
    EXPECT_EQ(After->rect.left, 20 + 40);
    EXPECT_EQ(After->rect.width(), 20);
}

// Two lines of 20 fill 0..39, the gap of 14 fills 40..53 and the last line starts at 54. A section
// number below 0 gives 0, and one past the end gives the last section's top. FindLineTop pairs the
// line's top with the section's index: Y 25 gives top 20, the second line, but index 0.
TEST(Cell, SectionTopsAndLineTops) {
    Doc D;
    D.Para("aaaa bbbb cccc"); // two lines at width 100
    D.Gap();
    D.Para("x");
    D.Layout(100);
    struct Top {
        int N;
        std::int32_t Y;
    };
    for (const Top& T : std::vector<Top>{{-1, 0}, {0, 0}, {1, 40}, {2, 54}, {3, 54}, {9, 54}})
        EXPECT_EQ(D.List.SectionTopFor(T.N), T.Y) << T.N;
    struct Line {
        std::int32_t Y, Top;
        int Index;
    };
    for (const Line& L : std::vector<Line>{{5, 0, 0}, {25, 20, 0}, {45, 40, 1}, {60, 54, 2}}) {
        std::int32_t Top = -1;
        int Index = -1;
        EXPECT_NE(D.List.FindLineTop(L.Y, Top, Index), nullptr);
        EXPECT_EQ(Top, L.Top) << L.Y;
        EXPECT_EQ(Index, L.Index) << L.Y;
    }
    std::int32_t Top;
    int Index;
    EXPECT_EQ(D.List.FindLineTop(500, Top, Index), nullptr);
}

TEST(Cell, ClearEmptiesTheDocument) {
    Doc D;
    D.Para("text");
    D.List.ApplyBackImage("back.gif");
    D.List.DocForms.push_back(std::make_unique<FakeForm>());
    D.List.Clear();
    EXPECT_EQ(D.List.Count(), 0);
    EXPECT_TRUE(D.List.DocForms.empty());
    EXPECT_FALSE(D.List.BackImageName);
}

// A fetch while images are off gives null and makes no request. Later fetches return the same
// bitmap, so the count stays at 1.
TEST(Cell, BackgroundImageIsFetchedOnceWhileImagesAreShown) {
    Doc D;
    D.List.ApplyBackImage("w4h4");
    D.List.ImagesShown = false;
    EXPECT_EQ(D.List.FetchBackImage(), nullptr);
    D.List.ImagesShown = true;
    platform::BitmapPtr B = D.List.FetchBackImage();
    ASSERT_TRUE(B);
    EXPECT_EQ(B->width(), 4);
    EXPECT_EQ(D.List.FetchBackImage(), B);
    EXPECT_EQ(D.Requests["w4h4"], 1);
}

TEST(Cell, BackColorTellsTheHost) {
    Doc D;
    D.List.ApplyBackColor(0x123456);
    EXPECT_EQ(D.List.Background, 0x123456);
    EXPECT_EQ(D.Host.Backgrounds, std::vector<platform::Colour>{0x123456});
}

// Lines are drawn when their ink meets the band, not only their box: glyphs
// that reach below or above a line are repainted with the rows they touch.
TEST(Cell, APaintDrawsTheLinesWhoseInkMeetsTheBand) {
    struct Case {
        int Overshoot; // ink beyond ascent and descent
        int BandTop, BandBottom;
        std::string Drawn; // lines of 20 rows: "one" 0..19, "two" 20..39
    };
    // The band's bottom row is exclusive: 18..20 leaves out "two", which starts at 20. With an
    // overshoot of 2 the ink of "one" reaches rows 20 and 21, so band 20..22 draws it and band
    // 22..30 does not.
    for (const Case& C : std::vector<Case>{{0, 20, 22, "two"},
                                           {2, 20, 22, "onetwo"},
                                           {2, 22, 30, "two"},
                                           {0, 18, 20, "one"},
                                           {3, 17, 20, "onetwo"},
                                           {3, 40, 43, "two"},
                                           {0, 40, 43, ""}}) {
        Doc D;
        D.Canvas.inkOvershoot = C.Overshoot;
        D.Para("one");
        D.Para("two");
        D.Layout(400);
        D.Canvas.clearOps();
        D.View.Band = {0, C.BandTop, 400, C.BandBottom};
        D.View.VisibleWidth = 400;
        D.List.Draw(D.Canvas, D.View);
        EXPECT_EQ(D.Canvas.drawnText(), C.Drawn)
            << C.Overshoot << ": " << C.BandTop << ".." << C.BandBottom;
    }
}

// The second line starts at 20 and its ink 2 rows higher, at 18. A band of row 19 alone therefore
// has to draw "x2" as well as "base".
TEST(Cell, ARaisedRunReachesAboveItsLine) {
    Doc D;
    D.Para("base");
    auto S = D.Open();
    S->AppendText("x");
    S->SwitchFont(D.List, D.Font, TSubSup::Superscript);
    S->AppendText("2");
    TSection& Raised = *S;
    D.List.Add(std::move(S));
    D.Layout(400);
    // The superscript, 8 points (16 high), stands 16 / 3 above the baseline.
    EXPECT_EQ(Raised.Lines[0].InkTop, 15 - 5 - 12);
    D.View.Band = {0, 19, 400, 20}; // the last row of the line above
    D.View.VisibleWidth = 400;
    D.Canvas.clearOps();
    D.List.Draw(D.Canvas, D.View);
    EXPECT_EQ(D.Canvas.drawnText(), "basex2");
}

// The first paragraph holds positions 0 to 8 and the gap takes none, so "cc" starts at 9 and the
// document ends at 11. An exact lookup gives -1 above, below and in the gap, while the nearest one
// settles on 0, 11 and 9. To the right of a line both give the line's end.
TEST(Cell, NearestPositionsBesideTheText) {
    Doc D;
    D.Para("aaaa bbbb"); // two lines at width 50: 0..19, 20..39
    D.Gap();             // 40..53
    D.Para("cc");        // 54..73
    D.Layout(50);
    struct Case {
        int X;
        std::int32_t Y;
        std::int32_t Exact, Nearest;
    };
    for (const Case& C : std::vector<Case>{{15, 5, 1, 1},
                                           {15, -30, -1, 0},
                                           {15, 45, -1, 9},
                                           {500, 25, 9, 9},
                                           {15, 60, 10, 10},
                                           {15, 900, -1, 11}}) {
        for (bool Nearest : {false, true}) {
            int XR = 0, CaretHt = 0;
            std::int32_t YR = 0;
            TCell* Cell = nullptr;
            EXPECT_EQ(D.List.PositionAt(D.Canvas, C.X, C.Y, XR, YR, CaretHt, Cell, Nearest),
                      Nearest ? C.Nearest : C.Exact)
                << C.X << "," << C.Y << (Nearest ? " nearest" : "");
        }
    }
}

} // namespace
} // namespace layout::testing
