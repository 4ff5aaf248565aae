/*
 * Fills a dock with Contents, Index and Bookmarks tabs, beside a Search tab added from outside,
 * and keeps them in step with the page shown. EnsureNavigation reads the web's navigation when a
 * tab first needs it, and two item models then serve the views straight from that data. Choosing a
 * row ends in a page load, and the pages' shown hook brings control back to PageShown, which
 * selects the matching node or starts over for another folder. Bookmarks are held per web under a
 * key. Start must follow the building of the tabs, for until then no layout change is saved.
 */
#include "shell/SidePanel.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "platform/Windows1252.h"
#include "store/WebDirectory.h"
#include "viewer/HtmlViewer.h"
#include "web/PageAccess.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>

namespace shell {

namespace fs = std::filesystem;

// The contents tree over the nodes of a web's navigation, read as the view
// asks: a tree of tens of thousands of entries opens at once.
class TContentsModel : public QAbstractItemModel {
public:
    // Only a reference is kept, so the navigation must outlive the model and stay at its address.
    explicit TContentsModel(const web::WebNavigation& nav) : nav_(nav) {}

    // The internal id of an index is the node's number in nav_.nodes, not its row. With roots {0,
    // 5}, row 1 at the top level carries the id 5.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const std::vector<int>& list = children(parent);
        if (column != 0 || row < 0 || row >= int(list.size())) return {};
        return createIndex(row, 0, quintptr(list[std::size_t(row)]));
    }
    // A root node has a negative parent number, which becomes the invalid index Qt uses for the
    // top level.
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        const int up = nav_.nodes[child.internalId()].parent;
        return up < 0 ? QModelIndex() : indexOf(up);
    }
    // By Qt's convention only column 0 has children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.column() > 0 ? 0 : int(children(parent).size());
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return QString::fromStdString(node(index).text);
    }
    // The index must be valid, since its id is used as a subscript unchecked.
    const web::ContentsNode& node(const QModelIndex& index) const {
        return nav_.nodes[index.internalId()];
    }
    // An index needs the row as well as the id, so the node is looked up among its siblings: node
    // 7 under a parent with children {4, 7, 9} gets row 1. The node must be listed by its parent,
    // or among the roots.
    QModelIndex indexOf(int n) const {
        const int up = nav_.nodes[std::size_t(n)].parent;
        const std::vector<int>& siblings =
            up < 0 ? nav_.roots : nav_.nodes[std::size_t(up)].children;
        const auto at = std::find(siblings.begin(), siblings.end(), n);
        return createIndex(int(at - siblings.begin()), 0, quintptr(n));
    }

private:
    const std::vector<int>& children(const QModelIndex& parent) const {
        return parent.isValid() ? nav_.nodes[parent.internalId()].children : nav_.roots;
    }
    const web::WebNavigation& nav_;
};

// The keywords the filter leaves: a range of the sorted index.
class TIndexModel : public QAbstractListModel {
public:
    // Before the first filter the range covers the whole index.
    explicit TIndexModel(const web::WebNavigation& nav) : nav_(nav), last_(nav.index.size()) {}
    // The reset pair makes attached views drop their indexes and current row, so the caller has to
    // choose a row again afterwards.
    void filter(const QString& typed) {
        beginResetModel();
        std::tie(first_, last_) = nav_.filter(typed);
        endResetModel();
    }
    // The list is flat, so a valid parent has no rows.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(last_ - first_);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return QString::fromStdString(entry(index.row()).keyword);
    }
    // Rows count from the start of the filtered range: with first_ at 40, row 3 is entry 43. The
    // row must lie within rowCount.
    const web::IndexEntry& entry(int row) const { return nav_.index[first_ + std::size_t(row)]; }

private:
    const web::WebNavigation& nav_;
    std::size_t first_ = 0, last_ = 0;
};

namespace {

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost");
}

// A line edit gets stretch 0, which leaves the spare height to the lists and trees.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    for (QWidget* w : widgets) layout->addWidget(w, qobject_cast<QLineEdit*>(w) ? 0 : 1);
    return page;
}

