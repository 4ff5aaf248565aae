/*
 * Drives the main window through complete small programs written to temporary folders and checks
 * what a reader would see: page, title, menus, status line, Back and Forward lists, messages. A
 * WebFile appends a compiled web to its program, so the window starts in web mode; a PlainFile has
 * none, so it starts in authoring mode. Either one yields StartOptions, a Form is built from them,
 * and links, keys or menu actions are then sent to it. A web's start page is already loaded once
 * the Form exists, while a page named on disk is opened by FormShow, so authoring tests call that
 * before they look at a page. Each file object is declared before its Form, which keeps the
 * program on disk for as long as the window may read it.
 */
#include "shell/MainForm.h"
#include "shell/Links.h"
#include "shell/Pages.h"
#include "shell/ViewSettings.h"

#include "shell/Pictures.h"
#include "shell/SmallForms.h"
#include "tests/support/Files.h"
#include "tests/support/TestForm.h"
#include "tests/web/WebFixture.h"
#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"
#include "web/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>

using shell::TMainForm;
namespace F = store::WebFlags;

namespace {

using testsupport::Form;

// The rights a test web has unless it asks for others. Tests derive their variants from this
// value, as in Ordinary & ~F::PrintEnabled, so a flag added or removed here moves the expected
// menus, the toolbar positions and the font size of 10 in many tests at once.
constexpr std::uint16_t Ordinary = F::CopyEnabled | F::PrintEnabled | F::PrintAllEnabled |
                                   F::FontMedium | F::ToolbarShown | F::StatusBarShown;

// Gives a page the number by which a start argument can open it: "1234" on the command line finds
// the page stored with context(1234).
store::TCompDef context(int number) {
    store::TCompDef def;
    def.HelpContext = number;
    return def;
}

// Names a library that the tests never supply, so a page with this definition is refused. With no
// alternate page set, the refusal shows as an error and the reader stays on the current page.
store::TCompDef guarded() {
    store::TCompDef def;
    def.SecurityDLL = "secure";
    return def;
}

// A program file with a small web appended, as a compile makes it.
class WebFile {
public:
    // Builds the web in memory and writes it out at once, so a WebFile is ready to start as soon
    // as it exists. The parameters cover what the tests vary: the rights, a start page that may be
    // absent from the web, and a typeface that may not be installed.
    explicit WebFile(std::uint16_t flags = Ordinary, std::string startPage = "INDEX.HTM",
                     std::string fontName = "Times New Roman") {
        store::WebOptions options;
        options.StartPage = std::move(startPage);
        options.DefFontName = std::move(fontName);
        options.WebCaption = "Test web";
        options.WebFlags = flags;
        // The expiry date is set only along with its flag, and lies far enough back that the web
        // has expired whatever day the test runs.
        if (flags & F::Expires) options.ExpiryDate = store::dateValue(2000, 1, 1);
        // Pages are stored under upper-case names with backslashes, while the links in them use
        // lower case and forward slashes, so each link followed also tests that the two forms are
        // matched. The order matters little, but the names, titles and the number 1234 are
        // repeated in the expectations below.
        webtest::Web web(
            {
                {"INDEX.HTM", "<title>Index</title><a href=\"docs/b.htm\">Documents, the first of "
                              "the pages</a><p><a name=top>Top</a> alpha beta</p>"},
                {"DOCS\\B.HTM", "<title>Docs B</title><p>b page <img src=\"../pics/logo.bmp\">"},
                {"DOCS\\C.HTM", "<title>Docs C</title><p>c page", context(1234)},
                {"FORM.HTM", "<title>Form</title><form><input type=checkbox name=c></form>"},
                {"LOCKED.HTM", "<title>Locked</title>", guarded()},
                {"MAPS\\NAV.MAP", "RECT docs/c.htm 0,0 10,10\r\nDEFAULT index.htm\r\n"},
                {"MAPS\\BAD.MAP", "RECT docs/c.htm 0,zero 10,10\r\n"},
                {"PICS\\LOGO.BMP", bmp()},
            },
            options);
        path_ = dir_.filePath("web.exe");
        // Binary mode keeps the bytes as they are; a newline translation would shift the offsets
        // inside the web. The stream is a temporary, so it is flushed and closed at the end of
        // this statement, before a window can open the file.
        std::ofstream(path_.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(web.bytes().data()),
                   static_cast<std::streamsize>(web.bytes().size()));
    }
    // An empty argument starts the web at its start page; a number asks for the page with that
    // context number.
    shell::StartOptions start(const QString& argument = {}) const {
        return testsupport::start(path_, argument);
    }
    // The folder that holds the program, for tests that place other files beside it. It is removed
    // with this object.
    std::filesystem::path folder() const { return dir_.path().toStdString(); }

private:
    // Makes the smallest picture the image test can recognise by its width of 1, without needing a
    // file from the source tree.
    static std::string bmp() {
        // A 1 x 1 bitmap, bottom-up, 24 bits.
        std::string b = "BM";
        // Appends the low n bytes of v, lowest first, which is the byte order of a bitmap header.
        // For example le(58, 4) appends 3A 00 00 00.
        auto le = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
        };
        // File header, then the start of the info header: 58 bytes in all, a reserved field,
        // pixels from byte 54 (14 + 40 bytes of headers), an info header of 40 bytes, width 1,
        // height 1, one plane, 24 bits a pixel. The positive height is what makes it bottom-up.
        le(58, 4), le(0, 4), le(54, 4), le(40, 4), le(1, 4), le(1, 4), le(1, 2), le(24, 2);
        // No compression and 4 bytes of pixel data; resolution and palette counts stay zero, which
        // the format allows at this depth.
        le(0, 4), le(4, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
        // One red pixel in blue, green, red order, with a fourth byte because each row is padded
        // to a multiple of four. The length is given since the literal starts with a zero byte and
        // would otherwise end there, leaving the file shorter than the 58 bytes its header states.
        b += std::string("\x00\x00\xff\x00", 4);
        return b;
    }
    // Deletes the folder and the program in it when the WebFile goes, so a window started from it
    // must go first.
    QTemporaryDir dir_;
    QString path_;
};

// Shows the window and gives its page the keyboard, as a reader who clicks
// into it would.
bool showFocused(Form& form) {
    // Key presses go to the widget with the focus, and a window can hold it only once it is on the
    // screen. The result is false if the window is not exposed in time; callers assert on it,
    // since the key tests would mean nothing after that.
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return false;
    form.Viewer()->setFocus();
    return true;
}

// Follows a link as if it had been clicked in the viewer, for tests that do not care whether the
// window handled it. Relative links are resolved against the page shown, so the order of calls
// matters.
void follow(Form& form, const char* link) {
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), link, handled);
}

