/*
 * Drives the viewer widget through file and line loads, mouse calls, real Qt events and scroll bar
 * values, then checks the state it reports and the pixels it paints. Each test starts with a fresh
 * folder of four small pages and a shown viewer of 400 by 300. Tests of links move the pointer
 * over the panel until the wanted target is reported, click there, and read back the page, history
 * or scroll position. Tests of painting grab the panel and compare colours, or compare a scrolled
 * picture with a full repaint.
 */
#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"

#include "html/HtmlScanner.h"
#include "html/ImageCache.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"
#include "platform/Exception.h"
#include "platform/ImageDecoder.h"
#include "platform/QtCanvas.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <fstream>
#include <string>
#include <vector>

namespace {

using viewer::THTMLViewer;

// The viewer with its error box replaced by a list.
class TestViewer : public THTMLViewer {
public:
    // Messages stay in the order they came, so a test can compare the whole list or check that it
    // is empty.
    std::vector<std::string> Errors;

protected:
    void ShowError(const std::string& Message) override { Errors.push_back(Message); }
};

// The links come first so that they can be found without scrolling. The search test also depends
// on the order of the words here: "The other", then "The cat and the dog".
std::string LongPage() {
    std::string Page = "<TITLE>Long</TITLE>\n"
                       "<P><A HREF=\"other.htm\">The other page of this web</A> and more\n"
                       "<P><A HREF=\"pic.gif\">A picture link</A>\n"
                       "<P>The cat and the dog.\n";
    // The anchor comes before paragraph 100 and the zebra before paragraph 150, both far below a
    // window 300 high.
    for (int I = 0; I < 200; ++I) {
        if (I == 100) Page += "<H2><A NAME=\"sec2\">Section two</A></H2>\n";
        if (I == 150) Page += "<P>A zebra stands here.\n";
        Page += "<P>Paragraph " + std::to_string(I) + " has a few plain words in it.\n";
    }
    return Page;
}

class ViewerTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body. The history limit of 10 is also
    // what the property test expects to find again.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Write("long.htm", LongPage());
        Write("short.htm", "<TITLE>Short</TITLE><P>One line.");
        Write("other.htm", "<TITLE>Other</TITLE><P>Back to <A HREF=\"long.htm#sec2\">two</A>.");
        std::filesystem::create_directories(Path("Guide"));
        Write("Guide/Viewer.htm", "<TITLE>Guide</TITLE><P>Guide page.");
        V.resize(400, 300);
        V.show();
        V.SetHistoryMaxCount(10);
    }

    std::string Path(const std::string& Name) const {
        return Dir.path().toStdString() + "/" + Name;
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the viewer reads it. An existing file is replaced.
    void Write(const std::string& Name, const std::string& Text) const {
        std::ofstream(Path(Name), std::ios::binary) << Text;
    }

    // The first point of the panel over a link, scanning from the top.
    QPoint FindLink(const std::string& Target) {
        // The scan covers what is visible now, down to X 296, so the link must be scrolled into
        // view. It leaves the pointer on the link it found, and handlers for covered links see the
        // moves too.
        for (int Y = 1; Y < V.PaintPanel()->height(); Y += 2)
            for (int X = 10; X < 300; X += 4) {
                V.PanelMouseMove(Qt::NoButton, {}, X, Y);
                if (V.HotSpotURL() == Target) return {X, Y};
            }
        // This failure does not stop the test: the caller goes on with the point (0, 0).
        ADD_FAILURE() << "no link to " << Target;
        return {};
    }

    // Press and release fall on the same point; a move between them would make it a drag, which
    // selects text.
    void Click(QPoint P) {
        V.PanelMouseDown(Qt::LeftButton, {}, P.x(), P.y());
        V.PanelMouseUp(Qt::LeftButton, {}, P.x(), P.y());
    }

    // The folder is declared before the viewer, so the viewer is destroyed first, while its files
    // still exist.
    QTemporaryDir Dir;
    TestViewer V;
};

TEST_F(ViewerTest, ShortDocumentHidesTheBarAndKeepsPositionZeroOnResize) {
    V.LoadFile(Path("short.htm"));
    EXPECT_EQ(V.PageTitle(), "Short");
    EXPECT_TRUE(V.VertBar()->isHidden());
    // The sizes shrink, grow and return to the first one; a bar that came up at one of them would
    // be caught there.
    for (QSize Size : {QSize(300, 200), QSize(600, 500), QSize(400, 300)}) {
        V.resize(Size);
        EXPECT_TRUE(V.VertBar()->isHidden());
        EXPECT_EQ(V.VertBar()->value(), 0);
        EXPECT_EQ(V.ScrollTop(), 0);
    }
}

TEST_F(ViewerTest, LongDocumentShowsTheBarAndFillsTheControl) {
    V.LoadFile(Path("long.htm"));
    EXPECT_FALSE(V.VertBar()->isHidden());
    EXPECT_GT(V.MaxVert(), V.height());
    // The panel sits inside the border, beside the bar.
    EXPECT_EQ(V.PaintPanel()->geometry(),
              QRect(1, 1, V.width() - V.VertBar()->width() - 2, V.PaintPanel()->height()));
    // One pixel is left for the border on the right. With a bar 16 wide in a control of 400, the
    // panel covers columns 1 to 382, the bar 383 to 398, and the border is column 399.
    EXPECT_EQ(V.VertBar()->x() + V.VertBar()->width(), V.width() - 1);
}