QString label(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TSidePanel::TSidePanel(TWindowContext& context, TPages& pages, QMainWindow* window)
    : QObject(window), context_(context), pages_(pages), window_(window) {
    tabs_ = new QTabWidget;
    tabs_->setObjectName("SidePanelTabs");
    // The panel is as wide as its four tabs' names, which stay whole.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    dock_ = new QDockWidget("Contents", window);
    dock_->setObjectName("SidePanel");
    dock_->setWidget(tabs_);
    dock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock_);
    dock_->hide();
    // QMainWindow lists its docks' toggle actions in its own context menu; hiding this one keeps
    // the panel out of it.
    dock_->toggleViewAction()->setVisible(false);
    BuildTabs();
    // Connected only after BuildTabs, because adding the first tab already changes the current one
    // and would start the reading of the navigation.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (tabs_->currentWidget() == contentsTab_ || tabs_->currentWidget() == indexTab_)
            EnsureNavigation();
        if (tabs_->currentWidget() == bookmarksTab_) LoadBookmarks();
        Remember();
    });
    connect(dock_, &QDockWidget::dockLocationChanged, this, [this] { Remember(); });
    connect(dock_, &QDockWidget::topLevelChanged, this, [this] { Remember(); });
    connect(dock_, &QDockWidget::visibilityChanged, this, [this] { Remember(); });
    // The handler found here is kept and runs first, so that others who listen for a shown page
    // still hear of it.
    const auto previous = pages_.shown;
    pages_.shown = [this, previous] {
        if (previous) previous();
        PageShown();
    };
}

TSidePanel::~TSidePanel() = default;

void TSidePanel::BuildTabs() {
    tvContents_ = new QTreeView;
    tvContents_->setObjectName("tvContents");
    tvContents_->setHeaderHidden(true);
    // Equal heights let the view measure one row instead of all of them, which matters for very
    // large trees.
    tvContents_->setUniformRowHeights(true);
    connect(tvContents_, &QTreeView::activated, this, &TSidePanel::ShowNode);
    connect(tvContents_, &QTreeView::clicked, this, &TSidePanel::ShowNode);
    contentsTab_ = column({tvContents_});

    ebIndex_ = new QLineEdit;
    ebIndex_->setObjectName("ebIndex");
    ebIndex_->setPlaceholderText("Type a keyword");
    ebIndex_->setClearButtonEnabled(true);
    lbKeywords_ = new QListView;
    lbKeywords_->setObjectName("lbKeywords");
    lbKeywords_->setUniformItemSizes(true);
    lbTopics_ = new QListWidget;
    lbTopics_->setObjectName("lbTopics");
    lbTopics_->setMaximumHeight(120);
    lbTopics_->hide();
    connect(ebIndex_, &QLineEdit::textChanged, this, &TSidePanel::IndexFiltered);
    // Enter acts on the current keyword, which IndexFiltered has set to the first match unless the
    // arrow keys moved it.
    connect(ebIndex_, &QLineEdit::returnPressed, this, [this] {
        if (keywords_ && keywords_->rowCount({}) > 0)
            KeywordChosen(lbKeywords_->currentIndex(), true);
    });
    connect(lbKeywords_, &QListView::activated, this,
            [this](const QModelIndex& i) { KeywordChosen(i, true); });
    connect(lbKeywords_, &QListView::clicked, this,
            [this](const QModelIndex& i) { KeywordChosen(i, true); });
    connect(lbTopics_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { TopicChosen(lbTopics_->row(item)); });
    connect(lbTopics_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { TopicChosen(lbTopics_->row(item)); });
    ebIndex_->installEventFilter(this);
    indexTab_ = column({ebIndex_, lbKeywords_, lbTopics_});

    // The button and the list's edit triggers are wired here; the remaining keys named in the tool
    // tip are handled in eventFilter.
    lbBookmarks_ = new QListWidget;
    lbBookmarks_->setObjectName("lbBookmarks");
    lbBookmarks_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::DoubleClicked);
    lbBookmarks_->setToolTip("Enter shows a bookmark, F2 renames it, Delete removes it and "
                             "Ctrl+Up and Ctrl+Down move it");
    auto* add = new QPushButton("&Add the page shown");
    add->setObjectName("btAddBookmark");
    connect(add, &QPushButton::clicked, this, &TSidePanel::AddBookmark);
    connect(lbBookmarks_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowBookmark(lbBookmarks_->row(item)); });
    // itemChanged comes for a change of any item data, not just a rename. A blank title or one
    // equal to the stored title is therefore not saved.
    connect(lbBookmarks_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lbBookmarks_->row(item);
        if (row < 0 || row >= int(bookmarks_.size())) return;
        const QString title = item->text().trimmed();
        if (title.isEmpty() || title == bookmarks_[std::size_t(row)].title) return;
        bookmarks_[std::size_t(row)].title = title;
        StoreBookmarks();
    });
    lbBookmarks_->installEventFilter(this);
    bookmarksTab_ = column({lbBookmarks_, add});

    tabs_->addTab(contentsTab_, "Contents");
    tabs_->addTab(indexTab_, "Index");
    tabs_->addTab(bookmarksTab_, "Bookmarks");
}