// A program file holding `bytes` and nothing else.
class PlainFile {
public:
    // The members are initialised before this body runs, so path_ already points into the new
    // folder. The stream is closed again at the end of the statement.
    explicit PlainFile(const std::string& bytes) {
        std::ofstream(path_.toStdString(), std::ios::binary) << bytes;
    }
    shell::StartOptions start() const { return testsupport::start(path_); }

private:
    // Must stay above path_: members are initialised in the order they are declared, and path_ is
    // built from this folder.
    QTemporaryDir dir_;
    QString path_ = dir_.filePath("plain.exe");
};

// The last bytes of the program decide the mode. Without a web there, the window offers the
// commands an author needs, such as mCompile, which a compiled web hides.
TEST(MainForm, AProgramWithoutTheTrailerRunsInAuthoringMode) {
    PlainFile file("MZ a program whose last bytes are no web");
    Form form(file.start());
    EXPECT_FALSE(form.WebMode());
    EXPECT_TRUE(form.action("mCompile")->isVisible());
    EXPECT_TRUE(form.action("mUt")->isVisible());
    EXPECT_TRUE(form.FormShow());
}

// The page, title and caption are checked before FormShow, because a web's start page loads while
// the window is constructed. The caption joins the page's title and the web's caption as "Index -
// Test web".
TEST(MainForm, WebModeOpensAtTheStartPage) {
    WebFile file;
    Form form(file.start());
    ASSERT_TRUE(form.WebMode());
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
    EXPECT_EQ(form.windowTitle(), "Index - Test web");
    EXPECT_FALSE(form.action("mCompile")->isVisible());
    EXPECT_TRUE(form.FormShow());
    EXPECT_EQ(form.findChild<QLabel*>("lPanel")->text(), "Produced using Quillpost");
}

// The page is laid out once before the window first shows, at the width it
// shows at, not again by the resize of the first show.
TEST(MainForm, TheFirstPageIsLaidOutOnceBeforeItsFirstPaint) {
    WebFile web;
    PlainFile program("MZ");
    shell::StartOptions authoring = program.start();
    authoring.argument = QP_DEMO_WEB "/quillpost.htm";
    // The same checks run for both modes, which load their first page at different moments; the
    // expected count below differs for that reason.
    for (const shell::StartOptions& o : {web.start(), authoring}) {
        Form form(o);
        int layouts = 0;
        // A web's start page loads with the window; a page on disk at FormShow.
        viewer::THTMLViewer& v = *form.Viewer();
        // Counts the starts of processing: `on` adds 1 when it begins and 0 when it ends. The
        // handler already set is copied into `cursor` before the assignment replaces it and is
        // called in turn, so the window still gets its own notification.
        v.OnProcessing = [&layouts, cursor = v.OnProcessing](viewer::THTMLViewer* sender, bool on) {
            layouts += on;
            cursor(sender, on);
        };
        ASSERT_TRUE(form.FormShow());
        // Layouts and size are noted before the window is shown, so that any difference afterwards
        // comes from showing it.
        const int atShow = layouts;
        const QSize before = v.size();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        EXPECT_EQ(v.size(), before) << qPrintable(o.executable);
        EXPECT_EQ(layouts, atShow) << qPrintable(o.executable);
        // A web's page was laid out in the constructor, before counting began, so 0 is expected;
        // the page on disk is laid out by FormShow, so 1. MaxVert above zero then confirms that
        // there is a layout at all, which a count of 0 could not tell.
        EXPECT_EQ(layouts, form.WebMode() ? 0 : 1);
        EXPECT_GT(v.MaxVert(), 0);
    }
}

