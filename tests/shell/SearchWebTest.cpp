// Search Web in the main window: a folder indexed in the background, a
// compiled web's stored index, and one that is damaged.
#include "shell/MainForm.h"
#include "shell/Pages.h"

#include "search/CompileIndexer.h"
#include "search/WebIndex.h"
#include "shell/SearchPanel.h"
#include "store/SearchEntry.h"
#include "store/WebWriter.h"
#include "tests/support/TestForm.h"
#include "tests/web/WebFixture.h"
#include "viewer/HtmlViewer.h"
#include "web/WebSearch.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using testsupport::Form;
using testsupport::start;

// Types the query into the panel and waits for the list.
shell::TSearchPanel* search(Form& form, const QString& query) {
    // The action is triggered before the panel is looked up, so the lookup also works if the panel
    // exists only once the search has been opened.
    form.action("mSearchWeb")->trigger();
    auto* panel = form.findChild<shell::TSearchPanel*>();
    auto* field = panel->findChild<QLineEdit*>("ebSearch");
    field->setText(query);
    QTest::keyClick(field, Qt::Key_Return);
    auto* status = panel->findChild<QLabel*>("lSearchStatus");
    // qWaitFor keeps the event loop running for up to 10 seconds, so results from background
    // indexing can arrive meanwhile. EXPECT is used because an ASSERT can't return from a function
    // that has a result; after a timeout the panel is still handed back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains("found"); }, 10000))
        << status->text().toStdString();
    return panel;
}

// Creates the missing folders, then replaces any earlier content. The stream is a temporary that
// closes at the end of its statement, so the file is complete when this returns; binary mode keeps
// the bytes as given.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(SearchWeb, AFolderIsIndexedAndTheChosenPageShowsItsMatch) {
    QTemporaryDir dir;
    const fs::path root = dir.filePath("web").toStdString();
    write(root / "index.htm", "<title>Start</title><a href=\"animals/fox.htm\">Animals</a>");
    write(root / "animals" / "fox.htm",
          "<title>The fox</title><p>Some text first. The quick brown fox jumps.");
    write(root / "animals" / "dog.htm", "<title>Dogs</title><p>A lazy dog and a brown hen.");
    write(dir.filePath("program").toStdString(), "MZ no web here");

    Form form(start(dir.filePath("program")));
    form.Pages().LoadPage((root / "index.htm").string(), form.Viewer());
    ASSERT_TRUE(form.action("mSearchWeb")->isVisible());
    shell::TSearchPanel* panel = search(form, "brown");
    EXPECT_FALSE(form.findChild<QDockWidget*>("SidePanel")->isHidden());
    ASSERT_EQ(panel->count(), 2);

    search(form, "\"quick brown\"");
    ASSERT_EQ(panel->count(), 1);
    form.action("mNextResult")->trigger();
    EXPECT_EQ(fs::path(form.Viewer()->LoadedFile()), root / "animals" / "fox.htm");
    EXPECT_EQ(form.Viewer()->SelectionLength(), 11) << "the phrase is selected";

    if (const QByteArray shot = qgetenv("QP_SEARCH_SHOT"); !shot.isEmpty()) {
        form.resize(900, 500);
        form.show();
        QTest::qWait(200);
        form.grab().save(QString::fromLocal8Bit(shot));
    }

    // An edited page is found anew once Reload has seen it.
    write(root / "animals" / "fox.htm", "<title>The fox</title><p>A red fox sleeps.");
    fs::last_write_time(root / "animals" / "fox.htm",
                        fs::last_write_time(root / "index.htm") + std::chrono::seconds(5));
    form.Pages().Reload();
    search(form, "red fox");
    EXPECT_EQ(panel->count(), 1);
    search(form, "quick");
    EXPECT_EQ(panel->count(), 0);
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