void TSidePanel::AddSearchTab(QWidget* search) {
    // Position 2 puts Search between Index and Bookmarks. The saved tab is a plain position, so
    // this has to happen before Start restores it.
    tabs_->insertTab(2, search, "Search");
}

// A web on disk has the panel in every case; a compiled one can refuse it by its NoPanel flag.
bool TSidePanel::Offered() const {
    return !context_.webMode || !(context_.webFlags & store::WebFlags::NoPanel);
}

// Where the panel is not offered, its three tabs and the tab bar are hidden, which leaves the dock
// to Search alone. The early return then skips the saved layout, and started_ stays false.
void TSidePanel::Start() {
    const bool offered = Offered();
    for (QWidget* tab : {contentsTab_, indexTab_, bookmarksTab_})
        tabs_->setTabVisible(tabs_->indexOf(tab), offered);
    tabs_->tabBar()->setVisible(offered);
    dock_->setWindowTitle(offered ? "Contents" : "Search Web");
    if (!offered) return;
    QSettings s = settings();
    s.beginGroup("SidePanel");
    const auto area =
        static_cast<Qt::DockWidgetArea>(s.value("Area", Qt::LeftDockWidgetArea).toInt());
    // The constructor has already docked the panel on the left, so only the right side needs a
    // move.
    if (area == Qt::RightDockWidgetArea) window_->addDockWidget(area, dock_);
    if (s.value("Floating").toBool()) {
        dock_->setFloating(true);
        dock_->restoreGeometry(s.value("Geometry").toByteArray());
    }
    const int tab = s.value("Tab", 0).toInt();
    // The saved number is checked because the tab may not exist or may be hidden now.
    if (tab >= 0 && tab < tabs_->count() && tabs_->isTabVisible(tab)) tabs_->setCurrentIndex(tab);
    // A compiled web with CleanScreen set, or without ToolbarShown, begins with the panel closed
    // whatever was saved. The reader can still open it.
    const bool quiet = context_.webMode && (context_.webFlags & store::WebFlags::CleanScreen ||
                                            !(context_.webFlags & store::WebFlags::ToolbarShown));
    const bool visible = s.value("Visible").toBool() && !quiet;
    const int width = s.value("Width", 0).toInt();
    s.endGroup();
    // Set only after the tab and the floating state are restored: the signals these steps raise
    // lead to Remember, which would otherwise save a half-restored layout.
    started_ = true;
    if (!visible) return;
    dock_->show();
    if (width > 0 && !dock_->isFloating()) window_->resizeDocks({dock_}, {width}, Qt::Horizontal);
    // Restoring the tab that is already current raises no currentChanged, so its data is asked for
    // here as well.
    if (tabs_->currentWidget() == contentsTab_ || tabs_->currentWidget() == indexTab_)
        EnsureNavigation();
    if (tabs_->currentWidget() == bookmarksTab_) LoadBookmarks();
}