// A web can name a typeface the reader's system lacks. The viewer must then hold the fallback's
// name and not the missing one.
TEST(MainForm, AMissingTypefaceOfTheWebFallsBack) {
    WebFile file(Ordinary, "INDEX.HTM", "No Such Face At All");
    Form form(file.start());
    EXPECT_EQ(form.Viewer()->DefFontName(), store::fallbackFontName(false, 44));
}

// An empty pixmap means the built-in picture, which needs the label; a picture supplied by the web
// does without it. The form keeps its size of 498 x 166 even for a 10 x 10 picture.
TEST(SplashForm, TheWebsOwnPictureHidesTheLoadingLabel) {
    EXPECT_FALSE(shell::TSplashForm(QPixmap()).LoadingLabel()->isHidden());
    QPixmap own(10, 10);
    own.fill(Qt::red);
    EXPECT_TRUE(shell::TSplashForm(own).LoadingLabel()->isHidden());
    EXPECT_EQ(shell::TSplashForm(own).size(), QSize(498, 166));
}

TEST(SplashForm, TheLoadingLabelCoversOnlyTheSkyOfTheBuiltInPicture) {
    const shell::TSplashForm splash{QPixmap()};
    const QImage picture = shell::SplashPicture().toImage();
    // Clipped to the picture because the label may reach past its edge, where pixel() has nothing
    // to read. The assertion that follows guards against an empty overlap, with which the loop
    // would count nothing and the test would pass without looking.
    const QRect label = splash.LoadingLabel()->geometry() & picture.rect();
    ASSERT_FALSE(label.isEmpty());
    int bright = 0; // the quill is near white, the sky dark blue
    // QRect's right() and bottom() are the last pixels inside it, hence <= in both loops.
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            bright += qRed(picture.pixel(x, y)) > 0x80;
    EXPECT_EQ(bright, 0);
}

// A missing start page is told in the status line and does not stop the program: FormShow still
// succeeds, no page is current, and links can be followed from there.
TEST(MainForm, AStartPageMissingFromTheWebLeavesAnEmptyUsableWindow) {
    WebFile file(Ordinary, "NOPE.HTM");
    Form form(file.start());
    EXPECT_TRUE(form.FormShow());
    EXPECT_EQ(form.Pages().CurrentPage(), "");
    EXPECT_EQ(form.StatusLine()->text(), "Not in this web: NOPE.HTM");
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "index.htm", handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
}

// 1234 matches the context number of DOCS\C.HTM. 77 belongs to no page, and the web then opens at
// its start page without failing.
TEST(MainForm, AContextNumberOpensItsPage) {
    WebFile file;
    Form numbered(file.start("1234"));
    EXPECT_EQ(numbered.Pages().CurrentPage(), "DOCS\\C.HTM");
    Form unmatched(file.start("77"));
    EXPECT_EQ(unmatched.Pages().CurrentPage(), "INDEX.HTM");
}

// One row of the table: the web's flags, the actions that must be shown or hidden under them, and
// the font size the viewer must start with. A failed check prints the action's name.
struct FlagCase {
    std::uint16_t flags;
    std::vector<const char*> visible, hidden;
    int fontSize;
};

class FlagsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagsTest, FlagsDecideTheMenus) {
    const FlagCase& c = GetParam();
    WebFile file(c.flags);
    Form form(file.start());
    for (const char* name : c.visible) EXPECT_TRUE(form.action(name)->isVisible()) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(form.action(name)->isVisible()) << name;
    EXPECT_EQ(form.Viewer()->DefFontSize(), c.fontSize);
}