TEST_F(ViewerTest, AnchorsAreFoundInAnyCase) {
    // The first spelling sets the expected position, and the others must land on the same one.
    std::int32_t Expected = -1;
    for (const char* Name : {"long.htm#sec2", "long.htm#Sec2", "long.htm#SEC2"}) {
        V.LoadFile(Path(Name));
        EXPECT_GT(V.ScrollTop(), 0) << Name;
        if (Expected < 0) Expected = V.ScrollTop();
        EXPECT_EQ(V.ScrollTop(), Expected) << Name;
        EXPECT_EQ(V.HorzBar()->value(), 0);
    }
    EXPECT_TRUE(V.JumpToAnchor("#sEc2"));
    EXPECT_FALSE(V.JumpToAnchor("#nowhere"));
    // An empty name is reported as not found; it does not count as a jump to the top.
    EXPECT_FALSE(V.JumpToAnchor(""));
}

TEST_F(ViewerTest, MissingFileRaisesAndKeepsTheOldPage) {
    V.LoadFile(Path("long.htm"));
    // Taken before the failing load, to show afterwards that the old document was not emptied.
    const int Sections = V.SectionList().Count();
    const std::string Missing = Path("nope.htm");
    try {
        V.LoadFile(Missing + "#sec2");
        FAIL() << "no error";
    } catch (const platform::EInOutError& E) {
        // The message names the file without the anchor that was asked for with it.
        EXPECT_EQ(std::string(E.what()), "Can't locate file: " + Missing);
    }
    EXPECT_EQ(V.PageTitle(), "Long");
    EXPECT_EQ(V.SectionList().Count(), Sections);
    EXPECT_EQ(V.LoadedFile(), Path("long.htm"));
    // The guard is down again: the next load works.
    V.LoadFile(Path("short.htm"));
    EXPECT_EQ(V.PageTitle(), "Short");
}

// The history holds the newest page first: entry 0 is the page now shown, entry 1 the one the
// click left.
TEST_F(ViewerTest, ClickFollowsALinkAndRecordsHistory) {
    V.LoadFile(Path("long.htm"));
    Click(FindLink("other.htm"));
    EXPECT_EQ(V.LoadedFile(), Path("other.htm"));
    ASSERT_EQ(V.History().size(), 2u);
    EXPECT_EQ(V.History()[0].FileName, Path("other.htm"));
    EXPECT_EQ(V.History()[1].FileName, Path("long.htm"));
    EXPECT_EQ(V.HistoryTitles()[1], "Long");

    // Back through a link with an anchor.
    Click(FindLink("long.htm#sec2"));
    EXPECT_EQ(V.LoadedFile(), Path("long.htm"));
    EXPECT_GT(V.ScrollTop(), 0);
}

TEST_F(ViewerTest, DragOverALinkSelectsWithoutFollowing) {
    V.LoadFile(Path("long.htm"));
    std::vector<std::string> Clicked;
    // A handler that sets Handled keeps the viewer from loading the target itself.
    V.OnHotSpotClick = [&](THTMLViewer*, const std::string& SRC, bool& Handled) {
        Clicked.push_back(SRC);
        Handled = true;
    };
    const QPoint P = FindLink("other.htm");
    V.PanelMouseDown(Qt::LeftButton, {}, P.x(), P.y());
    V.PanelMouseMove(Qt::LeftButton, {}, P.x() + 80, P.y());
    V.PanelMouseUp(Qt::LeftButton, {}, P.x() + 80, P.y());
    EXPECT_GT(V.SelectionLength(), 1);
    EXPECT_TRUE(Clicked.empty());
    EXPECT_EQ(V.LoadedFile(), Path("long.htm"));

    // A plain click at the same point does reach the handler, which shows that the empty list
    // after the drag was not for want of a working handler.
    Click(P);
    EXPECT_EQ(Clicked, std::vector<std::string>{"other.htm"});
    EXPECT_EQ(V.LoadedFile(), Path("long.htm")); // handled by the owner
}

// The folder holds no pic.gif, yet the click neither changes the page nor adds an error.
TEST_F(ViewerTest, GifTargetDoesNothingUnlessHandled) {
    V.LoadFile(Path("long.htm"));
    Click(FindLink("pic.gif"));
    EXPECT_EQ(V.LoadedFile(), Path("long.htm"));
    EXPECT_TRUE(V.Errors.empty());
}