TEST(SearchWeb, AChapterShownStillSearchesTheWholeWebOpened) {
    QTemporaryDir dir;
    const fs::path root = dir.filePath("web").toStdString();
    write(root / "index.htm", "<title>Start</title><p>The zebra lives here.");
    write(root / "animals" / "fox.htm", "<title>The fox</title><p>A zebra and a fox.");
    write(dir.filePath("program").toStdString(), "MZ no web here");

    Form form(
        start(dir.filePath("program"), QString::fromStdString((root / "index.htm").string())));
    ASSERT_TRUE(form.FormShow());
    form.Pages().LoadPage("animals/fox.htm", form.Viewer());
    ASSERT_EQ(fs::path(form.Viewer()->LoadedFile()), root / "animals" / "fox.htm");
    EXPECT_EQ(search(form, "zebra")->count(), 2);
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

// A program file with a web, its index stored or damaged. The index holds
// every page, as webs compiled before protected pages were left out of it
// did: SECRET.HTM needs a library the reader does not have.
std::string compiledWeb(bool damaged) {
    store::TCompDef secret;
    secret.SecurityDLL = "secure";
    secret.SecurityLevel = 5;
    secret.SecurityAlternate = "INDEX.HTM";
    const std::vector<webtest::StoredFile> pages = {
        {"INDEX.HTM", "<title>Index</title><p>Welcome to the web."},
        {"GUIDE\\ZEBRA.HTM", "<title>Zebra</title><p>Stripes of a zebra."},
        {"SECRET.HTM", "<title>Secret</title><p>The treasure lies under the oak.", secret}};
    search::SearchIndex index;
    std::vector<webtest::StoredFile> files;
    for (const auto& page : pages) {
        index.add(page.name, search::extractPageText(page.data));
        files.push_back(page);
    }
    auto image = index.image();
    if (damaged) image.resize(image.size() / 3);
    files.push_back(
        {std::string(store::SearchIndexEntry), std::string(image.begin(), image.end())});
    store::WebOptions options;
    options.StartPage = "INDEX.HTM";
    options.WebFlags = store::WebFlags::CopyEnabled | store::WebFlags::ToolbarShown;
    webtest::Web web(files, options);
    return std::string(web.bytes().begin(), web.bytes().end());
}

TEST(SearchWeb, ACompiledWebUsesItsStoredIndex) {
    for (bool damaged : {false, true}) {
        QTemporaryDir dir;
        std::ofstream(dir.filePath("web.exe").toStdString(), std::ios::binary)
            << compiledWeb(damaged);
        Form form(start(dir.filePath("web.exe")));
        ASSERT_TRUE(form.WebMode());
        form.action("mSearchWeb")->trigger();
        auto* panel = form.findChild<shell::TSearchPanel*>();
        auto* status = panel->findChild<QLabel*>("lSearchStatus");
        if (damaged) {
            EXPECT_TRUE(status->text().startsWith("The search index cannot be read"))
                << status->text().toStdString();
            // Browsing is not affected.
            EXPECT_TRUE(form.Pages().LoadPage("guide\\zebra.htm", form.Viewer()));
            EXPECT_EQ(form.Viewer()->PageTitle(), "Zebra");
            continue;
        }
        // Neither the secret nor its alternate is found by the secret's words.
        EXPECT_EQ(search(form, "treasure")->count(), 0);
        EXPECT_EQ(search(form, "welcome")->count(), 1);
        search(form, "zebra");
        ASSERT_EQ(panel->count(), 1);
        form.action("mNextResult")->trigger();
        EXPECT_EQ(form.Pages().CurrentPage(), "GUIDE\\ZEBRA.HTM");
        EXPECT_EQ(form.Viewer()->SelectionLength(), 5);
    }
}

// The search lists a page exactly when the window shows that page for its
// name. SECRET's alternate is named by its bare file name, which only the
// file-name fall-back of loading finds in DOCS; the index holds every page,
// as webs compiled before protected pages were left out of it did.
TEST(SearchWeb, TheSearchListsWhatTheWindowShows) {
    auto guarded = [](const char* alternate) {
        store::TCompDef d;
        d.SecurityDLL = "secure";
        d.SecurityLevel = 5;
        d.SecurityAlternate = alternate;
        return d;
    };
    struct Page {
        const char* name;
        const char* title;
        const char* word; // only this page holds it
        store::TCompDef def;
        const char* shown; // the title the window shows for the name, "" for none
    };
    const std::vector<Page> pages = {
        {"INDEX.HTM", "Index", "start", {}, "Index"},
        {"DOCS\\WELCOME.HTM", "Welcome", "welcome", {}, "Welcome"},
        {"SECRET.HTM", "Secret", "treasure", guarded("welcome.htm"), "Welcome"},
        {"CLOSED.HTM", "Closed", "vault", guarded(""), ""},
        {"LOOP.HTM", "Loop", "circle", guarded("loop.htm"), ""},
    };
    search::SearchIndex index;
    std::vector<webtest::StoredFile> files;
    for (const Page& p : pages) {
        const std::string html = std::string("<title>") + p.title + "</title><p>" + p.word;
        index.add(p.name, search::extractPageText(html));
        files.push_back({p.name, html, p.def});
    }
    const auto image = index.image();
    files.push_back(
        {std::string(store::SearchIndexEntry), std::string(image.begin(), image.end())});
    store::WebOptions options;
    options.StartPage = "INDEX.HTM";
    options.WebFlags = store::WebFlags::ToolbarShown;
    webtest::Web web(files, options);
    QTemporaryDir dir;
    std::ofstream(dir.filePath("web.exe").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(web.bytes().data()),
               static_cast<std::streamsize>(web.bytes().size()));

    Form form(start(dir.filePath("web.exe")));
    for (const Page& p : pages) {
        const bool listed = search(form, p.word)->count() == 1;
        const std::string title =
            form.Pages().LoadPage(p.name, form.Viewer()) ? form.Viewer()->PageTitle() : "";
        EXPECT_EQ(title, p.shown) << p.name;
        EXPECT_EQ(listed, title == p.title) << p.name << " shows as " << title;
    }
}

// A reader whose library opens a protected page has it indexed on a thread
// of its own when first searching, beside the stored index, which holds
// nothing of it (as a compile leaves it out).
TEST(WebSearch, ProtectedPagesALibraryOpensAreIndexedWhenFirstWanted) {
    store::TCompDef secret;
    secret.SecurityDLL = "secure";
    secret.SecurityLevel = 5;
    const std::string index = "<title>Index</title><p>Welcome to the web.";
    search::SearchIndex stored;
    stored.add("INDEX.HTM", search::extractPageText(index));
    const auto image = stored.image();
    webtest::Web web(
        {{"INDEX.HTM", index},
         {"SECRET.HTM", "<title>Secret</title><p>Under the oak.", secret},
         {std::string(store::SearchIndexEntry), std::string(image.begin(), image.end())}});
    QTemporaryDir dir;
    const QString program = dir.filePath("web.exe");
    std::ofstream(program.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(web.bytes().data()),
               static_cast<std::streamsize>(web.bytes().size()));
    for (int level : {4, 5}) {
        web::TWebSearch search(program, web.reader(), [level](const store::TCompDef& def) {
            return level >= def.SecurityLevel;
        });
        search.start();
        // Without the library there is nothing to index: the stored index opens at once.
        EXPECT_EQ(search.ready(), level == 4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return search.ready(); }, 10000))
            << search.error().toStdString();
        EXPECT_EQ(search.search("oak", 10).size(), level == 5 ? 1u : 0u) << level;
        EXPECT_EQ(search.search("welcome", 10).size(), 1u) << level;
    }
}