void TSidePanel::Remember() {
    // Only the reader's own doing counts, not the window closing or
    // minimising, which hides its docks too.
    if (!started_ || !Offered() || !window_->isVisible() || window_->isMinimized()) return;
    QSettings s = settings();
    s.beginGroup("SidePanel");
    s.setValue("Area", int(window_->dockWidgetArea(dock_)));
    s.setValue("Floating", dock_->isFloating());
    // Geometry is saved for a floating dock and width for a docked one that is visible. Hiding the
    // dock therefore leaves the last useful width in place.
    if (dock_->isFloating())
        s.setValue("Geometry", dock_->saveGeometry());
    else if (dock_->isVisible())
        s.setValue("Width", dock_->width());
    s.setValue("Visible", dock_->isVisible());
    s.setValue("Tab", tabs_->currentIndex());
    s.endGroup();
}

// Hides the panel only if it has the keyboard focus. A visible panel with the focus in the page is
// given the focus first, so a second call is needed to close it.
void TSidePanel::Toggle() {
    if (!Offered()) return;
    if (dock_->isVisible() && dock_->isAncestorOf(QApplication::focusWidget())) {
        dock_->hide();
        context_.viewer->setFocus();
        return;
    }
    ShowTab(tabs_->currentWidget());
}

void TSidePanel::ShowTab(QWidget* tab) {
    tabs_->setCurrentWidget(tab);
    dock_->show();
    dock_->raise();
    // setCurrentWidget raises no signal when the tab is already current, so the data is loaded
    // here too; both calls return at once if there is nothing to do.
    if (tab == contentsTab_ || tab == indexTab_) EnsureNavigation();
    if (tab == bookmarksTab_) LoadBookmarks();
    if (tab == contentsTab_)
        tvContents_->setFocus();
    else if (tab == indexTab_)
        ebIndex_->setFocus();
    else if (tab == bookmarksTab_)
        lbBookmarks_->setFocus();
    else
        tab->setFocus();
}

// Emptying the key makes the next LoadBookmarks read the list again, even for the same web.
void TSidePanel::Forget() {
    ForgetNavigation();
    bookmarksKey_.clear();
    bookmarks_.clear();
    lbBookmarks_->clear();
}

// The order matters: the views let go of the models, then the models go, and last the navigation
// they refer to.
void TSidePanel::ForgetNavigation() {
    tvContents_->setModel(nullptr);
    lbKeywords_->setModel(nullptr);
    contents_.reset();
    keywords_.reset();
    navigation_.reset();
    folder_.reset();
    builtRoot_.clear();
    entryOfFile_.clear();
}

// Reads the navigation once; with navigation_ set it returns at once, so it may be called on every
// change of tab.
void TSidePanel::EnsureNavigation() {
    if (navigation_ || !Offered()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (context_.webMode && context_.web) {
            const std::int32_t owner = context_.OwnerNumber();
            // The library folders are found once, when the lambda is made, and not again for each
            // entry it checks.
            navigation_ = web::navigationOfWeb(
                *context_.web,
                [owner, folders = web::securityLibraryFolders()](const store::TCompDef& entry) {
                    return web::CheckPageAccess(entry, owner, folders);
                });
        } else if (const fs::path root = pages_.WebFolder(); !root.empty()) {
            builtRoot_ = root;
            folder_ = web::navigationOfFolder(root);
            // Paths are normalised on both sides of the lookup, so "a/./b.htm" and "a/b.htm" meet
            // under one key.
            for (std::size_t i = 0; i < folder_->files.size(); ++i)
                entryOfFile_[fs::path(folder_->files[i].path).lexically_normal().string()] = int(i);
            // The navigation is moved out, while folder_ stays for its list of files, which turns
            // entry numbers into paths.
            navigation_ = std::move(folder_->navigation);
        } else {
            // Nothing shown yet: read once a page shows.
            QApplication::restoreOverrideCursor();
            return;
        }
    } catch (const std::exception& e) {
        // An empty navigation counts as read. The tabs stay blank and the failed reading is not
        // repeated until ForgetNavigation.
        navigation_.emplace();
        context_.statusLine->setText("  " + QString::fromUtf8(e.what()));
    }
    QApplication::restoreOverrideCursor();
    // The models take references, so they are made only now that navigation_ has its final
    // content.
    contents_ = std::make_unique<TContentsModel>(*navigation_);
    keywords_ = std::make_unique<TIndexModel>(*navigation_);
    tvContents_->setModel(contents_.get());
    lbKeywords_->setModel(keywords_.get());
    // Text typed before the navigation was read is still in the field and is applied to the new
    // model.
    IndexFiltered(ebIndex_->text());
    PageShown();
}