TEST_F(ViewerTest, RealMouseEventsReachThePanel) {
    V.LoadFile(Path("long.htm"));
    const QPoint P = FindLink("other.htm");
    // The search left the pointer on the link. Covering is reported when the target changes, so
    // the pointer has to leave before it can arrive again.
    V.PanelMouseMove(Qt::NoButton, {}, 399, 299); // away from the link
    std::vector<std::string> Covered;
    V.OnHotSpotCovered = [&](THTMLViewer*, const std::string& SRC) { Covered.push_back(SRC); };
    // These go through Qt's own event delivery to the panel widget, where the other tests call the
    // viewer's mouse methods directly.
    QTest::mouseMove(V.PaintPanel(), P);
    EXPECT_EQ(Covered, std::vector<std::string>{"other.htm"});
    EXPECT_EQ(V.PaintPanel()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(V.PaintPanel(), Qt::LeftButton, {}, P);
    EXPECT_EQ(V.LoadedFile(), Path("other.htm"));
}

// The mouse stays where the link was: the new page has no link there yet, so
// the target shown for the old one must go.
TEST_F(ViewerTest, ANewPageForgetsTheLinkUnderTheMouse) {
    V.LoadFile(Path("long.htm"));
    std::vector<std::string> Covered;
    V.OnHotSpotCovered = [&](THTMLViewer*, const std::string& SRC) { Covered.push_back(SRC); };
    Click(FindLink("other.htm"));
    ASSERT_EQ(V.LoadedFile(), Path("other.htm"));
    // No mouse move comes between the load and this check, so the load itself has to clear the
    // target. The handler is told so with an empty name.
    EXPECT_EQ(V.HotSpotURL(), "");
    ASSERT_FALSE(Covered.empty());
    EXPECT_EQ(Covered.back(), "");
    FindLink("long.htm#sec2"); // a move finds the new page's links
    // A page given as lines must drop the target just as a file does, and the hand cursor with it.
    V.LoadLines({"<P>Plain text"});
    EXPECT_EQ(Covered.back(), "");
    EXPECT_NE(V.PaintPanel()->cursor().shape(), Qt::PointingHandCursor);
}

// Counts what happens to the controls of a page as it is left.
class ControlWatch : public QObject {
public:
    // A filter on the application sees events before their receivers do, so the input fields need
    // no changes to be watched.
    ControlWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ControlWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int TakenOut = 0, QueuedOnTheirOwn = 0;
    bool eventFilter(QObject* Object, QEvent* Event) override {
        // Other widgets are left out of the counts. Each comparison adds 0 or 1 to its counter.
        if (qobject_cast<QLineEdit*>(Object)) {
            TakenOut += Event->type() == QEvent::ParentChange;
            QueuedOnTheirOwn += Event->type() == QEvent::DeferredDelete;
        }
        // False lets the event go on to its receiver, so watching does not change what happens.
        return false;
    }
};

// Leaving a page of many controls costs a few steps per control: none is
// taken out of the window (that walks the window's whole focus chain, for
// each one) nor queued for deletion on its own (each deletion then searches
// the whole queue of posted events). Either made 20,000 inputs take seconds.
TEST_F(ViewerTest, LeavingAPageOfControlsTakesNoneOutOfTheWindow) {
    std::string Page = "<FORM>";
    for (int I = 0; I < 200; ++I) Page += "<INPUT NAME=n" + std::to_string(I) + ">";
    Write("form.htm", Page);
    V.LoadFile(Path("form.htm"));
    // Events still pending from building the page are delivered before the watch begins, so they
    // are not counted.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(V.PaintPanel()->findChildren<QLineEdit*>().size(), 200);
    ControlWatch Watch;
    V.LoadFile(Path("short.htm"));
    // Directly after the load the old fields are still children of the panel; they go when the
    // posted work is run below.
    EXPECT_EQ(V.PaintPanel()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).size(), 200);
    QCoreApplication::sendPostedEvents();
    // Outside an event loop, the plain call leaves deferred deletions waiting, so they are asked
    // for by type. The ordinary posted events come first, because they may queue such deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Watch.TakenOut, 0);
    EXPECT_EQ(Watch.QueuedOnTheirOwn, 0);
    EXPECT_TRUE(V.PaintPanel()->findChildren<QLineEdit*>().isEmpty()); // all of them gone
}

TEST_F(ViewerTest, ResolveNameMatchesBackslashesAndCase) {
    V.LoadFile(Path("long.htm"));
    // Separators, case, spaces around the name, an .html ending for an .htm file and a step up and
    // down again make no difference to the file found.
    for (const char* Name : {"Guide/Viewer.htm", "guide\\VIEWER.HTM", " GUIDE/viewer.html ",
                             "Guide/../Guide/Viewer.htm"})
        EXPECT_EQ(V.ResolveName(Name), Path("Guide/Viewer.htm")) << Name;
    // What does not exist keeps its name, so an error can show it.
    EXPECT_EQ(V.ResolveName("missing.htm"), Path("missing.htm"));

    // With this base the name comes back as written, without the page's folder before it.
    V.LoadLines({"<BASE HREF=\"dospath\"><P>x"});
    EXPECT_EQ(V.ResolveName("other.htm"), "other.htm");
}

TEST_F(ViewerTest, NamesOnDiskAreListedOncePerPageAndAfreshWhenItLoadsAgain) {
    V.LoadFile(Path("long.htm"));
    // This lookup in another case is what makes the viewer list the folder.
    EXPECT_EQ(V.ResolveName("GUIDE\\viewer.htm"), Path("Guide/Viewer.htm"));
    // The folder was listed for this page: a file that comes later is found
    // under its own name, but not yet in another case.
    Write("Guide/Later.htm", "<P>later");
    EXPECT_EQ(V.ResolveName("Guide\\Later.htm"), Path("Guide/Later.htm"));
    // With no match in the old listing, the name keeps the case it was given, though its backslash
    // becomes a slash.
    EXPECT_EQ(V.ResolveName("Guide\\LATER.HTM"), Path("Guide/LATER.HTM"));
    V.LoadFile(Path("long.htm")); // a reload
    EXPECT_EQ(V.ResolveName("Guide\\LATER.HTM"), Path("Guide/Later.htm"));
}

