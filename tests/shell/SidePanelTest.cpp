// The side panel of the window, used from the keyboard: its contents follow
// the page shown, the index filters as the reader types, bookmarks stay
// with their web, and the author's options decide whether it shows.
#include "shell/SidePanel.h"
#include "shell/MainForm.h"
#include "shell/Pages.h"

#include "store/SearchEntry.h"
#include "tests/support/TestForm.h"
#include "tests/web/WebFixture.h"
#include "viewer/HtmlViewer.h"
#include "web/WebNavigation.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testsupport::Form;
using testsupport::start;

// The eighty paragraphs give the page a length to scroll through, which the bookmark test needs
// for a position above zero. Both arguments go into the markup unescaped, so a double quote in the
// keywords would end the attribute early.
std::string longPage(const std::string& title, const std::string& keywords = {}) {
    std::string html = "<title>" + title + "</title><meta name=keywords content=\"" + keywords +
                       "\"><h1>" + title + "</h1>";
    for (int i = 0; i < 80; ++i) html += "<p>Line " + std::to_string(i) + " of " + title;
    return html;
}

// A compiled web with a contents page and its navigation stored as a
// compile stores it; `flags` are its options.
class PanelWeb {
public:
    // Gathers, codes and writes everything at once, so a finished object already has a program
    // that a form can open. The caption matters beyond display: the key under which bookmarks are
    // looked up is made from it, so webs that must not share bookmarks need different captions.
    explicit PanelWeb(std::uint16_t flags = store::WebFlags::CopyEnabled |
                                            store::WebFlags::ToolbarShown,
                      const std::string& caption = "Panel web") {
        store::TCompDef locked;
        locked.SecurityDLL = "secure";
        locked.SecurityLevel = 5;
        // Names are stored in upper case with backslashes while the links in TOC.HTM use lower
        // case and slashes, and the tests expect them to meet. The start page's keyword literal is
        // split after the accented letter because a hex escape takes in all hex digits that
        // follow, so the c of "cole" would become part of it.
        std::vector<webtest::StoredFile> files = {
            {"INDEX.HTM", longPage("Start", "start, \xC3\xA9"
                                            "cole")},
            {"GUIDE\\ONE.HTM", longPage("One", "ecology, shared")},
            {"GUIDE\\TWO.HTM", longPage("Two", "shared")},
            {"LOCKED.HTM", longPage("Locked", "hidden"), locked},
            {"TOC.HTM", "<title>Contents</title><ul><li><a href=index.htm>Start here</a>"
                        "<li>Guide<ul><li><a href=guide/one.htm>First</a>"
                        "<li><a href=guide/two.htm>Second</a></ul>"
                        "<li><a href=locked.htm>Locked away</a></ul>"}};
        web::NavigationGatherer gatherer;
        for (const auto& f : files) {
            const std::span bytes(reinterpret_cast<const std::uint8_t*>(f.data.data()),
                                  f.data.size());
            // The compiler knows protected pages by their fields.
            auto page = web::NavigationGatherer::read(f.name, bytes);
            // LOCKED.HTM is the one file with a SecurityDLL, so it alone is marked; the tests then
            // expect neither its row "Locked away" nor its keyword "hidden".
            page.isProtected = !f.fields.SecurityDLL.empty();
            gatherer.add(f.name, std::move(page));
        }
        const auto coded = web::encodeNavigation(gatherer.finish());
        // Appended after the loop: growing the vector inside it would invalidate the iteration,
        // and the navigation entry would be read as a page itself.
        files.push_back(
            {std::string(store::NavigationEntry), std::string(coded.begin(), coded.end())});
        store::WebOptions options;
        options.StartPage = "INDEX.HTM";
        options.WebCaption = caption;
        options.WebFlags = flags;
        webtest::Web web(files, options);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a form opens it.
        std::ofstream(dir_.filePath("web.exe").toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(web.bytes().data()),
                   static_cast<std::streamsize>(web.bytes().size()));
    }
    // Each object has a directory of its own, so two webs can both be called web.exe.
    QString program() const { return dir_.filePath("web.exe"); }

private:
    // Takes the program with it when the object goes. The tests declare the web before the forms
    // that open it, so the forms are destroyed first.
    QTemporaryDir dir_;
};

