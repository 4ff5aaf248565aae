#include "viewer/HtmlViewer.h"
#include "viewer/PageAccessible.h"
#include "viewer/PaintPanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using viewer::THTMLViewer;
using Kind = layout::TPageItem::TKind;

// The viewer with its error box replaced by a list.
class TestViewer : public THTMLViewer {
public:
    std::vector<std::string> Errors;

protected:
    void ShowError(const std::string& Message) override { Errors.push_back(Message); }
};

// Links in text, in a picture's map and in a table, and a form between them,
// with a link far enough down that reaching it scrolls; one line each, as
// lines of a page are read up to 255 characters.
std::vector<std::string> KeysPage() {
    std::vector<std::string> Page = {
        "<TITLE>Keys</TITLE><H1>Keys</H1>",
        "<P><A HREF=\"one.htm\">First link</A> words <A HREF=\"two.htm\">second <B>link</B></A>",
        "<MAP NAME=\"nav\"><AREA SHAPE=RECT COORDS=\"0,0,30,20\" HREF=\"left.htm\">",
        "<AREA SHAPE=RECT COORDS=\"0,0,60,20\" NOHREF>",
        "<AREA SHAPE=RECT COORDS=\"30,0,60,20\" HREF=\"right.htm\"></MAP>",
        "<P><IMG SRC=\"none.gif\" USEMAP=\"#nav\" WIDTH=60 HEIGHT=20 ALT=\"Map\">",
        "<FORM ACTION=\"send.htm\"><P>Name: <INPUT NAME=n> <INPUT TYPE=hidden NAME=h VALUE=1>",
        "<INPUT TYPE=checkbox NAME=c> <INPUT TYPE=submit VALUE=\"Send\"></FORM>",
        "<TABLE BORDER><TR><TD>A cell</TD><TD><A HREF=\"cell.htm\">In a cell</A></TD></TR></TABLE>",
        "<UL><LI>An item</UL>",
    };
    for (int I = 0; I < 60; ++I) Page.push_back("<P>Paragraph " + std::to_string(I) + " of words.");
    Page.push_back("<P><A HREF=\"far.htm\">Far link</A>");
    return Page;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        V.resize(400, 300);
        V.show();
        V.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&V));
        V.LoadLines(KeysPage());
        V.setFocus();
        V.OnHotSpotClick = [this](THTMLViewer*, const std::string& SRC, bool& Handled) {
            Followed.push_back(SRC);
            Handled = true;
        };
    }

    // What the keyboard is on: a link's or area's target, or the kind of
    // control that has it.
    std::string Reached() {
        QWidget* W = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(W)) return "edit";
        if (qobject_cast<QCheckBox*>(W)) return "check box";
        if (qobject_cast<QPushButton*>(W)) return "button";
        if (W != &V || V.FocusedItem() < 0) return "";
        return V.PageItems()[static_cast<std::size_t>(V.FocusedItem())].Target;
    }

    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QWidget* W = QApplication::focusWidget();
        QTest::keyClick(W ? W : &V, Key, Modifiers);
    }

    // Dark pixels of the panel on the row just above the item's first box.
    int FrameInk(const layout::TPageItem& Item) {
        const QImage Shown = V.PaintPanel()->grab().toImage();
        const QRect Box = V.PanelRect(Item.Boxes.front());
        int Dark = 0;
        for (int X = Box.left(); X < Box.right(); ++X)
            if (qGray(Shown.pixel(X, Box.top() - 1)) < 128) ++Dark;
        return Dark;
    }

    void TearDown() override { EXPECT_EQ(V.Errors, std::vector<std::string>{}); }

    TestViewer V;
    std::vector<std::string> Followed;
};

