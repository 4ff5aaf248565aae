// File/Compile and Utilities/Create Security DLL of the main window, with
// their dialogs answered as an author would.

#include "WebFixture.h"

#include "shell/CompileOptionsDialog.h"
#include "shell/MainForm.h"
#include "shell/SecurityLevelDialog.h"
#include "tests/support/Command.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/TestForm.h"
#include "web/OwnerNumber.h"
#include "web/PageAccess.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fixture;

namespace {

using testsupport::answerNextModal;

// Answers the next save dialog with the file, replacing it when it exists.
void saveAs(const fs::path& file) {
    // Has to be called before the command is triggered, because the command waits inside its
    // dialog. The lambda runs after this function has returned, hence the copy of the path.
    answerNextModal<QFileDialog>([file](QFileDialog& d) {
        // Without this an existing file would bring up a second dialog with nobody to answer it.
        d.setOption(QFileDialog::DontConfirmOverwrite);
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file.string()));
        // accept is protected in QFileDialog, so it is called by name.
        QMetaObject::invokeMethod(&d, "accept");
    });
}

class MainWindowCompile : public WebTest {
protected:
    // The settings folder is redirected before the form is made, so that looking up settings for
    // the first time does not reach the user's own.
    void SetUp() override {
        WebTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        writeSampleWeb();
        form_ = std::make_unique<shell::TMainForm>(
            testsupport::start(QString::fromStdString(program().string()),
                               QString::fromStdString((web() / "index.htm").string())));
        ASSERT_TRUE(form_->FormShow());
    }
    void TearDown() override {
        EXPECT_EQ(boxes_.shown, std::vector<std::string>{});
        WebTest::TearDown();
    }
    testsupport::MessageBoxes boxes_; // a failing compile's box fails the test, never holds it
    std::unique_ptr<shell::TMainForm> form_;
};

// The view is changed in the window and the caption in the dialog; the stored options must show
// both.
TEST_F(MainWindowCompile, CompilesTheWebShownWithTheWindowsState) {
    form_->action("mLarge")->trigger();
    form_->action("mToolbar")->trigger();
    answerNextModal<shell::TfCompileOpt>([](shell::TfCompileOpt& d) {
        d.WebCaption->setText("From the window");
        d.Button2->click();
    });
    // The second answer is prepared before the trigger as well, since one command opens the
    // options dialog and then the save dialog.
    saveAs(path("compiled"));
    form_->action("mCompile")->trigger();

    EXPECT_EQ(form_->StatusLine()->text(),
              "  Compile complete to " + QString::fromStdString(path("compiled").string()));
    EXPECT_EQ(slurp(path("compiled")).rfind("MZ program image", 0), 0u);
    const store::WebOptions o = load(path("compiled")).options;
    EXPECT_EQ(o.WebCaption, "From the window");
    EXPECT_EQ(o.StartPage, "index.htm");
    EXPECT_EQ(o.OwnerNumber, web::installationOwnerNumber());
    // These bits come from the menu actions above, not from the dialog, which was only given a
    // caption.
    EXPECT_TRUE(o.WebFlags & store::WebFlags::FontLarge);
    EXPECT_FALSE(o.WebFlags & store::WebFlags::ToolbarShown);
    EXPECT_TRUE(o.WebFlags & store::WebFlags::StatusBarShown);

    // The dialog is kept: the second compile starts from the first's choices.
    QString caption;
    answerNextModal<shell::TfCompileOpt>([&caption](shell::TfCompileOpt& d) {
        caption = d.WebCaption->text();
        // Leaves the dialog without going on, so no save dialog needs an answer this time.
        d.Button1->click();
    });
    form_->action("mCompile")->trigger();
    EXPECT_EQ(caption, "From the window");
}