// An entry number is a position in the folder's files or in the compiled web's directory,
// depending on whether folder_ is set. It must not be negative; ShowPage checks that.
std::string TSidePanel::LoadName(int entry) const {
    if (folder_) return folder_->files[std::size_t(entry)].path;
    return context_.web->directory()[std::size_t(entry)].name;
}

// A file outside the list read from the folder gives -1.
int TSidePanel::ShownEntry() const {
    if (!folder_) return pages_.ShownEntry();
    const auto it =
        entryOfFile_.find(fs::path(context_.viewer->LoadedFile()).lexically_normal().string());
    return it == entryOfFile_.end() ? -1 : it->second;
}

// On disk the data is built anew when the page's folder differs from builtRoot_, or when no
// navigation has been read yet. Otherwise the tree only follows the page.
void TSidePanel::PageShown() {
    // Another folder on disk is another web.
    if (!context_.webMode && (folder_ ? pages_.WebFolder() != builtRoot_ : !navigation_)) {
        const QWidget* tab = tabs_->currentWidget();
        ForgetNavigation();
        if (tab == bookmarksTab_) LoadBookmarks();
        // isHidden tells an explicitly hidden dock from one that is merely out of sight with its
        // window. A hidden dock waits until it is opened.
        if (!dock_->isHidden() && (tab == contentsTab_ || tab == indexTab_)) EnsureNavigation();
        return;
    }
    if (!navigation_ || !contents_) return;
    const std::string anchor = web::SplitAnchor(pages_.CurrentPage()).anchor;
    // The anchor arrives with its leading sign, which is cut off: "#part2" is looked up as
    // "part2". An empty anchor is passed on as it is, because substr(1) on it would throw.
    const int node = navigation_->nodeOf(ShownEntry(), anchor.empty() ? anchor : anchor.substr(1));
    if (node < 0) return tvContents_->clearSelection();
    const QModelIndex index = contents_->indexOf(node);
    tvContents_->setCurrentIndex(index);
    tvContents_->scrollTo(index);
}

// A negative entry stands for no page and is ignored. A non-empty anchor is appended, giving for
// example "intro.htm#part2".
void TSidePanel::ShowPage(int entry, const std::string& anchor) {
    if (entry < 0) return;
    std::string name = LoadName(entry);
    if (!anchor.empty()) name += "#" + anchor;
    context_.Guarded([&] {
        // The place being left is pushed before the load, which changes both the current page and
        // the scroll position. On a fresh window there is nothing to push.
        if (!pages_.CurrentPage().empty())
            pages_.PushBack(pages_.CurrentPage(), context_.viewer->ScrollPosition());
        pages_.LoadPage(name, context_.viewer);
    });
}

void TSidePanel::ShowNode(const QModelIndex& index) {
    if (!index.isValid() || !contents_) return;
    const web::ContentsNode& node = contents_->node(index);
    // A heading without a page of its own opens or closes its branch instead.
    if (node.entry < 0) return tvContents_->setExpanded(index, !tvContents_->isExpanded(index));
    ShowPage(node.entry, node.anchor);
}

