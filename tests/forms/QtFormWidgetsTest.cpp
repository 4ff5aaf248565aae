/*
 * Checks the Qt form controls behind FormSurface from both sides: a test sets something through
 * the portable interface and reads the Qt widget, or sends Qt events to the widget and reads the
 * portable control. The two are tied together by looking up the panel's child widgets, which come
 * in the order of their creation. The last test puts the same controls under a laid-out document,
 * from attributes to a submitted form.
 */
#include "platform/QtFormWidgets.h"

#include "layout/FormControls.h"
#include "layout/SectionList.h"
#include "platform/TestCanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The window of a control that goes is hidden at once and deleted in the
// next turn of events, with the others of its page.
bool windowsGone(const QWidget& panel) {
    // isHidden tells a widget's own flag, so the parts inside a hidden control, such as a
    // viewport, would still count as shown. Hence direct children only.
    for (const QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) return false;
    // No event loop runs during a test, so posted events are delivered by hand. The search after
    // it goes to any depth and is empty once the controls and their inner widgets are gone.
    QCoreApplication::sendPostedEvents();
    return panel.findChildren<QWidget*>().isEmpty();
}

class QtFormWidgets : public ::testing::Test {
protected:
    // Declared before the surface, which takes its address: members are destroyed in reverse
    // order, so the panel outlives the surface. The controls are locals of the test bodies and go
    // before both.
    QWidget panel;
    QtFormSurface surface{&panel};
};

// Uses Qt's own click, which toggles the button and emits its signals without needing a visible
// window. A disabled button would ignore it.
void click(QAbstractButton* b) {
    b->click();
}

} // namespace

TEST_F(QtFormWidgets, CreatedHiddenOutOfSight) {
    auto edit = surface.createLineEdit();
    auto radio = surface.createRadioButton();
    auto list = surface.createListBox(false);
    for (FormWidget* w : std::initializer_list<FormWidget*>{edit.get(), radio.get(), list.get()}) {
        // This far above the panel's top edge a control stays out of sight even if it is shown
        // before it has been placed.
        EXPECT_EQ(w->position().y, -400);
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(edit->size(), (Size{120, 20}));
    EXPECT_EQ(radio->size(), (Size{13, 14}));
    edit->move({5, 7});
    edit->setVisible(true);
    EXPECT_EQ(edit->position(), (Point{5, 7}));
    EXPECT_TRUE(edit->isVisible());
}

TEST_F(QtFormWidgets, Utf8TextRoundTrips) {
    // Covers the empty text and UTF-8 sequences of one to four bytes. The last character needs a
    // surrogate pair in Qt's UTF-16 strings, so a conversion by single units would break it.
    const std::vector<std::string> texts = {"", "plain", "café", "€ “quoted” ™",
                                            "Ελληνικά кириллица عربي 日本語 😀"};
    auto edit = surface.createLineEdit();
    auto button = surface.createPushButton();
    auto area = surface.createTextArea();
    for (const auto& t : texts) {
        edit->setText(t);
        EXPECT_EQ(edit->text(), t);
        button->setCaption(t);
        EXPECT_EQ(button->caption(), t);
    }
    // The same five texts now serve as lines. None holds a line break, so five must come back, the
    // empty first one included.
    area->setLines(texts);
    std::vector<std::string> expected = texts;
    EXPECT_EQ(area->lines(), expected);
}

TEST_F(QtFormWidgets, EnterAndMaxLength) {
    auto edit = surface.createLineEdit();
    int entered = 0;
    edit->onEnter = [&] { ++entered; };
    edit->setMaxLength(3);
    edit->setText("abcdef"); // the limit is for typing: a given text stays whole
    EXPECT_EQ(edit->text(), "abcdef");
    auto* q = panel.findChild<QLineEdit*>();
    ASSERT_NE(q, nullptr);
    // The event goes straight to the widget, so the test needs neither focus nor a shown window.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(q, &enter);
    EXPECT_EQ(entered, 1);
    // Password mode changes what is drawn, not what is held: text() must still return the real
    // characters.
    edit->setPassword(true);
    EXPECT_EQ(q->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), "abcdef");
}

TEST_F(QtFormWidgets, MaxLengthLimitsTyping) {
    auto edit = surface.createLineEdit();
    auto* q = panel.findChild<QLineEdit*>();
    ASSERT_NE(q, nullptr);
    auto type = [&](const std::string& keys) {
        for (char k : keys) {
            const bool back = k == '<';
            // A line edit inserts the text of the event, so one key code can stand for any
            // printable character. Backspace is known by its key code and carries no text.
            QKeyEvent e(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                        back ? QString() : QString(QChar(k)));
            QApplication::sendEvent(q, &e);
        }
    };
    struct Case {
        const char* start;
        int limit;
        const char* keys; // "<" is a backspace
        const char* result;
    };
    // A limit of 0 means no limit. A text already over its limit can only shrink: "abcdef" with
    // limit 3 loses its f to the backspace, but at five characters the z is still refused. Four
    // backspaces leave "ab", the first z makes "abz" and the second is refused.
    const std::vector<Case> cases = {
        {"ab", 3, "xy", "abx"},       {"ab", 0, "xy", "abxy"},        {"abcdef", 3, "z", "abcdef"},
        {"abcdef", 3, "<z", "abcde"}, {"abcdef", 3, "<<<<zz", "abz"},
    };
    for (const auto& c : cases) {
        edit->setMaxLength(c.limit);
        edit->setText(c.start);
        type(c.keys);
        EXPECT_EQ(edit->text(), c.result) << c.start << " " << c.keys;
    }
}