// The second row leaves out PrintEnabled, and mPrintAll is hidden although its own flag is set: it
// needs both. That row also sets two font sizes and expects 13. The third shows that
// PresentationLocked takes away the font and colour commands while the size chosen by the author,
// 15, still applies. Each row is named by its index, as case0.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagsTest,
    ::testing::Values(
        FlagCase{Ordinary,
                 {"mCopy", "MSelectAll", "mPrint", "sbPrint", "mPrintAll", "sbFont", "mFonts"},
                 {"mUt", "mOpen", "mCompile", "mSplit3", "mVisit", "N3"},
                 10},
        FlagCase{F::PrintAllEnabled | F::FontSmall | F::FontLarge,
                 {"sbFont", "BackgroundColor1"},
                 {"mCopy", "MSelectAll", "mCopySplitter", "mPrint", "sbPrint", "mPrintAll"},
                 13},
        FlagCase{F::CopyEnabled | F::PresentationLocked | F::FontLargest,
                 {"mCopy"},
                 {"sbFont", "mFonts", "ProportionalFont1", "FixedFont1", "HotSpotColor1", "N6"},
                 15}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The history box stands to the right of the buttons, so its x shows whether hidden ones give up
// their room. Each step takes 52 pixels: 284 with everything, 232 without Print, 180 with the font
// button gone too.
TEST(MainForm, HiddenButtonsMoveTheHistoryBoxLeft) {
    auto historyX = [](std::uint16_t flags) {
        WebFile file(flags);
        Form form(file.start());
        form.show();
        QApplication::processEvents();
        return form.History()->mapTo(&form, QPoint()).x();
    };
    const int all = historyX(Ordinary);
    EXPECT_EQ(all, 284); // as designed: right of Back, Home, Print, Font, the bevels and "Page"
    EXPECT_EQ(all - historyX(Ordinary & ~F::PrintEnabled), 52);
    EXPECT_EQ(all - historyX((Ordinary & ~F::PrintEnabled) | F::PresentationLocked), 104);
}

// isVisibleTo asks whether the toolbar would show if the window did, so the test needs no window
// on the screen. The menu's check marks must agree with the state after each toggle.
TEST(MainForm, ToolbarAndStatusBarFollowTheirFlagsAndToggle) {
    WebFile file(Ordinary & ~F::StatusBarShown);
    Form form(file.start());
    EXPECT_TRUE(form.SpeedBar()->isVisibleTo(&form));
    EXPECT_FALSE(form.action("mStatusBar")->isChecked());
    form.View().ToggleToolbar();
    EXPECT_FALSE(form.SpeedBar()->isVisibleTo(&form));
    form.View().ToggleToolbar();
    EXPECT_TRUE(form.SpeedBar()->isVisibleTo(&form));
    EXPECT_TRUE(form.action("mToolbar")->isChecked());
}

TEST(MainForm, TheFontDialogsConfirmedUnchangedKeepThePagesTypefaces) {
    WebFile file;
    Form form(file.start());
    // The defaults, Times New Roman and Courier New, are often not installed:
    // the system draws the page with faces of its own in their place.
    const auto drawnWith = [](const std::string& name) {
        // Resolves a name to the family the system really uses for it. Names are compared through
        // this, since a font dialog may return the substitute's name in place of the one asked
        // for, and both draw the same page.
        return QFontInfo(QFont(QString::fromStdString(name))).family();
    };
    const QString proportional = drawnWith(form.Viewer()->DefFontName());
    const QString fixed = drawnWith(form.Viewer()->DefPreFontName());
    for (void (shell::TViewSettings::*command)() :
         {&shell::TViewSettings::ChooseProportionalFont, &shell::TViewSettings::ChooseFixedFont}) {
        // Queued before the command is called, because the command does not return until its
        // dialog closes. The timer fires in the dialog's own event loop and accepts it unchanged.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        (form.View().*command)();
    }
    EXPECT_EQ(drawnWith(form.Viewer()->DefFontName()), proportional);
    EXPECT_EQ(drawnWith(form.Viewer()->DefPreFontName()), fixed);
}

// Medium is the start, so five presses run once round the sizes: 10, 13, 15, then 7, 8 and back to
// 10. The menu's mark follows the size, and the page stays where it was.
TEST(MainForm, TheFontButtonCyclesTheSizes) {
    WebFile file;
    Form form(file.start());
    std::vector<int> sizes;
    for (int i = 0; i < 5; ++i) {
        form.View().CycleFontSize();
        sizes.push_back(form.Viewer()->DefFontSize());
    }
    EXPECT_EQ(sizes, (std::vector<int>{13, 15, 7, 8, 10}));
    EXPECT_TRUE(form.action("mMedium")->isChecked());
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
}

// A word that is found gives no message. The list therefore holds only the one for "gamma", though
// two searches were made.
TEST(MainForm, FindReportsAMissingWordInQuotes) {
    WebFile file;
    Form form(file.start());
    EXPECT_TRUE(form.View().FindNext("beta", false));
    EXPECT_FALSE(form.View().FindNext("gamma", false));
    EXPECT_EQ(form.messages, QStringList{"\"gamma\" not found"});
}

// The message box of a word not found takes the keyboard; the dialog gets
// it back, with the word selected, so the next word typed replaces it.
TEST(MainForm, FindKeepsTheKeyboardAfterAWordNotFound) {
    WebFile file;
    Form form(file.start());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.action("mFind")->trigger();
    auto* find = form.findChild<shell::TFindDialog*>();
    ASSERT_TRUE(find);
    find->edit()->setText("gamma");
    find->findChild<QCheckBox*>()->setFocus(); // the reader moved on in the dialog
    // Raises the dialog's signal directly, as its button would, and leaves the focus on the check
    // box, so the checks below can tell whether the window moves it back to the edit field.
    emit find->find();
    EXPECT_EQ(form.messages, QStringList{"\"gamma\" not found"});
    EXPECT_EQ(find->focusWidget(), static_cast<QWidget*>(find->edit()));
    EXPECT_EQ(find->edit()->selectedText(), "gamma");
}

TEST(FindDialog, EveryMarkedLetterLeadsToAControl) {
    // A label's "&" is drawn as it is unless the label has a control to lead to.
    shell::TFindDialog dialog;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().contains('&')) {
            EXPECT_NE(label->buddy(), nullptr) << qPrintable(label->text());
        }
    }
}