// Also called by EnsureNavigation; while no navigation is read, typing has no effect. The topics
// are cleared because they belong to a keyword that may have been filtered out.
void TSidePanel::IndexFiltered(const QString& typed) {
    if (!keywords_) return;
    keywords_->filter(typed);
    lbTopics_->clear();
    lbTopics_->hide();
    if (keywords_->rowCount({}) > 0) lbKeywords_->setCurrentIndex(keywords_->index(0));
}

// A keyword with one page opens it, one with several lists their titles. With activated false, as
// when the arrow keys walk the list, no page opens and the focus stays in the field.
void TSidePanel::KeywordChosen(const QModelIndex& index, bool activated) {
    if (!index.isValid() || !keywords_) return;
    const web::IndexEntry& entry = keywords_->entry(index.row());
    lbTopics_->clear();
    if (entry.pages.size() == 1) {
        lbTopics_->hide();
        if (activated) ShowPage(entry.pages.front().entry, {});
        return;
    }
    // Several pages: the reader chooses among their titles.
    for (const auto& target : entry.pages) lbTopics_->addItem(label(target.title));
    lbTopics_->show();
    lbTopics_->setCurrentRow(0);
    if (activated) lbTopics_->setFocus();
}

// KeywordChosen adds the titles in the order of the keyword's pages, so a row number serves
// directly as a subscript.
void TSidePanel::TopicChosen(int row) {
    const QModelIndex keyword = lbKeywords_->currentIndex();
    if (!keyword.isValid() || !keywords_) return;
    const auto& pages = keywords_->entry(keyword.row()).pages;
    if (row >= 0 && row < int(pages.size())) ShowPage(pages[std::size_t(row)].entry, {});
}

// Names the web whose bookmarks are in use: owner number and caption for a compiled web, the root
// folder for one on disk. An empty key means that no web is shown.
QString TSidePanel::WebKey() const {
    if (context_.webMode && context_.web)
        return web::compiledWebKey(context_.OwnerNumber(),
                                   QString::fromStdString(platform::utf8FromWindows1252(
                                       context_.web->options().WebCaption)));
    const fs::path root = pages_.WebFolder();
    return root.empty() ? QString() : web::folderWebKey(QString::fromStdString(root.string()));
}