void clearSettings() {
    // The temporary writes its pending changes when it is destroyed, so the stored settings are
    // empty once this returns.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost").clear();
}

QDockWidget* dock(Form& form) {
    return form.findChild<QDockWidget*>("SidePanel");
}

// The visible rows of the tree, depth-first, indented by two blanks a level.
QStringList rows(QTreeView* tree) {
    // Read from the model, not from the view, so rows under a label that is still closed are
    // listed too: "First" appears with two blanks before it although "Guide" has not been opened
    // yet.
    QStringList out;
    // A lambda cannot name itself in its own initializer, so it gets itself as a parameter. The
    // return type has to be written out because the recursive call comes before it could be
    // deduced.
    const auto walk = [&](auto& self, const QModelIndex& parent, int depth) -> void {
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex i = tree->model()->index(r, 0, parent);
            out << QString(depth * 2, ' ') + i.data().toString();
            self(self, i, depth + 1);
        }
    };
    walk(walk, {}, 0);
    return out;
}

// Shown and active, so that its keys reach it.
void activate(Form& form) {
    form.show();
    form.activateWindow();
    // A failed wait returns from this helper alone; the test body goes on with the failure
    // recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// A new fixture is built for each test, so none finds the bookmarks, the dock's place or its
// visibility that an earlier one stored.
class SidePanel : public testing::Test {
protected:
    SidePanel() { clearSettings(); }
};

// The page changes in three ways here, by a choice in the tree, by a direct load and by Back, and
// the tree's current row is checked against the page after the last two. The focus checks matter
// because the keys after F2 go to the tree.
TEST_F(SidePanel, F2ShowsTheContentsWhichFollowTheReaderAndLeadToPages) {
    PanelWeb web;
    Form form(start(web.program()));
    ASSERT_TRUE(form.FormShow());
    activate(form);
    ASSERT_TRUE(dock(form)->isHidden()) << "hidden until asked for";
    EXPECT_EQ(form.action("mContents")->shortcut(), QKeySequence("F2"));
    QTest::keyClick(&form, Qt::Key_F2);
    ASSERT_FALSE(dock(form)->isHidden());
    auto* tree = form.findChild<QTreeView*>("tvContents");
    EXPECT_TRUE(tree->hasFocus());
    // The locked page without an alternate leads nowhere for this reader.
    EXPECT_EQ(rows(tree), (QStringList{"Start here", "Guide", "  First", "  Second"}));
    EXPECT_EQ(tree->currentIndex().data().toString(), "Start here") << "the page shown";

    // Down to the label, Right opens it, Down to "First", Enter shows it.
    for (auto key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(tree, key);
    EXPECT_EQ(form.Viewer()->PageTitle(), "One");
    // The reader moves on: the tree follows.
    ASSERT_TRUE(form.Pages().LoadPage("guide\\two.htm", form.Viewer()));
    EXPECT_EQ(tree->currentIndex().data().toString(), "Second");
    // Back returns to the page left for the contents' choice.
    form.action("mBack")->trigger();
    // Start rather than One: the direct load of the second guide page is no step of its own for
    // Back, which undoes the choice made in the tree.
    EXPECT_EQ(form.Viewer()->PageTitle(), "Start");
    EXPECT_EQ(tree->currentIndex().data().toString(), "Start here");

    // F2 again, from inside the panel, hides it and gives the page the keys.
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_TRUE(dock(form)->isHidden());
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

TEST_F(SidePanel, TheIndexFiltersAsTheReaderTypesAndOffersAChoice) {
    PanelWeb web;
    Form form(start(web.program()));
    ASSERT_TRUE(form.FormShow());
    activate(form);
    form.action("mContents")->trigger();
    auto* tabs = form.findChild<QTabWidget*>("SidePanelTabs");
    // Tabs are addressed by position, 1 for the index here and 3 for the bookmarks further down,
    // so a tab inserted before them shifts these numbers.
    tabs->setCurrentIndex(1);
    auto* field = form.findChild<QLineEdit*>("ebIndex");
    auto* keywords = form.findChild<QListView*>("lbKeywords");
    auto* topics = form.findChild<QListWidget*>("lbTopics");
    const auto listed = [&] {
        QStringList out;
        for (int r = 0; r < keywords->model()->rowCount(); ++r)
            out << keywords->model()->index(r, 0).data().toString();
        return out;
    };
    // The accented word sorts as if it began with a plain e: "ecole" comes before "ecology" at the
    // fifth letter, where a comparison by code point would put it last. "shared" is listed once
    // although two pages have it.
    EXPECT_EQ(listed(), (QStringList{"\u00E9cole", "ecology", "shared", "start"}))
        << "never a locked page's keyword";
    QTest::keyClicks(field, "EC");
    // Neither case nor accent counts in the match, so the typed capitals find both words.
    EXPECT_EQ(listed(), (QStringList{"\u00E9cole", "ecology"}));
    // Down picks the second while the field keeps the keys; Enter shows it.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    // "ecology" belongs to one page, so Enter goes there without offering a choice.
    EXPECT_EQ(form.Viewer()->PageTitle(), "One");

    // Emptied first so that the new letters do not follow "EC". They leave "shared", a keyword of
    // both guide pages, and Enter then has to open the list of topics.
    field->clear();
    QTest::keyClicks(field, "sh");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_FALSE(topics->isHidden()) << "two pages to choose from";
    ASSERT_EQ(topics->count(), 2);
    EXPECT_TRUE(topics->hasFocus());
    QTest::keyClick(topics, Qt::Key_Down);
    QTest::keyClick(topics, Qt::Key_Return);
    EXPECT_EQ(form.Viewer()->PageTitle(), "Two");
}

// Each run has its own block, so its form is destroyed before the next one starts and whatever the
// next one lists must have come from storage.
TEST_F(SidePanel, BookmarksAreKeptPerWebWithTheirPlace) {
    // The second web has the same pages and flags and differs in its caption.
    PanelWeb web, other(store::WebFlags::CopyEnabled | store::WebFlags::ToolbarShown, "Another");
    std::int32_t position = 0;
    {
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        activate(form);
        ASSERT_TRUE(form.Pages().LoadPage("guide\\one.htm", form.Viewer()));
        form.Viewer()->SetScrollPosition(300);
        // Read back instead of taken as 300, so the second run is compared with the place the
        // viewer really reached.
        position = form.Viewer()->ScrollPosition();
        ASSERT_GT(position, 0);
        // One bookmark is added by the key and the next by the menu action, which covers both ways
        // in.
        QTest::keyClick(&form, Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(form.Pages().LoadPage("guide\\two.htm", form.Viewer()));
        form.action("mAddBookmark")->trigger();
        auto* list = form.findChild<QListWidget*>("lbBookmarks");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "One");
        // Renamed, then moved up, as the reader does it in the list.
        list->item(1)->setText("The second");
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(list->item(0)->text(), "The second");
    }
    {
        // A new run of the same web has them, in that order, and Delete
        // removes one.
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        activate(form);
        auto* tabs = form.findChild<QTabWidget*>("SidePanelTabs");
        form.action("mContents")->trigger();
        tabs->setCurrentIndex(3);
        auto* list = form.findChild<QListWidget*>("lbBookmarks");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "One");
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(form.Viewer()->PageTitle(), "One");
        EXPECT_EQ(form.Viewer()->ScrollPosition(), position);
        // Row 0 is "The second" after the move in the first run, so "One" is what stays.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Delete);
        ASSERT_EQ(list->count(), 1);
    }
    {
        Form form(start(other.program()));
        ASSERT_TRUE(form.FormShow());
        form.action("mContents")->trigger();
        form.findChild<QTabWidget*>("SidePanelTabs")->setCurrentIndex(3);
        EXPECT_EQ(form.findChild<QListWidget*>("lbBookmarks")->count(), 0)
            << "another web's bookmarks are its own";
    }
    // Asks the store without a form: two were added and one deleted, so one is left. The key must
    // be built from PanelWeb's default caption.
    EXPECT_EQ(web::loadBookmarks(web::compiledWebKey(0, "Panel web")).size(), 1u);
}

TEST_F(SidePanel, WhereTheReaderLeftItIsKept) {
    PanelWeb web;
    {
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        activate(form);
        form.action("mContents")->trigger();
        // Adding a dock that the window already has moves it to the new area.
        form.addDockWidget(Qt::RightDockWidgetArea, dock(form));
    }
    Form form(start(web.program()));
    ASSERT_TRUE(form.FormShow());
    // isHidden() tells whether the dock itself was hidden, so it serves here although this form is
    // never passed to activate().
    EXPECT_FALSE(dock(form)->isHidden());
    EXPECT_EQ(form.dockWidgetArea(dock(form)), Qt::RightDockWidgetArea);
}

TEST_F(SidePanel, TheAuthorsOptionsDecideWhetherItShows) {
    namespace F = store::WebFlags;
    // Stored before any form exists, so that a hidden panel below is the work of the web's flags
    // and not of empty settings.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost")
        .setValue("SidePanel/Visible", true);
    {
        // Clean screen: hidden at the start whatever was left, yet F2 has it.
        PanelWeb web(F::CopyEnabled | F::CleanScreen | F::ToolbarShown);
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        EXPECT_TRUE(dock(form)->isHidden());
        // The shortcut is waited for, with events running, because it need not exist yet when
        // FormShow() returns.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form.findChild<QShortcut*>("ContentsKey") != nullptr; }, 2000));
        auto* key = form.findChild<QShortcut*>("ContentsKey");
        // Emitted directly, since this form is not activated and a key press might not reach it.
        emit key->activated();
        EXPECT_FALSE(dock(form)->isHidden());
    }
    {
        PanelWeb web(F::CopyEnabled);
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        EXPECT_TRUE(dock(form)->isHidden()) << "no toolbar: hidden at the start";
        EXPECT_TRUE(form.action("mContents")->isVisible());
    }
    {
        // Turned off: no contents, index or bookmarks; the search still
        // shows there alone.
        PanelWeb web(F::CopyEnabled | F::ToolbarShown | F::NoPanel);
        Form form(start(web.program()));
        ASSERT_TRUE(form.FormShow());
        EXPECT_FALSE(form.action("mContents")->isVisible());
        // Triggering the action although it is hidden must not open the dock either.
        form.action("mContents")->trigger();
        EXPECT_TRUE(dock(form)->isHidden());
        form.action("mSearchWeb")->trigger();
        EXPECT_FALSE(dock(form)->isHidden());
        auto* tabs = form.findChild<QTabWidget*>("SidePanelTabs");
        // Tests both directions at once: the search tab must be visible and the others must not.
        // Tabs are told apart by their label, so renaming "Search" means changing this too.
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_EQ(tabs->isTabVisible(i), tabs->tabText(i) == "Search") << i;
    }
}

// A compiled web previewed in an authoring window brings its own options.
TEST_F(SidePanel, APreviewedWebWithoutThePanelShowsOnlyTheSearch) {
    PanelWeb web(store::WebFlags::CopyEnabled | store::WebFlags::ToolbarShown |
                 store::WebFlags::NoPanel);
    QTemporaryDir dir;
    // The file begins like a program but holds no web, so the form starts in authoring mode.
    std::ofstream(dir.filePath("program").toStdString()) << "MZ no web here";
    Form form(start(dir.filePath("program")));
    auto* tabs = form.findChild<QTabWidget*>("SidePanelTabs");
    // Checked before the preview, so that the loop below shows a change made by the previewed
    // web's options.
    EXPECT_TRUE(tabs->isTabVisible(0)) << "authoring mode has the contents";
    form.PreviewWeb(web.program());
    ASSERT_TRUE(form.WebMode());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->isTabVisible(i), tabs->tabText(i) == "Search") << i;
}

} // namespace