// The clipboard is shared by the whole program, so it is cleared before each half; otherwise the
// text copied in the first could hide a failure in the second.
TEST(MainForm, CopyWithoutASelectionCopiesTheWholePage) {
    WebFile file;
    Form form(file.start());
    QGuiApplication::clipboard()->clear();
    form.View().Copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("alpha beta"));

    // Without the right to copy, the command must do nothing even when called directly, and the
    // viewer must offer no pop-up menu either.
    WebFile locked(Ordinary & ~F::CopyEnabled);
    Form noCopy(locked.start());
    QGuiApplication::clipboard()->clear();
    noCopy.View().Copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(noCopy.Viewer()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(MainForm, AClickOnALinkInTheViewerFollowsIt) {
    WebFile file;
    Form form(file.start());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget* panel = form.Viewer()->PaintPanel();
    // The point lies on the long link at the top of the index page. Moving there first shows the
    // link's target in the status line as it is written in the page; the click then follows it.
    QTest::mouseMove(panel, QPoint(30, 10));
    EXPECT_EQ(form.StatusLine()->text(), "docs/b.htm");
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(form.Pages().CurrentPage(), "docs\\b.htm");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Docs B");
}

// Back undoes one step at a time, anchors included. The list grows to INDEX.HTM, docs\b.htm,
// docs\b.htm#top, and GoHome adds c.htm, so four calls of GoBack empty it. CurrentPage keeps the
// name as the link gave it, "c.htm", although the page found is DOCS\C.HTM.
TEST(MainForm, LinksBackAndHome) {
    WebFile file;
    Form form(file.start());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "docs/b.htm", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.Pages().CurrentPage(), "docs\\b.htm");
    form.Links().HotSpotClick(form.Viewer(), "#top", handled); // an anchor of docs\b.htm
    EXPECT_EQ(form.Pages().CurrentPage(), "docs\\b.htm#top");
    form.Links().HotSpotClick(form.Viewer(), "c.htm", handled); // relative to docs\b.htm
    EXPECT_EQ(form.Pages().CurrentPage(), "c.htm");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Docs C");
    // Four places were visited but three pages: the jump to #top adds no entry to the history box.
    // The latest page comes first.
    EXPECT_EQ(form.History()->count(), 3);
    EXPECT_EQ(form.History()->itemText(0), "Docs C");
    form.Pages().GoHome();
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    form.Pages().GoBack();
    EXPECT_EQ(form.Pages().CurrentPage(), "c.htm");
    form.Pages().GoBack();
    form.Pages().GoBack();
    form.Pages().GoBack();
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    EXPECT_TRUE(form.Pages().BackList().empty());
    form.Pages().GoBack(); // nothing left: nothing happens
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");

    handled = false;
    form.Links().HotSpotClick(form.Viewer(), "missing.htm", handled);
    EXPECT_TRUE(handled); // in web mode whatever the result
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
}

// The point after the "?" is looked up in the map's regions. 5,5 lies inside the rectangle 0,0 to
// 10,10 and leads to docs/c.htm; 50,5 lies outside it and falls to the DEFAULT line, index.htm.
TEST(MainForm, ServerSideMapsLeadToTheirRegionsPage) {
    WebFile file;
    Form form(file.start());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "maps/nav.map?5,5", handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Docs C");
    form.Links().HotSpotClick(form.Viewer(), "maps/nav.map?50,5", handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
}

// Here the links are resolved on disk against the folder of the page shown. After the first map
// leads into another folder, the next links therefore need "../pics/".
TEST(MainForm, AuthoringModeFollowsPagesAndMapsOnDisk) {
    PlainFile file("MZ");
    shell::StartOptions o = file.start();
    o.argument = QP_DEMO_WEB "/quillpost.htm";
    Form form(o);
    ASSERT_TRUE(form.FormShow());
    EXPECT_EQ(form.Viewer()->PageTitle(), "Welcome to Quillpost");
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "pics/nav.map?100,20", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "The compiled web");
    form.Links().HotSpotClick(form.Viewer(), "../pics/round.map?40,20", handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Reading a web");
    handled = false;
    form.Links().HotSpotClick(form.Viewer(), "missing.htm", handled);
    EXPECT_FALSE(handled); // the viewer follows it itself and reports the missing file
    form.Links().HotSpotClick(form.Viewer(), "../pics/none.map?1,1", handled);
    EXPECT_EQ(form.errors, QStringList{"Cannot Load Mapfile"});
    form.Pages().GoBack(); // the failed link left nothing on the back stack
    EXPECT_EQ(form.Viewer()->PageTitle(), "The compiled web");
    // Root-relative names start at the folder of the page opened.
    form.Links().HotSpotClick(form.Viewer(), "/guide/maps.htm", handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Image maps");
}

TEST(MainForm, APageNamedOnTheCommandLineThatIsMissingIsReported) {
    // `errors` lists exactly what must be reported, so an empty list also asserts silence. An
    // empty title means that no page is expected. An anchor is dropped from the name in the
    // message, as the third row shows.
    const struct {
        QString argument;
        QStringList errors;
        std::string title;
    } cases[] = {
        {QP_DEMO_WEB "/guide/links.htm#kinds", {}, "Links of every kind"},
        {QP_DEMO_WEB "/nosuch.htm", {"Can't locate file: " QP_DEMO_WEB "/nosuch.htm"}, ""},
        {QP_DEMO_WEB "/nosuch.htm#top", {"Can't locate file: " QP_DEMO_WEB "/nosuch.htm"}, ""},
        // A folder opens at its first page, as its compile would start.
        {QP_DEMO_WEB "/guide", {}, "Opening a page by number"},
        {QP_DEMO_WEB, {}, "Welcome to Quillpost"},
        {QP_DEMO_WEB "/pics", {"Can't locate file: " QP_DEMO_WEB "/pics"}, ""}, // no pages
    };
    for (const auto& c : cases) {
        PlainFile file("MZ");
        shell::StartOptions o = file.start();
        o.argument = c.argument;
        Form form(o);
        EXPECT_TRUE(form.FormShow()) << qPrintable(c.argument);
        EXPECT_EQ(form.errors, c.errors) << qPrintable(c.argument);
        if (!c.title.empty()) {
            EXPECT_EQ(form.Viewer()->PageTitle(), c.title);
        }
    }
}

// Only the first run shows the demonstration page; Home leads to it on a
// later run too, instead of nowhere.
TEST(MainForm, HomeOfALaterAuthoringStartIsTheDemonstrationPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("demoweb"));
    std::ofstream(dir.filePath("demoweb/quillpost.htm").toStdString()) << "<title>Demo</title>";
    std::ofstream(dir.filePath("program").toStdString()) << "MZ";
    // Set before the window is made, so that it starts as a later run and opens no page by itself.
    // The demonstration page is then reached only through the Home command, from the demoweb
    // folder beside the program.
    web::Settings::setFirstRunDone();
    {
        Form form(testsupport::start(dir.filePath("program")));
        ASSERT_TRUE(form.FormShow());
        EXPECT_EQ(form.Viewer()->PageTitle(), "");
        form.action("mStart")->trigger();
        EXPECT_EQ(form.Viewer()->PageTitle(), "Demo");
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    }
}

TEST(MainForm, APreviewStartsAfreshAsTheWebChosen) {
    PlainFile program("MZ");
    shell::StartOptions o = program.start();
    o.argument = QP_DEMO_WEB "/quillpost.htm";
    Form form(o);
    ASSERT_TRUE(form.FormShow());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "guide/maps.htm", handled);
    // Gives the authoring session something to go back to; without it the empty list checked after
    // the preview would prove nothing.
    ASSERT_EQ(form.Pages().BackList().size(), 1u);

    WebFile web;
    // The same window changes from authoring to web mode. Pages on disk have no meaning inside the
    // web, so the Back list and the history box must start again, leaving only the web's start
    // page.
    form.PreviewWeb(web.start().executable);
    ASSERT_TRUE(form.WebMode());
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
    // Nothing of the disk is looked for in the web, now or by Back.
    EXPECT_FALSE(form.StatusLine()->text().contains("Not in this web"))
        << qPrintable(form.StatusLine()->text());
    EXPECT_TRUE(form.Pages().BackList().empty());
    EXPECT_EQ(form.History()->count(), 1);
    EXPECT_TRUE(form.errors.isEmpty()) << qPrintable(form.errors.join("\n"));
}