TEST_F(KeyboardTest, TabWalksLinksAreasAndControlsInTheOrderOfThePage) {
    const std::vector<std::string> Order = {"one.htm",   "two.htm", "left.htm", "right.htm", "edit",
                                            "check box", "button",  "cell.htm", "far.htm"};
    std::vector<std::string> Forward;
    for (std::size_t I = 0; I < Order.size(); ++I) {
        Press(Qt::Key_Tab);
        Forward.push_back(Reached());
    }
    EXPECT_EQ(Forward, Order);
    // Past the last one the keyboard leaves the page; Shift+Tab walks back.
    EXPECT_FALSE(V.TabStep(true));
    EXPECT_EQ(V.FocusedItem(), -1);
    std::vector<std::string> Back;
    for (std::size_t I = 0; I < Order.size(); ++I) {
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        Back.push_back(Reached());
    }
    EXPECT_EQ(Back, std::vector<std::string>(Order.rbegin(), Order.rend()));
}

TEST_F(KeyboardTest, TheItemReachedIsFramedAndScrolledIntoView) {
    Press(Qt::Key_Tab);
    const layout::TPageItem First = V.PageItems()[static_cast<std::size_t>(V.FocusedItem())];
    EXPECT_GT(FrameInk(First), 0);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FrameInk(First), 0); // the frame moved on
    EXPECT_EQ(V.VertBar()->value(), 0);
    while (Reached() != "far.htm" && V.TabStep(true)) {
    }
    ASSERT_EQ(Reached(), "far.htm");
    const layout::TPageItem& Far = V.PageItems()[static_cast<std::size_t>(V.FocusedItem())];
    EXPECT_GT(V.VertBar()->value(), 0);
    EXPECT_TRUE(V.PaintPanel()->rect().contains(V.PanelRect(Far.Bounds())));
    EXPECT_GT(FrameInk(Far), 0);
}

TEST_F(KeyboardTest, EnterFollowsALinkOrAnAreaAndPressesAButton) {
    Press(Qt::Key_Return); // nothing reached yet
    EXPECT_TRUE(Followed.empty());
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Enter);
    EXPECT_EQ(Followed, (std::vector<std::string>{"two.htm", "left.htm"}));

    std::vector<std::string> Submitted;
    V.SetOnFormSubmit([&](THTMLViewer*, const std::string& Action, const std::string&,
                          std::vector<std::string>) { Submitted.push_back(Action); });
    while (Reached() != "button" && V.TabStep(true)) {
    }
    Press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Submitted, std::vector<std::string>{"send.htm"});
}

TEST_F(KeyboardTest, SpacePagesAndTheMenuKeyOpensThePopUpAtTheItem) {
    Press(Qt::Key_Space);
    const int Down = V.VertBar()->value();
    EXPECT_EQ(Down, V.VertBar()->pageStep());
    Press(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(V.VertBar()->value(), 0);

    QSignalSpy Menu(&V, &QWidget::customContextMenuRequested);
    V.setContextMenuPolicy(Qt::CustomContextMenu);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Menu);
    Press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(Menu.count(), 2);
    const layout::TPageItem& Item = V.PageItems()[static_cast<std::size_t>(V.FocusedItem())];
    const QPoint At = V.PaintPanel()->mapTo(&V, V.PanelRect(Item.Bounds()).bottomLeft());
    EXPECT_EQ(Menu[0][0].toPoint(), At);
    EXPECT_EQ(Menu[1][0].toPoint(), At);
}