// A web compiled now stores its index in pages read where they lie: when
// protected pages a library opens are indexed on a thread of its own, the
// stored parts go on reading that thread's file after it ends.
TEST(WebSearch, StoredPartsIndexedOnTheThreadStayReadable) {
    store::TCompDef secret;
    secret.SecurityDLL = "secure";
    secret.SecurityLevel = 5;
    const std::vector<webtest::StoredFile> pages = {
        {"INDEX.HTM", "<title>Index</title><p>Welcome to the web."},
        {"OPEN.HTM", "<title>Open</title><p>An open page under the oak."},
        {"SECRET.HTM",
         "<!--SecurityDLL=secure--><!--SecurityLevel=5--><title>Secret</title>"
         "<p>Under the oak.",
         secret}};
    platform::MemoryStream bytes;
    bytes.write(std::vector<std::uint8_t>{'M', 'Z'});
    store::TCompress compressor;
    store::WebWriter writer(bytes, compressor);
    search::CompileIndexer indexer(2);
    for (const auto& page : pages) {
        platform::MemoryStream source(
            std::vector<std::uint8_t>(page.data.begin(), page.data.end()));
        writer.addFile(page.name, source, page.fields);
        indexer.addPage(page.name, source.bytes());
    }
    writer.addBlock(std::string(store::SearchIndexEntry), indexer.finish({})->writeBlock);
    store::WebOptions options;
    options.StartPage = "INDEX.HTM";
    writer.finish(options);
    QTemporaryDir dir;
    const QString program = dir.filePath("web.exe");
    std::ofstream(program.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.bytes().data()),
               static_cast<std::streamsize>(bytes.bytes().size()));
    store::WebReader reader(bytes);
    web::TWebSearch search(program, reader, [](const store::TCompDef&) { return true; });
    search.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.ready(); }, 10000))
        << search.error().toStdString();
    EXPECT_EQ(search.search("oak", 10).size(), 2u);
    EXPECT_EQ(search.search("welcome", 10).size(), 1u);
}

} // namespace

namespace {

// Every row is as high as its text needs at the width the list shows it at,
// whatever width the panel is dragged to: no line to spare, none cut off.
TEST(SearchPanel, RowsFitTheirTextAtEveryWidth) {
    shell::TSearchPanel panel;
    panel.resize(300, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    search::SearchHit hit;
    hit.name = "ORDER\\SEND.HTM";
    hit.title = "Order form - send your order";
    hit.snippet = {"Your ", "order", " is ready. Both pages of the ", "order",
                   " are kept together. What shall..."};
    panel.showHits({hit, hit, hit}, [](const std::string& n) { return QString::fromStdString(n); });
    auto* list = panel.findChild<QListWidget*>("lbResults");
    for (int width = 150; width <= 450; width += 3) {
        panel.resize(width, 400);
        QCoreApplication::processEvents();
        list->doItemsLayout();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            auto* label = qobject_cast<QLabel*>(list->itemWidget(item));
            ASSERT_TRUE(label);
            const QRect row = list->visualItemRect(item);
            EXPECT_EQ(row.height(), label->heightForWidth(row.width()) + 4)
                << "panel " << width << ", row " << i;
        }
    }
}

} // namespace