// The second number of the region is "zero", which cannot be read as an integer. The error names
// the bad text, and the page shown stays.
TEST(MainForm, AGarbageMapFileIsReportedAndNothingMoves) {
    WebFile file;
    Form form(file.start());
    form.FormShow();
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "maps/bad.map?5,5", handled);
    EXPECT_EQ(form.errors, QStringList{"'zero' is not a valid integer value"});
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
}

TEST(MainForm, ExternalProgramsThatCannotRunAreReported) {
    WebFile file;
    Form form(file.start());
    form.FormShow();
    web::Settings::setBrowser("/nonexistent/browser");
    form.Links().LaunchBrowser("https://example.org/");
    // Put back before the assertion, which would leave the test on failure and let later tests see
    // the false browser path.
    web::Settings::setBrowser("");
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_EQ(form.errors[0],
              "Failed to launch your Web Browser - use File/Register Web Browser to locate it");
}

// A program linked from a compiled web is the one beside the program, never
// one left in the folder the reader started the web from.
TEST(MainForm, ALinkedProgramRunsFromBesideTheProgramOnly) {
    WebFile file;
    const std::filesystem::path ran = file.folder() / "ran";
    // Writes a program that records who ran and with what argument. Two copies differing only in
    // `who` let the content of `ran` tell which one was started.
    const auto script = [&](const std::filesystem::path& path, const std::string& who) {
        testsupport::spit(path, "#!/bin/sh\necho " + who + " \"$1\" > '" + ran.string() + "'\n");
        // Makes the script executable; a plain file would not start, wherever it was found.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    QTemporaryDir started;
    script(started.filePath("setup.sh").toStdString(), "planted");
    // Puts the current folder back however the test ends, a failed assertion included. It is
    // declared before the folder changes, so it remembers the old one, and after `started`, so it
    // is destroyed first and the process has left that folder when it is removed.
    struct CurrentFolder {
        QString previous = QDir::currentPath();
        ~CurrentFolder() { QDir::setCurrent(previous); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    Form form(file.start());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "setup.sh x", handled);
    EXPECT_TRUE(handled);
    // At this point only the copy in the current folder exists, and it must not be taken: the link
    // counts as handled, but the program is reported as not found.
    EXPECT_EQ(form.StatusLine()->text(), "Cannot find setup.sh");

    script(file.folder() / "setup.sh", "beside");
    form.Links().HotSpotClick(form.Viewer(), "setup.sh x", handled);
    // The program runs on its own, so its output is awaited for up to ten seconds. The word
    // "beside" shows which copy ran, and "x" that the rest of the link reached it as an argument.
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::slurp(ran) == "beside x\n"; }, 10000))
        << testsupport::slurp(ran);
}