TEST_F(QtFormWidgets, RadioStaysCheckedCheckBoxToggles) {
    auto radio = surface.createRadioButton();
    auto other = surface.createRadioButton();
    auto box = surface.createCheckBox();
    int clicks = 0;
    radio->onClick = [&] { ++clicks; };
    auto buttons = panel.findChildren<QAbstractButton*>();
    // In order of creation: radio, other, box. The indexes below rest on this.
    ASSERT_EQ(buttons.size(), 3);
    click(buttons[0]);
    // A second click on a checked radio button leaves it checked but is still reported, so clicks
    // reaches 2.
    click(buttons[0]);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(clicks, 2);
    click(buttons[1]); // no implicit group: the first stays checked
    EXPECT_TRUE(other->isChecked());
    EXPECT_TRUE(radio->isChecked());
    // Qt refuses to uncheck the checked button of an exclusive group, so this too works only while
    // the radio buttons are kept out of one.
    radio->setChecked(false);
    EXPECT_FALSE(radio->isChecked());
    click(buttons[2]);
    EXPECT_TRUE(box->isChecked());
    click(buttons[2]);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(QtFormWidgets, MarksShowWholeInTheirWindows) {
    // Each side of the window, within two pixels of its edge, carries the
    // mark's outline: the style must not draw a mark larger than the
    // 13-pixel window and lose a side of it.
    auto box = surface.createCheckBox();
    auto radio = surface.createRadioButton();
    panel.show();
    auto buttons = panel.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const char* kind = k == 0 ? "check box" : "radio button";
        const QImage im = buttons[k]->grab().toImage();
        // The radio button is 13 wide and 14 high, so the shorter side is measured.
        const int side = std::min(im.width(), im.height());
        ASSERT_EQ(side, 13) << kind;
        // The gray level at the centre of the unchecked mark is the reference that the outline
        // must be darker than.
        const int inside = qGray(im.pixel(side / 2, side / 2));
        // Along the middle of a side (corners of a square would show anyway).
        auto sideShows = [&](auto pixelAt) {
            // With a side of 13, i runs from 4 to 8 at depths 0 and 1, which makes ten pixels. One
            // that is more than 40 gray levels darker than the centre is enough.
            for (int depth = 0; depth < 2; ++depth)
                for (int i = 4; i < side - 4; ++i)
                    if (qGray(pixelAt(depth, i)) < inside - 40) return true;
            return false;
        };
        const int last = side - 1;
        // Each lambda turns a depth counted inwards from its edge, and a place along that edge,
        // into x and y. For the right and bottom sides the depth is taken from last, which is 12.
        EXPECT_TRUE(sideShows([&](int d, int i) { return im.pixel(d, i); })) << kind << " left";
        EXPECT_TRUE(sideShows([&](int d, int i) { return im.pixel(i, d); })) << kind << " top";
        EXPECT_TRUE(sideShows([&](int d, int i) { return im.pixel(last - d, i); }))
            << kind << " right";
        EXPECT_TRUE(sideShows([&](int d, int i) { return im.pixel(i, last - d); }))
            << kind << " bottom";
    }
    // Clicks anywhere in the window still toggle.
    QAbstractButton* q = buttons[0];
    // The last pixel of a 13-pixel window, where a hit area narrower than the widget would miss
    // the click.
    const QPointF corner(12, 12);
    // A button toggles on the release that follows a press inside it, so both events are needed.
    // The release reports no button as still held.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, corner, q->mapToGlobal(corner), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(q, &e);
    }
    EXPECT_TRUE(box->isChecked());
}

TEST_F(QtFormWidgets, ListSelections) {
    auto multi = surface.createListBox(true);
    auto single = surface.createListBox(false);
    auto combo = surface.createComboBox();
    for (ItemList* l : {multi.get(), single.get(), combo.get()})
        for (const char* t : {"one", "two", "three", "four"}) l->addItem(t);
    multi->setSelected(1, true);
    multi->setSelected(3, true);
    // In a multiple list the current row is separate from the selection: moving it to 0 neither
    // selects row 0 nor drops rows 1 and 3. In the single list a new current row replaces the old
    // one, and a combo box counts its current item as selected.
    multi->setCurrentIndex(0);
    single->setCurrentIndex(2);
    single->setCurrentIndex(1);
    combo->setCurrentIndex(3);
    auto selected = [](const ItemList& l) {
        std::vector<int> out;
        for (int i = 0; i < l.count(); ++i)
            if (l.isSelected(i)) out.push_back(i);
        return out;
    };
    EXPECT_EQ(selected(*multi), (std::vector<int>{1, 3}));
    EXPECT_EQ(selected(*single), (std::vector<int>{1}));
    EXPECT_EQ(selected(*combo), (std::vector<int>{3}));
    EXPECT_EQ(combo->item(2), "three");
    multi->clear();
    EXPECT_EQ(multi->count(), 0);
}