// What the keyboard walks is what the page holds, with the names a reader
// hears.
TEST_F(KeyboardTest, PageItemsNameWhatTheyStandFor) {
    struct Expected {
        Kind kind;
        std::string name, target;
    };
    const std::vector<Expected> Want = {
        {Kind::Heading, "Keys", ""},
        {Kind::Link, "First link", "one.htm"},
        {Kind::Link, "second link", "two.htm"},
        {Kind::Image, "Map", ""},
        {Kind::Area, "left.htm", "left.htm"},
        {Kind::Area, "right.htm", "right.htm"},
        {Kind::Control, "Name:", ""},
        {Kind::Control, "", ""},
        {Kind::Control, "", ""},
        {Kind::Cell, "A cell", ""},
        {Kind::Cell, "In a cell", ""},
        {Kind::Link, "In a cell", "cell.htm"},
    };
    const std::vector<layout::TPageItem>& Items = V.PageItems();
    ASSERT_GE(Items.size(), Want.size());
    for (std::size_t I = 0; I < Want.size(); ++I) {
        EXPECT_EQ(Items[I].Kind, Want[I].kind) << I;
        EXPECT_EQ(Items[I].Name, Want[I].name) << I;
        EXPECT_EQ(Items[I].Target, Want[I].target) << I;
        EXPECT_FALSE(Items[I].Bounds().empty() && Items[I].Kind != Kind::Control) << I;
    }
    // The areas stand where their map puts them on the picture.
    const platform::Rect Picture = Items[3].Bounds(), Left = Items[4].Bounds(),
                         Right = Items[5].Bounds();
    EXPECT_EQ(Left.left, Picture.left);
    EXPECT_EQ(Right.left, Picture.left + 30);
    EXPECT_EQ(Left.top, Picture.top);
    EXPECT_EQ(Right.bottom, Picture.bottom);
}

// A link of only a picture is framed round the picture, not down over the
// rest of its line's box and the line below; a text link keeps its line.
TEST_F(KeyboardTest, ALinkedPictureIsFramedRoundThePicture) {
    V.LoadLines({"<P><A HREF=\"nav.map\"><IMG SRC=\"none.gif\" WIDTH=240 HEIGHT=40 BORDER=0 "
                 "ISMAP ALT=\"Chapters\"></A> <A HREF=\"text.htm\">Text</A>",
                 "<UL><LI><A HREF=\"next.htm\">Next line</A></UL>"});
    const std::vector<layout::TPageItem>& Items = V.PageItems();
    const auto Find = [&](Kind K, const std::string& Name) {
        const auto It = std::find_if(Items.begin(), Items.end(), [&](const layout::TPageItem& I) {
            return I.Kind == K && I.Name == Name;
        });
        EXPECT_NE(It, Items.end()) << Name;
        return It == Items.end() ? layout::TPageItem{} : *It;
    };
    const layout::TPageItem Picture = Find(Kind::Image, "Chapters");
    const layout::TPageItem Link = Find(Kind::Link, "Chapters");
    const layout::TPageItem Text = Find(Kind::Link, "Text");
    const layout::TPageItem Next = Find(Kind::ListItem, "Next line");
    EXPECT_EQ(Link.Boxes, Picture.Boxes);
    // Text keeps the box of its line: beside the picture, down past the
    // baseline the picture stands on; alone, the box of the line it fills.
    ASSERT_EQ(Text.Boxes.size(), 1u);
    EXPECT_GE(Text.Boxes[0].left, Picture.Bounds().right);
    EXPECT_GT(Text.Boxes[0].bottom, Picture.Bounds().bottom);
    EXPECT_EQ(Find(Kind::Link, "Next line").Boxes, Next.Boxes);

    Press(Qt::Key_Tab);
    ASSERT_EQ(Reached(), "nav.map");
    EXPECT_GT(FrameInk(Link), 0);
    // Where the frame went on before, nothing is drawn below the picture.
    const QImage Shown = V.PaintPanel()->grab().toImage();
    const QRect Box = V.PanelRect(Picture.Bounds());
    int Below = 0;
    for (int Y = Box.bottom() + 3; Y < V.PanelRect(Next.Bounds()).bottom(); ++Y)
        if (qGray(Shown.pixel(Box.left() - 1, Y)) < 128) ++Below;
    EXPECT_EQ(Below, 0);
}

class ScreenReaderTest : public KeyboardTest {
protected:
    // The events that tell a screen reader of changes reach it only where
    // a platform bridge is active, never offscreen: what it reads then is
    // what these interfaces answer, as the programs install them.
    static void SetUpTestSuite() { viewer::InstallPageAccessible(); }
    void SetUp() override {
        KeyboardTest::SetUp();
        Page = QAccessible::queryAccessibleInterface(&V);
        ASSERT_TRUE(Page);
    }