TEST(MainForm, EditHtmlWithoutAnEditorSaysSo) {
    PlainFile file("MZ");
    Form form(file.start());
    form.FormShow();
    form.Links().EditPage();
    EXPECT_EQ(form.errors, QStringList{"No HTML Editor defined"});
}

// The link counts as handled although the page is refused, so the viewer does not try to follow it
// itself. The index page stays and one error tells why.
TEST(MainForm, AProtectedPageIsRefusedWithoutItsLibrary) {
    WebFile file;
    Form form(file.start());
    form.FormShow();
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "locked.htm", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.errors[0].startsWith("You are not authorised to view that page."));
}

// The keys of the menus reach their commands while the page has the focus.
TEST(MainForm, ShortcutsReachTheirCommands) {
    WebFile file;
    Form form(file.start());
    ASSERT_TRUE(showFocused(form));
    // Back needs a page to leave; without this step the page would be INDEX.HTM whether or not the
    // key worked.
    follow(form, "docs/b.htm");
    QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier); // Go/Back
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier); // Edit/Find
    auto* find = form.findChild<shell::TFindDialog*>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    find->close();
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); // Search Web
    EXPECT_TRUE(form.findChild<QDockWidget*>("SidePanel")->isVisible());
}

// Back and forward as every browser has them: the forward list holds what
// Back left and is forgotten when a new page is followed.
TEST(MainForm, BrowserKeysGoBackForwardAndHome) {
    WebFile file;
    Form form(file.start());
    ASSERT_TRUE(showFocused(form));
    follow(form, "docs/b.htm");
    follow(form, "c.htm");
    // The steps depend on each other: each starts from the page and lists the one before it left.
    // Going back moves a page from the back list to the forward list and Alt+Right moves it back,
    // so the two sizes add up to 2 until Home, a new page, empties the forward list.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* page;
        std::size_t back, forward;
    } steps[] = {
        {Qt::Key_Left, Qt::AltModifier, "docs\\b.htm", 1, 1},
        {Qt::Key_Backspace, Qt::NoModifier, "INDEX.HTM", 0, 2},
        {Qt::Key_Backspace, Qt::NoModifier, "INDEX.HTM", 0, 2}, // nothing further back
        {Qt::Key_Right, Qt::AltModifier, "docs\\b.htm", 1, 1},
        {Qt::Key_Right, Qt::AltModifier, "c.htm", 2, 0},
        {Qt::Key_Right, Qt::AltModifier, "c.htm", 2, 0}, // nothing further forward
        {Qt::Key_B, Qt::ControlModifier, "docs\\b.htm", 1, 1},
        {Qt::Key_Home, Qt::AltModifier, "INDEX.HTM", 2, 0}, // a new page: forward forgotten
    };
    for (const auto& step : steps) {
        QTest::keyClick(&form, step.key, step.modifiers);
        EXPECT_EQ(form.Pages().CurrentPage(), step.page) << static_cast<int>(step.key);
        EXPECT_EQ(form.Pages().BackList().size(), step.back) << step.page;
        EXPECT_EQ(form.Pages().ForwardList().size(), step.forward) << step.page;
    }
    EXPECT_EQ(form.windowTitle(), "Index - Test web");
    QTest::keyClick(&form, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form.windowTitle(), "Docs B - Test web");
    // Alt+Left has just put a page on the forward list, so the zero below shows that following a
    // link clears it, as Home did.
    follow(form, "../index.htm");
    EXPECT_EQ(form.Pages().ForwardList().size(), 0u);
}

// The Menu key opens the page's pop-up menu at the link Tab reached.
TEST(MainForm, TheMenuKeyOpensThePagesPopUpMenu) {
    WebFile file;
    Form form(file.start());
    ASSERT_TRUE(showFocused(form));
    QTest::keyClick(form.Viewer(), Qt::Key_Tab);
    // The focused item is used as an index into PageItems below, so it must not be negative.
    ASSERT_GE(form.Viewer()->FocusedItem(), 0);
    QTest::keyClick(form.Viewer(), Qt::Key_Menu);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->actions().front()->text(), "Select &All");
    const layout::TPageItem& link =
        form.Viewer()->PageItems()[static_cast<std::size_t>(form.Viewer()->FocusedItem())];
    // The item's bounds are in page coordinates. PanelRect turns them into the panel's and
    // mapToGlobal into the screen's, where the position of a pop-up menu is given.
    const QPoint at = form.Viewer()->PaintPanel()->mapToGlobal(
        form.Viewer()->PanelRect(link.Bounds()).bottomLeft());
    EXPECT_EQ(popup->pos(), at);
    // An open pop-up menu takes the keyboard and the mouse, so it is closed before the test ends.
    popup->close();
}