// Window and tool must end in the same compiler with the same request, so view, owner number,
// start page and program are made equal first.
TEST_F(MainWindowCompile, WritesTheSameBytesAsTheCommandLineForTheSameOptions) {
    // The view the tool's defaults stand for, whatever an earlier test left.
    form_->action("mMedium")->trigger();
    // The actions toggle, so only a bar that is off is triggered.
    for (const char* bar : {"mToolbar", "mStatusBar"})
        if (!form_->action(bar)->isChecked()) form_->action(bar)->trigger();
    answerNextModal<shell::TfCompileOpt>([](shell::TfCompileOpt& d) { d.Button2->click(); });
    saveAs(path("window"));
    form_->action("mCompile")->trigger();
    // The tool reads the owner number this installation's window used (Qt
    // keeps the settings folder it first found for the whole test program).
    spit(path("tool config") / "Quillpost" / "Quillpost.conf",
         "[General]\nOwnerNumber=" + std::to_string(web::installationOwnerNumber()) + "\n");
    const auto tool = testsupport::runCommand(
        "XDG_CONFIG_HOME='" + path("tool config").string() + "' '" QP_COMPILE_TOOL "' '" +
            (web() / "index.htm").string() + "' -o '" + path("tool").string() + "' --stub '" +
            program().string() + "'",
        dir_.path());
    ASSERT_EQ(tool.status, 0) << tool.err;
    const std::string window = slurp(path("window")), line = slurp(path("tool"));
    // Two empty results would be equal too, so this has to be ruled out first.
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(window == line);
    // If the bytes differ, these two checks still run and narrow it down to the options or the
    // converted GIF.
    EXPECT_EQ(load(path("window")).options, load(path("tool")).options);
    EXPECT_EQ(expand(path("window"), "PICS\\LOGO.GIF"), expand(path("tool"), "PICS\\LOGO.GIF"));
}

// The refusal has to come through the whole window path: the save dialog accepts the file, then
// the compile turns it down in a box.
TEST_F(MainWindowCompile, RefusesToWriteOverAPageOfTheWeb) {
    const std::string page = slurp(web() / "index.htm");
    answerNextModal<shell::TfCompileOpt>([](shell::TfCompileOpt& d) { d.Button2->click(); });
    saveAs(web() / "index.htm");
    form_->action("mCompile")->trigger();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_NE(boxes_.shown[0].find("it is INDEX.HTM of the web being compiled"), std::string::npos)
        << boxes_.shown[0];
    // This box was expected; left in the list it would fail TearDown.
    boxes_.shown.clear();
    EXPECT_EQ(slurp(web() / "index.htm"), page);
}

// Builds a library through the menu and then puts it to use: level 7 opens a page that asks for 7
// but not one that asks for 8.
TEST_F(MainWindowCompile, MakesASecurityLibraryOfTheLevelTyped) {
    answerNextModal<shell::TfLevel>([](shell::TfLevel& d) {
        d.Level->setText("7");
        d.OkButton->click();
    });
    saveAs(path("secure.so"));
    form_->action("CSec")->trigger();
    ASSERT_TRUE(fs::exists(path("secure.so")));
    store::TCompDef page;
    // The page names the library without folder or extension; it is found through the folder
    // passed to CheckPageAccess.
    page.SecurityDLL = "secure";
    page.SecurityLevel = 7;
    const std::int32_t owner = web::installationOwnerNumber();
    EXPECT_TRUE(web::CheckPageAccess(page, owner, {dir_.path().string()}));
    page.SecurityLevel = 8;
    EXPECT_FALSE(web::CheckPageAccess(page, owner, {dir_.path().string()}));
}

// Each command opens its own dialog, whatever was opened before it: the
// kind of the modal dialog each one shows, cancelled at once.
TEST_F(MainWindowCompile, EachCommandOpensItsOwnDialogWhateverCameBefore) {
    // trigger returns only when the dialog closes, so a timer running in the dialog's own event
    // loop has to look at it and reject it. The result stays "none" if no dialog was seen.
    auto shownBy = [this](const char* command) {
        std::string kind = "none";
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Waits for the next tick while nothing is open, and leaves message boxes to their own
            // handler.
            if (!d || qobject_cast<QMessageBox*>(d)) return;
            kind = dynamic_cast<shell::TfCompileOpt*>(d) ? "compile"
                   : dynamic_cast<shell::TfLevel*>(d)    ? "level"
                                                         : "other";
            // Stopped before the reject so that no later tick answers a dialog that follows.
            poll.stop();
            d->reject();
        });
        poll.start(20);
        form_->action(command)->trigger();
        return kind;
    };
    EXPECT_EQ(shownBy("CSec"), "level");
    EXPECT_EQ(shownBy("mCompile"), "compile");
    EXPECT_EQ(shownBy("CSec"), "level");
    // Left open on purpose: being modeless it is not the active modal widget, and it must not
    // change what the next commands show.
    form_->action("mFind")->trigger(); // a modeless dialog of the window
    EXPECT_EQ(shownBy("mCompile"), "compile");
    EXPECT_EQ(shownBy("CSec"), "level");
}

} // namespace