    QAccessibleInterface* Page = nullptr;
};

TEST_F(ScreenReaderTest, ThePageIsADocumentOfItsTextInOrder) {
    EXPECT_EQ(Page->role(), QAccessible::Document);
    EXPECT_EQ(Page->text(QAccessible::Name), "Keys");
    QAccessibleTextInterface* Text = Page->textInterface();
    ASSERT_TRUE(Text);
    const QString All = Text->text(0, Text->characterCount());
    const QStringList Lines = All.split('\n');
    ASSERT_GE(Lines.size(), 6);
    EXPECT_EQ(Lines[0], "Keys");
    EXPECT_EQ(Lines[1], "First link words second link");
    EXPECT_EQ(Lines[2], QString(QChar(0xFFFC))); // the picture
    EXPECT_EQ(Lines[3], QString("Name: \uFFFC \uFFFC \uFFFC"));
    EXPECT_EQ(Lines[4], "A cell");
    EXPECT_EQ(Lines[5], "In a cell");
    EXPECT_TRUE(All.endsWith("Far link"));
    EXPECT_LT(All.indexOf("Paragraph 0 "), All.indexOf("Paragraph 1 "));
}

TEST_F(ScreenReaderTest, ChildrenHaveTheRolesAndNamesOfThePage) {
    struct Expected {
        QAccessible::Role role;
        QString name, target;
    };
    const std::vector<Expected> Want = {
        {QAccessible::Heading, "Keys", ""},
        {QAccessible::Link, "First link", "one.htm"},
        {QAccessible::Link, "second link", "two.htm"},
        {QAccessible::Graphic, "Map", ""},
        {QAccessible::Link, "left.htm", "left.htm"},
        {QAccessible::Link, "right.htm", "right.htm"},
        {QAccessible::EditableText, "Name:", ""},
        {QAccessible::CheckBox, "", ""},
        {QAccessible::Button, "Send", ""},
        {QAccessible::Cell, "A cell", ""},
        {QAccessible::Cell, "In a cell", ""},
        {QAccessible::Link, "In a cell", "cell.htm"},
        {QAccessible::ListItem, "An item", ""},
    };
    ASSERT_GE(Page->childCount(), static_cast<int>(Want.size()));
    for (int I = 0; I < static_cast<int>(Want.size()); ++I) {
        QAccessibleInterface* Child = Page->child(I);
        ASSERT_TRUE(Child) << I;
        EXPECT_EQ(Child->role(), Want[I].role) << I;
        EXPECT_EQ(Child->text(QAccessible::Name), Want[I].name) << I;
        if (!Child->object()) {
            EXPECT_EQ(Child->text(QAccessible::Description), Want[I].target) << I;
            EXPECT_EQ(Child->parent(), Page) << I;
        }
        EXPECT_EQ(Page->indexOfChild(Child), I);
    }
    // A point on a link answers the link, not the cell around it.
    QAccessibleInterface* InCell = Page->child(11);
    EXPECT_EQ(Page->childAt(InCell->rect().center().x(), InCell->rect().center().y()), InCell);
}

TEST_F(ScreenReaderTest, FocusAndCaretFollowTheKeyboard) {
    Press(Qt::Key_Tab);
    QAccessibleInterface* Link = Page->child(1);
    EXPECT_EQ(Page->focusChild(), Link);
    EXPECT_TRUE(Link->state().focused);
    QAccessibleTextInterface* Text = Page->textInterface();
    const int Caret = Text->cursorPosition();
    EXPECT_EQ(Text->text(Caret, Caret + 10), "First link");
}

TEST_F(ScreenReaderTest, ANewPageSaysItsTitle) {
    V.LoadLines({"<TITLE>Second page</TITLE><P>Words."});
    EXPECT_EQ(Page->text(QAccessible::Name), "Second page");
    EXPECT_EQ(Page->childCount(), 0);
    EXPECT_EQ(Page->textInterface()->text(0, 100), "Words.");
}

} // namespace