// The keyboard alone: Tab to the link, Enter follows it as a click does,
// Backspace comes back.
TEST(MainForm, EnterOnALinkFollowsItAsAClickDoes) {
    WebFile file;
    Form form(file.start());
    ASSERT_TRUE(showFocused(form));
    // Tab both focuses the first link and shows its target in the status line, as pointing at it
    // with the mouse does.
    QTest::keyClick(form.Viewer(), Qt::Key_Tab);
    EXPECT_EQ(form.StatusLine()->text(), "docs/b.htm");
    QTest::keyClick(form.Viewer(), Qt::Key_Return);
    EXPECT_EQ(form.Pages().CurrentPage(), "docs\\b.htm");
    EXPECT_EQ(form.windowTitle(), "Docs B - Test web");
    QTest::keyClick(form.Viewer(), Qt::Key_Backspace);
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
}

// Backspace belongs to a control of the page while it has the keyboard.
TEST(MainForm, BackspaceInAFormControlStaysThere) {
    WebFile file;
    Form form(file.start());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "form.htm", handled);
    form.Viewer()->PaintPanel()->repaint(); // the controls show where they are painted
    auto* box = form.Viewer()->PaintPanel()->findChild<QAbstractButton*>();
    ASSERT_TRUE(box);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(form.Pages().CurrentPage(), "form.htm");
    // The same key now goes to the page itself and means Back, which shows that only the control's
    // focus had held it.
    form.Viewer()->setFocus();
    QTest::keyClick(form.Viewer(), Qt::Key_Backspace);
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
}

// The author of a clean-screen web left the reader the page's links alone:
// the keys of the menus and of the browsers go with the menu.
TEST(MainForm, ACleanScreenWebKeepsOnlyThePagesLinks) {
    WebFile clean(Ordinary | F::CleanScreen);
    Form form(clean.start());
    // A link still works here, and it leaves an entry on the Back list. The keys below would thus
    // have somewhere to go if they were still active.
    ASSERT_TRUE(showFocused(form));
    follow(form, "docs/b.htm");
    // The first entry names std::pair so that the list has an element type to deduce; the others
    // take it over.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_B, Qt::ControlModifier},
                                         {Qt::Key_Left, Qt::AltModifier},
                                         {Qt::Key_Backspace, Qt::NoModifier},
                                         {Qt::Key_Home, Qt::AltModifier}}) {
        QTest::keyClick(&form, key, modifiers);
        EXPECT_EQ(form.Pages().CurrentPage(), "docs\\b.htm") << static_cast<int>(key);
    }
}

TEST(MainForm, QpExitClosesOnlyACleanScreenWeb) {
    WebFile clean(Ordinary | F::CleanScreen);
    Form form(clean.start());
    form.show();
    EXPECT_FALSE(form.menuBar()->isVisible());
    EXPECT_FALSE(form.SpeedBar()->isVisible());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "#QPEXIT", handled);
    EXPECT_FALSE(form.isVisible());
    // The first window was closed by the link, so the close key needs a window of its own. It
    // works although the other keys of the menus are gone.
    Form again(clean.start());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QTest::keyClick(&again, Qt::Key_F4, Qt::AltModifier); // the system's close key
    EXPECT_FALSE(again.isVisible());

    // In a web with its menu the same link must not close the window under the reader.
    WebFile ordinary;
    Form stays(ordinary.start());
    stays.show();
    stays.Links().HotSpotClick(stays.Viewer(), "#QPEXIT", handled);
    EXPECT_TRUE(stays.isVisible());
}

TEST(MainForm, ImagesComeFromTheStoreBesideTheirPage) {
    WebFile file;
    Form form(file.start());
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), "docs/b.htm", handled);
    platform::BitmapPtr bitmap;
    // Any value other than -1 would do: it shows below whether the request set the colour or left
    // it alone.
    platform::Colour colour = 7;
    form.Links().BitmapRequest(form.Viewer(), "../pics/logo.bmp", bitmap, colour);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 1);
    EXPECT_EQ(colour, -1);
    bitmap = nullptr;
    colour = 7;
    form.Links().BitmapRequest(form.Viewer(), "none.gif", bitmap, colour);
    EXPECT_FALSE(bitmap);
    EXPECT_EQ(colour, 7); // unchanged when nothing is found
}

// The length of 18 is passed because the bytes contain zeros: 10 of "MZ program" and 8 of trailer.
// The magic announces a web, so unlike a plain program this one must report an error, and it then
// opens in authoring mode.
TEST(MainForm, ADamagedStoreIsReportedAndTheWindowStaysUsable) {
    // The trailer's magic after a directory offset far outside the file.
    PlainFile file(std::string("MZ program\xff\xff\0\0\xEF\x51\x2A\x01", 18));
    Form form(file.start());
    EXPECT_FALSE(form.WebMode());
    EXPECT_TRUE(form.FormShow());
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.errors[0].startsWith("This program's web cannot be read"));
}

// FormShow returns false to say that the window is not to be used, and EndStatus gives the exit
// code that goes with it.
TEST(MainForm, AnExpiredWebEndsWithItsMessage) {
    WebFile file(Ordinary | F::Expires);
    Form form(file.start());
    EXPECT_FALSE(form.FormShow());
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.errors[0].startsWith("This document expired on "));
    EXPECT_EQ(form.EndStatus(), 1); // a failure, unlike a hand-off
}

} // namespace
