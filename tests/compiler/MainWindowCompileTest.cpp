// File/Compile and Utilities/Create Security DLL of the main window, with
// their dialogs answered as an author would.

#include "WebFixture.h"

#include "shell/CompileOptionsDialog.h"
#include "shell/MainForm.h"
#include "shell/SecurityLevelDialog.h"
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

void saveAs(const fs::path& file) {
    answerNextModal<QFileDialog>([file](QFileDialog& d) {
        d.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(&d, "accept");
    });
}

class MainWindowCompile : public WebTest {
protected:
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

TEST_F(MainWindowCompile, CompilesTheWebShownWithTheWindowsState) {
    form_->action("mLarge")->trigger();
    form_->action("mToolbar")->trigger();
    answerNextModal<shell::TfCompileOpt>([](shell::TfCompileOpt& d) {
        d.WebCaption->setText("From the window");
        d.Button2->click();
    });
    saveAs(path("compiled"));
    form_->action("mCompile")->trigger();

    EXPECT_EQ(form_->StatusLine()->text(),
              "  Compile complete to " + QString::fromStdString(path("compiled").string()));
    EXPECT_EQ(slurp(path("compiled")).rfind("MZ program image", 0), 0u);
    const store::WebOptions o = load(path("compiled")).options;
    EXPECT_EQ(o.WebCaption, "From the window");
    EXPECT_EQ(o.StartPage, "index.htm");
    EXPECT_EQ(o.OwnerNumber, web::installationOwnerNumber());
    EXPECT_TRUE(o.WebFlags & store::WebFlags::FontLarge);
    EXPECT_FALSE(o.WebFlags & store::WebFlags::ToolbarShown);
    EXPECT_TRUE(o.WebFlags & store::WebFlags::StatusBarShown);

    // The dialog is kept: the second compile starts from the first's choices.
    QString caption;
    answerNextModal<shell::TfCompileOpt>([&caption](shell::TfCompileOpt& d) {
        caption = d.WebCaption->text();
        d.Button1->click();
    });
    form_->action("mCompile")->trigger();
    EXPECT_EQ(caption, "From the window");
}

TEST_F(MainWindowCompile, MakesASecurityLibraryOfTheLevelTyped) {
    answerNextModal<shell::TfLevel>([](shell::TfLevel& d) {
        d.Level->setText("7");
        d.OkButton->click();
    });
    saveAs(path("secure.so"));
    form_->action("CSec")->trigger();
    ASSERT_TRUE(fs::exists(path("secure.so")));
    store::TCompDef page;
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
    auto shownBy = [this](const char* command) {
        std::string kind = "none";
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || qobject_cast<QMessageBox*>(d)) return;
            kind = dynamic_cast<shell::TfCompileOpt*>(d) ? "compile"
                   : dynamic_cast<shell::TfLevel*>(d)    ? "level"
                                                         : "other";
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
    form_->action("mFind")->trigger(); // a modeless dialog of the window
    EXPECT_EQ(shownBy("mCompile"), "compile");
    EXPECT_EQ(shownBy("CSec"), "level");
}

} // namespace