// Does nothing while the key is unchanged. Callers that have altered the list clear bookmarksKey_
// first to force a fresh reading.
void TSidePanel::LoadBookmarks() {
    const QString key = WebKey();
    if (key == bookmarksKey_) return;
    bookmarksKey_ = key;
    bookmarks_ = key.isEmpty() ? std::vector<web::Bookmark>{} : web::loadBookmarks(key);
    // Setting the flags and tool tip of an item raises itemChanged, whose handler is meant for the
    // reader's renames, so the list is kept silent while it is filled.
    const QSignalBlocker quiet(lbBookmarks_);
    lbBookmarks_->clear();
    for (const web::Bookmark& b : bookmarks_) {
        auto* item = new QListWidgetItem(b.title, lbBookmarks_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setToolTip(b.page);
    }
}

void TSidePanel::StoreBookmarks() {
    if (!bookmarksKey_.isEmpty()) web::saveBookmarks(bookmarksKey_, bookmarks_);
}

void TSidePanel::AddBookmark() {
    if (!Offered() || pages_.CurrentPage().empty()) return;
    // Brings in the list of the web now shown, so that the new bookmark is not added to that of
    // another.
    LoadBookmarks();
    if (bookmarksKey_.isEmpty()) return;
    // Entry names are in the pages' code page, files in UTF-8; each goes
    // back to the bytes it came from.
    const std::string& page = pages_.CurrentPage();
    const QString title = QString::fromStdString(context_.viewer->PageTitle()).trimmed();
    // Latin-1 maps each byte to one character and back, so byte 0x93 survives as U+0093 and
    // returns as 0x93. ShowBookmark makes the reverse conversion and must stay matched to this
    // one.
    bookmarks_.push_back(
        {title.isEmpty() ? QString::fromStdString(page) : title,
         context_.webMode ? QString::fromLatin1(page) : QString::fromStdString(page),
         context_.viewer->ScrollPosition()});
    StoreBookmarks();
    bookmarksKey_.clear(); // shown afresh
    LoadBookmarks();
    ShowTab(bookmarksTab_);
    lbBookmarks_->setCurrentRow(lbBookmarks_->count() - 1);
    context_.statusLine->setText("  Bookmark added: " + bookmarks_.back().title);
}

void TSidePanel::ShowBookmark(int row) {
    if (row < 0 || row >= int(bookmarks_.size())) return;
    // A copy, because loading the page can lead through PageShown to LoadBookmarks, which replaces
    // bookmarks_.
    const web::Bookmark b = bookmarks_[std::size_t(row)];
    const std::string page =
        context_.webMode ? b.page.toLatin1().toStdString() : b.page.toStdString();
    context_.Guarded([&] {
        if (!pages_.CurrentPage().empty())
            pages_.PushBack(pages_.CurrentPage(), context_.viewer->ScrollPosition());
        // The position is set only after the page has loaded, as it refers to that page.
        if (pages_.LoadPage(page, context_.viewer)) context_.viewer->SetScrollPosition(b.position);
    });
}

// A move past either end is refused: row 0 with -1 gives -1, and the last row with +1 gives the
// size of the list.
void TSidePanel::MoveBookmark(int row, int by) {
    const int to = row + by;
    if (row < 0 || to < 0 || to >= int(bookmarks_.size())) return;
    std::swap(bookmarks_[std::size_t(row)], bookmarks_[std::size_t(to)]);
    StoreBookmarks();
    bookmarksKey_.clear();
    LoadBookmarks();
    lbBookmarks_->setCurrentRow(to);
}

void TSidePanel::RemoveBookmark(int row) {
    if (row < 0 || row >= int(bookmarks_.size())) return;
    bookmarks_.erase(bookmarks_.begin() + row);
    StoreBookmarks();
    bookmarksKey_.clear();
    LoadBookmarks();
    // The bookmark that moved up into the gap becomes current. Removing row 2 of 3 selects row 1,
    // and removing the only one gives -1, which selects none.
    lbBookmarks_->setCurrentRow(std::min(row, lbBookmarks_->count() - 1));
}

// The cast is made before the kind of event is known, so key may be read only after a test for a
// key event, as each branch does.
bool TSidePanel::eventFilter(QObject* watched, QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lbBookmarks_) { // an edit of a name gets its own keys
        // F2 renames here, as in every list, instead of closing the panel.
        if (event->type() == QEvent::ShortcutOverride &&
            (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete)) {
            // Accepting a ShortcutOverride tells Qt to deliver the key to the list as an ordinary
            // key press instead of setting off a shortcut.
            event->accept();
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const int row = lbBookmarks_->currentRow();
            // Returning true ends the event here, so the list does not act on the same key as
            // well.
            if (key->key() == Qt::Key_Delete) return RemoveBookmark(row), true;
            if (key->modifiers() & Qt::ControlModifier && key->key() == Qt::Key_Up)
                return MoveBookmark(row, -1), true;
            if (key->modifiers() & Qt::ControlModifier && key->key() == Qt::Key_Down)
                return MoveBookmark(row, +1), true;
        }
    }
    if (watched == ebIndex_ && event->type() == QEvent::KeyPress &&
        (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && keywords_ &&
        keywords_->rowCount({}) > 0) {
        // Up and Down walk the keywords while the reader types on.
        const int row = lbKeywords_->currentIndex().row() + (key->key() == Qt::Key_Down ? 1 : -1);
        // With no current keyword its row is -1, so Down goes to row 0 and Up is out of range.
        if (row >= 0 && row < keywords_->rowCount({})) {
            lbKeywords_->setCurrentIndex(keywords_->index(row));
            KeywordChosen(keywords_->index(row), false);
        }
        // The key is consumed even at the ends of the list, so it never reaches the line edit
        // while there are keywords.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shell