TEST_F(ViewerTest, ImageNamesWithBackslashesLoad) {
    // A 3 x 2 picture; a broken one would be 27 x 30.
    QImage Picture(3, 2, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    std::filesystem::create_directories(Path("Pics"));
    ASSERT_TRUE(Picture.save(QString::fromStdString(Path("Pics/Dot.png"))));
    Write("img.htm", "<P><IMG SRC=\"pics\\DOT.PNG\">");
    V.LoadFile(Path("img.htm"));
    // The pointer leads into the loaded document, so it is valid as long as no other page is
    // loaded.
    const layout::TImageObj* Image = nullptr;
    for (const auto& S : V.SectionList().Sections)
        if (auto* P = dynamic_cast<const layout::TSection*>(S.get()); P && P->Images.Count())
            Image = &P->Images[0];
    ASSERT_TRUE(Image && Image->Bitmap);
    EXPECT_EQ(Image->Bitmap->width(), 3);
}

TEST_F(ViewerTest, PropertiesClampAndCompareAsSpecified) {
    struct Case {
        int Given, Stored;
    };
    // Sizes below 6 are raised to 6; larger ones such as 14 are kept.
    for (Case C : {Case{4, 6}, Case{6, 6}, Case{14, 14}}) {
        V.SetDefFontSize(C.Given);
        EXPECT_EQ(V.DefFontSize(), C.Stored);
    }
    // The count is held between 0 and 20, and the document's own cache must follow the property at
    // once.
    for (Case C : {Case{50, 20}, Case{-3, 0}, Case{7, 7}}) {
        V.SetImageCacheCount(C.Given);
        EXPECT_EQ(V.ImageCacheCount(), C.Stored);
        EXPECT_EQ(V.SectionList().ImageCache->CacheLimit(), C.Stored);
    }
    V.SetDefFontName("times new roman");
    EXPECT_EQ(V.DefFontName(), "Times New Roman");
    // Forty letters are cut to 31, and the document has to see the same shortened name.
    V.SetDefFontName(std::string(40, 'x'));
    EXPECT_EQ(V.DefFontName(), std::string(31, 'x'));
    EXPECT_EQ(V.SectionList().FontName, std::string(31, 'x'));
    // A negative count is refused, not clamped: the 10 from the set-up stays.
    V.SetHistoryMaxCount(-1);
    EXPECT_EQ(V.HistoryMaxCount(), 10);
}

TEST_F(ViewerTest, LargerFontKeepsThePlaceOnTheRelayout) {
    V.LoadFile(Path("long.htm#sec2"));
    const std::int32_t Before = V.ScrollPosition();
    const std::int32_t Height = V.MaxVert();
    V.SetDefFontSize(18);
    EXPECT_GT(V.MaxVert(), Height);
    // The upper 16 bits of the position must survive the relayout; the lower 16 are left free to
    // change with the larger font.
    EXPECT_EQ(V.ScrollPosition() >> 16, Before >> 16);
}

TEST_F(ViewerTest, ScrollPositionSurvivesARelayoutAtAnotherWidth) {
    V.LoadFile(Path("long.htm#sec2"));
    // Three units past the anchor, so the saved position is not simply the start of a section.
    V.VertBar()->setValue(V.VertBar()->value() + 3);
    const std::int32_t Position = V.ScrollPosition();
    // The narrower window breaks the lines anew. Setting the saved position must then read back
    // exactly, lower bits included.
    V.resize(250, 300);
    V.SetScrollPosition(Position);
    EXPECT_EQ(V.ScrollPosition(), Position);
}

TEST_F(ViewerTest, KeysMoveTheBars) {
    V.LoadFile(Path("long.htm"));
    const int Page = V.VertBar()->pageStep();
    struct Case {
        Qt::Key Key;
        int From, To;
    };
    // One unit of the bar is 16 pixels of the document. The End key aims at the document's height
    // in units, but the bar stops it at its maximum.
    const int End = std::min(V.MaxVert() / 16, V.VertBar()->maximum());
    for (Case C : {Case{Qt::Key_Down, 0, 1}, Case{Qt::Key_Up, 1, 0}, Case{Qt::Key_Up, 0, 0},
                   Case{Qt::Key_PageDown, 0, Page}, Case{Qt::Key_PageUp, Page + 2, 2},
                   Case{Qt::Key_End, 0, End}, Case{Qt::Key_Home, 40, 0}}) {
        // Each case sets its own starting value, so none depends on the one before. Up at 0 must
        // stay at 0, and PageUp from two units past a page must land on 2.
        V.VertBar()->setValue(C.From);
        QTest::keyClick(&V, C.Key);
        EXPECT_EQ(V.VertBar()->value(), C.To) << C.Key;
        EXPECT_EQ(V.ScrollTop(), C.To * 16) << C.Key;
    }
}

TEST_F(ViewerTest, TheWheelScrollsThreeUnitsANotch) {
    V.LoadFile(Path("long.htm"));
    // Qt counts 120 for one notch of a wheel, negative when turned towards the user. Three units
    // of 16 pixels give the 48 expected below.
    QWheelEvent Notch(QPointF(50, 50), V.PaintPanel()->mapToGlobal(QPointF(50, 50)), {},
                      QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(V.PaintPanel(), &Notch);
    EXPECT_EQ(V.VertBar()->value(), 3);
    EXPECT_EQ(V.ScrollTop(), 48);
}

// A page wider and longer than the window shows both bars: a wheel turned
// sideways moves the horizontal one alone, an upright one the vertical one.
TEST_F(ViewerTest, ASidewaysWheelMovesOnlyTheHorizontalBar) {
    std::string Wide = "<TITLE>Wide</TITLE><PRE>\n";
    // Inside PRE the lines of 200 letters are not wrapped, which makes the page wider than the
    // window, while 100 of them make it longer.
    for (int I = 0; I < 100; ++I) Wide += std::string(200, 'w') + "\n";
    Write("wide.htm", Wide + "</PRE>");
    V.LoadFile(Path("wide.htm"));
    ASSERT_FALSE(V.VertBar()->isHidden());
    ASSERT_FALSE(V.HorzBar()->isHidden());
    const auto Turn = [&](QPoint Delta) {
        QWheelEvent Notch(QPointF(50, 50), V.PaintPanel()->mapToGlobal(QPointF(50, 50)), {}, Delta,
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(V.PaintPanel(), &Notch);
    };
    Turn(QPoint(-120, 0));
    EXPECT_GT(V.HorzBar()->value(), 0);
    EXPECT_EQ(V.VertBar()->value(), 0);
    const int Across = V.HorzBar()->value();
    // The upright notch must add 3 to the vertical bar and leave the horizontal one where the
    // first turn put it.
    Turn(QPoint(0, -120));
    EXPECT_EQ(V.HorzBar()->value(), Across);
    EXPECT_EQ(V.VertBar()->value(), 3);
}

TEST_F(ViewerTest, BitmapRequestSuppliesPicturesWithTheirTransparentColour) {
    std::vector<std::string> Asked;
    // The handler answers through its last two parameters: the picture, and optionally the colour
    // to treat as transparent.
    V.SetOnBitmapRequest([&](THTMLViewer* Sender, const std::string& SRC,
                             platform::BitmapPtr& Bitmap, platform::Colour& Color) {
        EXPECT_EQ(Sender, &V);
        Asked.push_back(SRC);
        Bitmap = std::make_shared<platform::PixelBitmap>(5, 4, 0xFF);
        // The picture is filled with this same colour. No colour is set for the other name, so the
        // first image must have no mask and the second must have one.
        if (SRC == "clear.gif") Color = 0xFF;
    });
    V.LoadLines({"<P><IMG SRC=\"a\\b.gif\"><IMG SRC=\"clear.gif\"><IMG SRC=\"A\\B.GIF\">"});
    // The cache knows the third by the first's name.
    EXPECT_EQ(Asked, (std::vector<std::string>{"a\\b.gif", "clear.gif"}));
    std::vector<const layout::TImageObj*> Images;
    for (const auto& S : V.SectionList().Sections)
        if (auto* P = dynamic_cast<const layout::TSection*>(S.get()))
            for (int I = 0; I < P->Images.Count(); ++I) Images.push_back(&P->Images[I]);
    ASSERT_EQ(Images.size(), 3u);
    EXPECT_EQ(Images[0]->Bitmap->width(), 5);
    EXPECT_FALSE(Images[0]->Mask);
    EXPECT_EQ(Images[1]->Transparent, 2);
    EXPECT_TRUE(Images[1]->Mask);

    // Without a handler the names are looked up as files again; the list staying at two entries
    // shows that the old handler was not called.
    V.SetOnBitmapRequest(nullptr); // files again: none of these exists
    V.LoadLines({"<P><IMG SRC=\"other.gif\">"});
    EXPECT_EQ(Asked.size(), 2u);
}

TEST_F(ViewerTest, ASmallerHistoryMaxCountClearsTheHistory) {
    int Changes = 0;
    V.OnHistoryChange = [&](THTMLViewer*) { ++Changes; };
    V.LoadFile(Path("long.htm"));
    V.LoadFile(Path("other.htm"));
    V.LoadFile(Path("short.htm"));
    EXPECT_EQ(V.History().size(), 3u);
    const int Before = Changes;
    // Three entries do not fit into two, and the list is emptied rather than trimmed. The owner
    // hears of it once.
    V.SetHistoryMaxCount(2);
    EXPECT_TRUE(V.History().empty());
    EXPECT_EQ(Changes, Before + 1);
    V.LoadFile(Path("long.htm"));
    V.LoadFile(Path("other.htm"));
    V.LoadFile(Path("short.htm"));
    // Loading past the limit does trim: of three pages the two newest stay, the latest at the
    // front.
    EXPECT_EQ(V.History().size(), 2u);
    EXPECT_EQ(V.History()[0].FileName, Path("short.htm"));
}

TEST_F(ViewerTest, DraggingBelowThePanelScrollsEightUnitsPerTick) {
    V.LoadFile(Path("long.htm"));
    // A drag below the panel probes the control's bottom row. The window is
    // made as tall as puts that row into the gap between two paragraphs,
    // where no character stands, as the layout places them on any machine.
    const layout::TSectionList& Doc = V.SectionList();
    const layout::TSectionBase* Gap = nullptr;
    // Takes the first space between paragraphs that starts more than 200 pixels down, so the
    // window stays tall enough to show the links.
    for (int I = 0; I < Doc.Count() && !Gap; ++I)
        if (dynamic_cast<const layout::TParagraphSpace*>(&Doc[I]) && Doc[I].LaidTop > 200)
            Gap = &Doc[I];
    ASSERT_TRUE(Gap);
    // The width stays as it was, so the lines do not break anew and the gap keeps its place. A gap
    // at 210 that is 12 high gives a window 216 high, whose bottom row falls in the middle of it.
    V.resize(V.width(), static_cast<int>(Gap->LaidTop + Gap->BlockHeight / 2));
    ASSERT_EQ(V.ScrollTop(), 0);
    const QPoint Start = FindLink("other.htm");
    V.PanelMouseDown(Qt::LeftButton, {}, Start.x(), Start.y());
    const int Below = V.PaintPanel()->height() + 20;
    QElapsedTimer Clock;
    Clock.start();
    V.PanelMouseMove(Qt::LeftButton, {}, 20, Below);
    // Selected up to the gap, before the first step of scrolling.
    EXPECT_EQ(V.SelTo(), Gap->FirstCursor);
    QTest::qWait(250);
    const int Units = V.VertBar()->value();
    // The clock is read after the bar, so the measured time covers every step counted in Units,
    // even when the wait overruns on a busy machine.
    const qint64 Elapsed = Clock.elapsed();
    V.PanelMouseUp(Qt::LeftButton, {}, 20, Below);
    EXPECT_EQ(Units % 8, 0);
    EXPECT_GE(Units, 16);
    // Allows one step of 8 units for each 100 ms begun: after 260 ms that is 8 * (2 + 1) = 24 at
    // most. The lower bound asks for two steps in the 250 ms waited.
    EXPECT_LE(Units, 8 * (Elapsed / 100 + 1));
    EXPECT_GT(V.SelectionLength(), 100);
    // Released: no more scrolling.
    QTest::qWait(150);
    EXPECT_EQ(V.VertBar()->value(), Units);
}

// Matches may lie inside words. Ignoring case, the first three are "The" before "other", the
// letters t, h, e within "other", and "The" before "cat", which is why the last selection begins
// with a capital.
TEST_F(ViewerTest, SearchFindsSuccessiveMatchesAndHonoursCase) {
    V.LoadFile(Path("long.htm"));
    const std::string Text = "the";
    std::vector<std::int32_t> Found;
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(V.SearchText(Text, false));
        EXPECT_EQ(V.SelectionLength(), 3);
        // The caret stands at the end of the match, and the next search goes on behind it.
        EXPECT_EQ(V.CaretIndex(), V.SelTo());
        Found.push_back(V.SelFrom());
    }
    EXPECT_LT(Found[0], Found[1]);
    EXPECT_LT(Found[1], Found[2]);
    EXPECT_EQ(V.SelectedText().substr(0, 3), "The");

    // Leaving and coming back gives a freshly loaded document for the search that respects case.
    V.LoadFile(Path("short.htm"));
    V.LoadFile(Path("long.htm"));
    ASSERT_TRUE(V.SearchText("the", true));
    EXPECT_EQ(V.SelectedText().substr(0, 3), "the");
    EXPECT_FALSE(V.SearchText("no such words", false));
    // An empty text counts as not found, so a caller need not test for it first.
    EXPECT_FALSE(V.SearchText("", false));
}

TEST_F(ViewerTest, SearchScrollsAMatchBelowTheWindowToTheMiddle) {
    V.LoadFile(Path("long.htm"));
    ASSERT_TRUE(V.SearchText("cat", false));
    EXPECT_EQ(V.VertBar()->value(), 0); // visible: stays

    ASSERT_TRUE(V.SearchText("zebra", false));
    const std::int32_t Top = V.ScrollTop();
    EXPECT_GT(Top, 0);
    int X = 0;
    std::int32_t Y = 0;
    // The viewer hands out its document as const, while the lookup is called here on a non-const
    // one.
    auto& Doc = const_cast<layout::TSectionList&>(V.SectionList());
    ASSERT_TRUE(Doc.PositionToPoint(V.PaintPanel()->Canvas(), V.SelFrom(), X, Y));
    // Y counts from the top of the document, so the scroll position is taken off. Scrolling goes
    // in units of 16 pixels, hence the tolerance: in a panel 298 high the match may stand between
    // rows 133 and 165.
    EXPECT_NEAR(Y - Top, V.PaintPanel()->height() / 2, 16);
}

TEST_F(ViewerTest, CopyLeavesOutImagesAndIsCut) {
    V.LoadLines({"<P>abc <IMG SRC=\"none.gif\" WIDTH=10 HEIGHT=10> def"});
    V.SelectAllText();
    const std::string Text = V.SelectedText();
    EXPECT_EQ(Text.find('\x04'), std::string::npos);
    EXPECT_NE(Text.find("abc"), std::string::npos);
    EXPECT_NE(Text.find("def"), std::string::npos);
    V.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(Text));

    std::vector<std::string> Lines;
    // Each line has 23 characters, 46,000 in all without line ends, well above the 32,499 at which
    // the selected text is cut.
    for (int I = 0; I < 2000; ++I) Lines.push_back("<P>twenty-five characters.");
    V.LoadLines(Lines);
    V.SelectAllText();
    EXPECT_EQ(V.SelectedText().size(), 32499u);
}

TEST_F(ViewerTest, NoSelectClearsAndPreventsSelection) {
    V.LoadFile(Path("long.htm"));
    V.SelectAllText();
    EXPECT_GT(V.SelectionLength(), 0);
    V.SetNoSelect(true);
    // Both ends at -1 mean no selection. Setting the property clears one that already exists, and
    // the steps below show that neither a call nor a drag can make a new one.
    EXPECT_EQ(V.SelFrom(), -1);
    EXPECT_EQ(V.SelTo(), -1);
    V.SelectAllText();
    EXPECT_EQ(V.SelectionLength(), 0);
    const QPoint Start = FindLink("other.htm");
    V.PanelMouseDown(Qt::LeftButton, {}, Start.x(), Start.y());
    V.PanelMouseMove(Qt::LeftButton, {}, 200, 80);
    V.PanelMouseUp(Qt::LeftButton, {}, 200, 80);
    EXPECT_EQ(V.SelectionLength(), 0);
}

// The results hold the text field alone, as the submit button has no name to send.
TEST_F(ViewerTest, FormSubmissionArrivesAfterTheControlReturns) {
    V.LoadLines({"<FORM ACTION=\"mailto:me\" METHOD=\"POST\">",
                 "<INPUT NAME=\"a\" VALUE=\"1\"><INPUT TYPE=SUBMIT VALUE=\"Send\"></FORM>"});
    std::vector<std::string> Got;
    V.SetOnFormSubmit([&](THTMLViewer*, const std::string& Action, const std::string& Method,
                          std::vector<std::string> Results) {
        Got = {Action, Method};
        Got.insert(Got.end(), Results.begin(), Results.end());
        // Loading a page from inside the handler is allowed because the submission is not
        // delivered during the click.
        V.LoadLines({"<P>replaced"}); // the clicked button is gone now
    });
    QTest::qWait(20);
    auto Buttons = V.PaintPanel()->findChildren<QPushButton*>();
    ASSERT_EQ(Buttons.size(), 1);
    Buttons.front()->click();
    // Still empty when the click returns; the wait below lets the posted submission arrive.
    EXPECT_TRUE(Got.empty());
    QTest::qWait(20);
    EXPECT_EQ(Got, (std::vector<std::string>{"mailto:me", "POST", "a=1"}));
}

// The comment left open makes the parser throw, but the title and the paragraph before it must
// already be in place and laid out.
TEST_F(ViewerTest, ParseErrorOfLinesComesAfterTheDocumentIsShown) {
    EXPECT_THROW(V.LoadLines({"<TITLE>Part</TITLE><P>Hello there", "<!-- open"}),
                 html::EParseError);
    EXPECT_EQ(V.PageTitle(), "Part");
    EXPECT_GT(V.SectionList().Count(), 0);
    EXPECT_GT(V.MaxVert(), 0);
    V.LoadLines({"<P>next"}); // not left busy
    // The new page has no title, and the one from the failed load must not linger.
    EXPECT_EQ(V.PageTitle(), "");
}

TEST_F(ViewerTest, AnchorsOfADroppedTableAreForgotten) {
    // One row of 31 cells is enough to have the whole table dropped, the first row with its anchor
    // included.
    std::string Row = "<TR>";
    for (int I = 0; I < 31; ++I) Row += "<TD>c";
    V.LoadLines({"<P><A NAME=\"before\">before</A>",
                 "<TABLE><TR><TD><A NAME=\"inside\">x</A>" + Row + "</TABLE>",
                 "<P><A NAME=\"after\">after</A>"});
    EXPECT_EQ(V.Errors, std::vector<std::string>{"Table has too many Columns"});
    // The anchor was read before the table proved too wide, so its name has to be taken back,
    // while the one after the table must still work.
    EXPECT_FALSE(V.JumpToAnchor("inside"));
    EXPECT_TRUE(V.JumpToAnchor("after"));
    V.resize(300, 300); // a relayout does not show the box again
    EXPECT_EQ(V.Errors.size(), 1u);
}

TEST_F(ViewerTest, BackgroundColourAndTiledPicture) {
    V.LoadLines({"<BODY BGCOLOR=\"#FF0000\"><P>x"});
    QImage Shot = V.PaintPanel()->grab().toImage();
    // Two pixels in from the lower right corner, away from the page's single letter.
    EXPECT_EQ(Shot.pixelColor(Shot.width() - 2, Shot.height() - 2), QColor(255, 0, 0));

    // Rows red, green, blue: the tiles are anchored to the document.
    QImage Tile(1, 3, QImage::Format_RGB32);
    Tile.setPixelColor(0, 0, Qt::red);
    Tile.setPixelColor(0, 1, Qt::green);
    Tile.setPixelColor(0, 2, Qt::blue);
    ASSERT_TRUE(Tile.save(QString::fromStdString(Path("tile.png"))));
    // The name differs in case from the file on disk, so this also needs the lookup that ignores
    // case.
    std::string Page = "<BODY BACKGROUND=\"TILE.PNG\">";
    for (int I = 0; I < 100; ++I) Page += "<P>line";
    Write("tiled.htm", Page);
    V.LoadFile(Path("tiled.htm"));
    // A column near the right edge, beyond the short words, so the pixels read belong to the
    // tiles.
    const int X = V.PaintPanel()->width() - 2;
    Shot = V.PaintPanel()->grab().toImage();
    EXPECT_EQ(Shot.pixelColor(X, 0), QColor(Qt::red));
    // Row 4 of an unscrolled page falls on row 1 of a tile three rows high, since 4 mod 3 is 1.
    EXPECT_EQ(Shot.pixelColor(X, 4), QColor(Qt::green));
    V.VertBar()->setValue(1); // 16 pixels: 16 mod 3 = 1
    Shot = V.PaintPanel()->grab().toImage();
    EXPECT_EQ(Shot.pixelColor(X, 0), QColor(Qt::green));
}

// What the screen shows of the panel (its backing store), as opposed to a
// fresh rendering of it.
QImage OnScreen(QWidget& Panel) {
    // The window handle exists because the set-up shows the viewer; a widget never shown may have
    // none.
    QWindow* Window = Panel.window()->windowHandle();
    // The grab takes coordinates within the top-level window, so the panel's offset inside it is
    // worked out first. Converting to one format at the end lets two grabs be compared directly.
    const QPoint At = Panel.mapTo(Panel.window(), QPoint(0, 0));
    return Window->screen()
        ->grabWindow(Panel.window()->winId(), At.x(), At.y(), Panel.width(), Panel.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(ViewerTest, ScrollingPaintsWhatAFullPaintShows) {
    std::string Page = "<TABLE BORDER=1>";
    for (int I = 0; I < 200; ++I)
        Page += "<TR><TD>row " + std::to_string(I) + "<TD BGCOLOR=\"#80C0FF\">cell</TR>";
    Write("table.htm", Page + "</TABLE>");
    for (const char* Name : {"table.htm", "long.htm"}) {
        V.LoadFile(Path(Name));
        QTest::qWait(20);
        // Kept to show that scrolling did change the screen; otherwise two equal pictures later
        // could mean that nothing moved.
        const QImage Top = OnScreen(*V.PaintPanel());
        // Small and large steps in both directions, so strips are uncovered at the bottom and at
        // the top. They add up to 20 units, or 320 pixels below the start.
        for (int Step : {1, 1, 3, 1, 10, -2, -1, 7}) {
            V.VertBar()->setValue(V.VertBar()->value() + Step);
            QTest::qWait(5);
        }
        V.HorzBar()->setValue(0);
        const QImage Scrolled = OnScreen(*V.PaintPanel());
        EXPECT_NE(Scrolled, Top) << Name;
        // Paints the whole panel at once, which gives the picture that the scrolled one has to
        // equal.
        V.PaintPanel()->repaint();
        EXPECT_EQ(Scrolled, OnScreen(*V.PaintPanel())) << Name;
    }
}

TEST_F(ViewerTest, AnIdOnAnyElementIsAnAnchor) {
    // Cross-references and tables of contents of real pages name IDs.
    std::vector<std::string> Page;
    // The filler pushes the heading more than 1000 pixels down, so a jump that did nothing cannot
    // pass.
    for (int I = 0; I < 100; ++I) Page.push_back("<P>filler " + std::to_string(I));
    Page.push_back("<H2 ID=\"far-away\">Far away</H2><P>after");
    V.LoadLines(Page);
    ASSERT_EQ(V.ScrollTop(), 0);
    EXPECT_TRUE(V.JumpToAnchor("#far-away"));
    EXPECT_GT(V.ScrollTop(), 1000);
    // The name is found without its leading sign and in another case, as with named anchors.
    EXPECT_TRUE(V.JumpToAnchor("FAR-AWAY"));
}

// Lets the panel paint what is pending: a scroll's strip, an update.
void Settle() {
    // One round may post new events, such as an update that leads to a paint, so a few rounds are
    // run.
    for (int I = 0; I < 3; ++I) QCoreApplication::processEvents();
}

// Text whose ink reaches beyond its line boxes: descenders, underlined
// links, superscripts and subscripts, italics and accents.
std::string InkPage() {
    std::string Page = "<TITLE>Ink</TITLE>";
    // The hex escapes in this text are followed by letters that are no hex digits. A letter from a
    // to f there would be read as part of the escape, so take care when changing the words.
    for (int I = 0; I < 60; ++I)
        Page += "<P>Jumpy quags <A HREF=\"x.htm\">glyphs</A> x<SUP>2</SUP> H<SUB>2</SUB>O "
                "<I>fjord</I> \xC3\x85ngstr\xC3\xB6m <FONT SIZE=7>gy</FONT> " +
                std::to_string(I) + "\n";
    return Page;
}

TEST_F(ViewerTest, EveryScrolledPositionPaintsAsAFullRepaint) {
    std::string Table = "<TABLE BORDER=1 CELLPADDING=0>";
    for (int I = 0; I < 120; ++I)
        Table += "<TR><TD>gyp " + std::to_string(I) + "<TD BGCOLOR=\"#80C0FF\">jq<SUP>y</SUP></TR>";
    Write("table.htm", Table + "</TABLE>");
    // Coloured cells whose text stays inside them: the rows the window's
    // first row shows are the cells' own.
    std::string Boxes = "<TABLE CELLPADDING=6 CELLSPACING=0>";
    // Colours alternate and the font size runs from 1 to 7 over and over, so row heights differ
    // and their edges meet the steps of 16 pixels at varying offsets.
    for (int I = 0; I < 120; ++I)
        Boxes += std::string("<TR><TD BGCOLOR=\"#") + (I % 2 ? "F0C040" : "4080F0") +
                 "\"><FONT SIZE=" + std::to_string(I % 7 + 1) + ">ON</FONT></TR>";
    Write("boxes.htm", Boxes + "</TABLE>");
    Write("ink.htm", InkPage());
    struct Case {
        const char* Page;
        int Step; // units of the bar; from the bottom when negative
    } Cases[] = {{"long.htm", 1},   {"long.htm", 3},  {"long.htm", -1},  {"table.htm", 1},
                 {"table.htm", -2}, {"boxes.htm", 1}, {"boxes.htm", -1}, {"ink.htm", 1},
                 {"ink.htm", -1},   {"ink.htm", 5}};
    QScrollBar& Bar = *V.VertBar();
    for (const Case& C : Cases) {
        V.LoadFile(Path(C.Page));
        const int Last = Bar.maximum();
        // Makes sure that there are enough positions to walk through; on a short page the loop
        // could pass without testing much.
        ASSERT_GT(Last, 20) << C.Page;
        // A positive step walks down from the top, a negative one up from the bottom, so the
        // uncovered strip lies at the lower or the upper edge.
        Bar.setValue(C.Step > 0 ? 0 : Last);
        V.PaintPanel()->repaint();
        Settle();
        int Differing = 0, First = -1;
        // Stops when the next position would leave the bar's range. A step of 3 with a maximum of
        // 20 visits 3, 6 and so on up to 18.
        for (int At = Bar.value() + C.Step; At >= 0 && At <= Last; At += C.Step) {
            Bar.setValue(At);
            Settle();
            const QImage Scrolled = OnScreen(*V.PaintPanel());
            // The full repaint is both the picture to compare with and the clean start for the
            // next step, so a wrong strip is counted where it arises and not carried on.
            V.PaintPanel()->repaint();
            // The counter is raised only when the pictures differ, and its old value is 0 just
            // once, so First keeps the earliest differing position and stays -1 when there is
            // none.
            if (Scrolled != OnScreen(*V.PaintPanel()) && Differing++ == 0) First = At;
        }
        EXPECT_EQ(Differing, 0) << C.Page << " by " << C.Step << ", first at unit " << First;
    }
}

} // namespace
