// The compile and security dialogs, and the compile run from a window.

#include "WebFixture.h"

#include "platform/QtGifConverter.h"
#include "shell/CompileCommand.h"
#include "shell/CompileOptionsDialog.h"
#include "shell/SecurityLevelDialog.h"
#include "tests/support/MessageBoxes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace shell;
using namespace fixture;

namespace {

// Pins the texts and size of the form, and that an untouched dialog gives exactly the default
// options.
TEST(CompileOptionsDialog, StartsWithTheDefaults) {
    TfCompileOpt d;
    EXPECT_EQ(d.windowTitle(), "Compiler Options");
    EXPECT_EQ(d.size(), QSize(460, 320));
    EXPECT_EQ(d.WebCaption->text(), "Produced by Quillpost");
    EXPECT_EQ(d.cbCopy->text(), "Copy Enabled");
    EXPECT_EQ(d.rbClean->text(), "CleanScreen Mode");
    EXPECT_EQ(d.Button2->text(), "Ok");
    EXPECT_TRUE(d.Button2->isDefault());
    EXPECT_EQ(d.Options(), compiler::CompileOptions());
}

// Font size and toolbar are not asked for in the dialog: Options takes them from the argument and
// lays the dialog's own choices over it.
TEST(CompileOptionsDialog, GivesTheChoicesOverTheWindowState) {
    TfCompileOpt d;
    d.WebCaption->setText("My web");
    d.ServerAddr->setText("smtp.example.org");
    d.cbCopy->setChecked(false);
    d.cbPrintAll->setChecked(true);
    d.rbMaximized->setChecked(true);
    d.cbPanel->setChecked(false);
    compiler::CompileOptions window;
    window.FontSize = compiler::BaseFontSize::Small;
    window.ToolbarShown = false;
    compiler::CompileOptions o = d.Options(window);
    EXPECT_EQ(o.WebCaption, "My web");
    EXPECT_EQ(o.ServerAddr, "smtp.example.org");
    EXPECT_FALSE(o.CopyEnabled);
    EXPECT_TRUE(o.PrintAllEnabled);
    EXPECT_EQ(o.Window, compiler::InitialWindow::Maximized);
    EXPECT_EQ(o.FontSize, compiler::BaseFontSize::Small);
    EXPECT_FALSE(o.ToolbarShown);
    EXPECT_FALSE(o.PanelOffered);
    // The box offers the panel while the stored flag denies it, so clearing the box sets the bit.
    EXPECT_EQ(compiler::webFlags(o) & store::WebFlags::NoPanel, store::WebFlags::NoPanel);
}

// Ok must check the date before closing, and a corrected date must then be accepted in the same
// dialog.
TEST(CompileOptionsDialog, ABadDateKeepsItOpen) {
    TfCompileOpt d;
    QString error;
    // Catches the message in place of a box, which would wait for an answer.
    d.ShowConvertError = [&](const QString& m) { error = m; };
    d.cbExpires->setChecked(true);
    d.ebExpDate->setText("31/02/2027");
    // open returns at once, unlike exec, so the test can go on to click.
    d.open();
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    EXPECT_EQ(error, "'31/02/2027' is not a valid date");
    EXPECT_TRUE(d.isVisible());
    d.ebExpDate->setText("28/02/2027");
    QTest::mouseClick(d.Button2, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.Options().Expires);
    EXPECT_EQ(d.Options().ExpiryDate, store::dateValue(2027, 2, 28));
}

TEST(SecurityLevelDialog, TextThatIsNoIntegerGivesZero) {
    TfLevel d;
    EXPECT_EQ(d.windowTitle(), "Security Level");
    EXPECT_EQ(d.size(), QSize(289, 112));
    EXPECT_EQ(d.Level->text(), "0");
    // Only text that is no number turns into 0; a negative level is kept as typed.
    for (auto [text, level] : {std::pair{"abc", 0}, {"-1", -1}, {"42", 42}}) {
        d.Level->setText(text);
        EXPECT_EQ(d.ChosenLevel(), level) << text;
    }
}

// Runs compiles from a bare main window, recording status lines and message boxes. The compile
// gets two threads.
class CompileInWindow : public WebTest {
protected:
    void TearDown() override {
        // A box nobody expected fails the test, so a test that provokes one has to clear the list
        // itself.
        EXPECT_EQ(boxes_.shown, std::vector<std::string>{});
        WebTest::TearDown();
    }
    compiler::CompileRequest request() {
        compiler::CompileRequest r;
        r.StartFile = web() / "index.htm";
        r.Program = program();
        r.Target = path("out");
        r.Jobs = 2;
        r.Gifs = &gifs_;
        return r;
    }
    platform::QtGifConverter gifs_;
    QMainWindow window_;
    std::vector<QString> status_;
    testsupport::MessageBoxes boxes_;
};

TEST_F(CompileInWindow, NamesEachFileAndEndsWithTheCompleteLine) {
    writeSampleWeb();
    CompileContext c{
        &window_, window_.statusBar(), [&](const QString& s) { status_.push_back(s); }, {}, {}, {}};
    EXPECT_TRUE(CompileWithStatus(request(), c));
    ASSERT_FALSE(status_.empty());
    // The start page is named first. The two leading spaces are part of the status text.
    EXPECT_EQ(status_.front(), "  " + QString::fromStdString((web() / "index.htm").string()));
    EXPECT_EQ(status_.back(),
              "  Compile complete to " + QString::fromStdString(path("out").string()));
    EXPECT_EQ(load(path("out")).directory.size(), 6u);
    // The Cancel button lives only as long as the compile and must be gone when the call returns.
    EXPECT_EQ(window_.statusBar()->findChild<QPushButton*>("CompileCancel"), nullptr);
}

TEST_F(CompileInWindow, AFailureIsShownAndLeavesTheWindowAsItWas) {
    writeSampleWeb();
    CompileContext c{
        &window_, window_.statusBar(), [&](const QString& s) { status_.push_back(s); }, {}, {}, {}};
    compiler::CompileRequest r = request();
    // No such file exists, so the compile fails before it names a file; that is why no status line
    // is expected below.
    r.Program = path("none");
    EXPECT_FALSE(CompileWithStatus(r, c));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_NE(boxes_.shown[0].find(path("none").string()), std::string::npos) << boxes_.shown[0];
    // Cleared for TearDown, which would take the box as unexpected.
    boxes_.shown.clear();
    EXPECT_TRUE(status_.empty());
    // A null cursor means the override was taken back on the failing path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window_.statusBar()->findChild<QPushButton*>("CompileCancel"), nullptr);
    EXPECT_FALSE(fs::exists(path("out")));
    // The window compiles again once the failure is answered.
    EXPECT_TRUE(CompileWithStatus(request(), c));
}

// The status callback serves as the way in: it is called while the compile runs, so the click
// lands in the middle of it.
TEST_F(CompileInWindow, CancelInTheStatusBarStopsIt) {
    writeSampleWeb();
    window_.statusBar()->hide(); // shown while compiling, for its Cancel
    bool shown = false;
    CompileContext c{&window_,
                     window_.statusBar(),
                     [&](const QString& s) {
                         status_.push_back(s);
                         // isHidden tells whether the bar itself was hidden. isVisible would be
                         // false throughout, since the window is never shown.
                         shown = shown || !window_.statusBar()->isHidden();
                         // Looked up at each call, since the last line may come when the button is
                         // already gone.
                         if (auto* b =
                                 window_.statusBar()->findChild<QPushButton*>("CompileCancel"))
                             b->click();
                     },
                     {},
                     {},
                     {}};
    EXPECT_FALSE(CompileWithStatus(request(), c));
    EXPECT_EQ(status_.back(), "The compile was cancelled");
    EXPECT_TRUE(shown);
    // The bar goes back to the state it was in before the compile.
    EXPECT_TRUE(window_.statusBar()->isHidden());
    EXPECT_FALSE(fs::exists(path("out")));
}

} // namespace