TEST_F(QtFormWidgets, ClientSizeAddsFrameAndFontsApply) {
    auto list = surface.createListBox(false);
    auto* q = panel.findChild<QListWidget*>();
    ASSERT_NE(q, nullptr);
    list->setClientSize({100, 50});
    // The frame lies on both sides of the client area: a frame width of 2 would give 104 by 54.
    EXPECT_EQ(list->size(), (Size{100 + 2 * q->frameWidth(), 50 + 2 * q->frameWidth()}));
    Font fixed;
    fixed.name = "Monospace";
    fixed.pointSize = 10;
    list->setFont(fixed);
    EXPECT_EQ(list->font(), fixed);
    EXPECT_EQ(q->font().pointSize(), 10);
}

TEST_F(QtFormWidgets, ListBoxShowsAsManyRowsAsItsHeightHolds) {
    // A list box is sized as rows x text height: each of those rows must
    // show whole, however the style pads its items.
    for (int rows : {1, 3, 8}) {
        auto list = surface.createListBox(false);
        // The widget of the previous turn may still be waiting for its deletion, so the newest
        // child is taken, not the first.
        auto* q = panel.findChildren<QListWidget*>().back();
        list->setFont(Font{"Monospace", 10});
        // Two rows more than fit, so the list really has to cut off at its height.
        for (int i = 0; i < rows + 2; ++i) list->addItem("item " + std::to_string(i));
        const int line = QFontMetrics(q->font()).height();
        list->setClientSize({100, rows * line});
        panel.show();
        QApplication::processEvents();
        const QRect last = q->visualItemRect(q->item(rows - 1));
        // QRect::bottom() is the last row of pixels inside the rectangle. With three rows of 16
        // pixels the third covers 32 to 47 in a viewport 48 high, so 47 is the largest value
        // allowed.
        EXPECT_LE(last.bottom(), q->viewport()->height() - 1) << rows;
        EXPECT_EQ(last.height(), line) << rows;
    }
}

TEST_F(QtFormWidgets, EmptyTextAreaHasNoLinesAndWidgetsLeaveThePanel) {
    auto area = surface.createTextArea();
    EXPECT_TRUE(area->lines().empty());
    // A trailing empty line counts as a line, while an area with no text at all has none.
    area->setLines({"a", ""});
    EXPECT_EQ(area->lines(), (std::vector<std::string>{"a", ""}));
    auto* q = panel.findChild<QPlainTextEdit*>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->textCursor().position(), 0);
    EXPECT_EQ(q->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    area.reset();
    auto radio = surface.createRadioButton();
    radio.reset();
    EXPECT_TRUE(windowsGone(panel));
}

TEST_F(QtFormWidgets, LiveControlsSubmitFromTheirWindows) {
    testsupport::RecordingHost host;
    layout::TSectionList doc(&host, static_cast<platform::FormSurface*>(&surface));
    // Passed by reference to the calls below, which have to set it: the test measures through it
    // afterwards.
    layout::ThtmlForm* form = nullptr;
    // The three controls share the name n and the value v, so the results further down differ only
    // where the live state of a control shows.
    auto attr = [](html::THtmlSymbol s, const char* t) {
        html::TAttributeList a;
        a.Add(html::TAttribute(html::syType, 0, t));
        a.Add(html::TAttribute(html::syName, 0, "n"));
        a.Add(html::TAttribute(s, 0, "v"));
        return a;
    };
    auto& edit =
        layout::CreateFormControl(html::syInput, doc, form, 0, attr(html::syValue, "text"));
    layout::CreateFormControl(html::syInput, doc, form, 1, attr(html::syValue, "radio"));
    layout::CreateFormControl(html::syInput, doc, form, 2, attr(html::syValue, "submit"));
    EXPECT_TRUE(edit.HasWindow());
    platform::TestCanvas canvas;
    form->MeasureControls(canvas);
    EXPECT_EQ(edit.WinWidth(), 205);
    edit.ShowAt(10, 20);
    auto* line = panel.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pos(), QPoint(10, 20));
    EXPECT_FALSE(line->isHidden());
    // Changes the Qt widget behind the layout's back. The submission must then read "typed" from
    // the window and not the initial value v.
    line->setText("typed");
    auto buttons = panel.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    click(buttons[0]); // the radio button
    click(buttons[1]); // submit
    ASSERT_EQ(host.Submissions.size(), 1u);
    // The results follow the order of the controls: the typed text, the radio button, which counts
    // because it was clicked, and the submit button that sent the form.
    EXPECT_EQ(host.Submissions[0].Results, (std::vector<std::string>{"n=typed", "n=v", "n=v"}));
    // Clearing the document must take the control windows along, though the panel and the surface
    // live on.
    doc.Clear();
    EXPECT_TRUE(windowsGone(panel));
}
