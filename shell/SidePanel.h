#pragma once

#include "web/Bookmarks.h"
#include "web/WebNavigation.h"

#include <QObject>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDockWidget;
class QLineEdit;
class QListWidget;
class QListView;
class QMainWindow;
class QModelIndex;
class QTabWidget;
class QTreeView;

namespace shell {

class TPages;
struct TWindowContext;
class TContentsModel;
class TIndexModel;

// The dock beside the page with its four tabs: Contents, Index, Search (the
// Search Web panel, which TSearchDock fills in) and Bookmarks. It stands
// left of the page unless the reader moved it; where it stands, whether it
// shows and which tab is kept in the settings. The contents and the index
// are read when first shown, from the web's stored navigation or from the
// pages on disk.
class TSidePanel : public QObject {
public:
    TSidePanel(TWindowContext& context, TPages& pages, QMainWindow* window);
    ~TSidePanel() override;

    // Contents, index and bookmarks are offered: not in a web whose author
    // turned the panel off, where only the search shows in it.
    bool Offered() const;
    // The web is open: the panel takes its place as it was left, hidden in
    // clean-screen mode and in a web without its toolbar.
    void Start();
    // View/Contents: shows the panel (at Contents, or the tab last used) and
    // hides it again.
    void Toggle();
    // Edit/Add Bookmark: the page shown with its scroll position.
    void AddBookmark();
    // Shows the panel at `tab` (the search panel, say).
    void ShowTab(QWidget* tab);
    // The search panel's tab, added once.
    void AddSearchTab(QWidget* search);
    // Another web shows in the window: its contents are read when wanted.
    void Forget();

    QDockWidget* Dock() const { return dock_; }

private:
    void BuildTabs();
    void EnsureNavigation();
    void ForgetNavigation();
    void PageShown();
    void ShowNode(const QModelIndex& index);
    void IndexFiltered(const QString& typed);
    void KeywordChosen(const QModelIndex& index, bool activated);
    void TopicChosen(int row);
    void ShowPage(int entry, const std::string& anchor);
    std::string LoadName(int entry) const;
    int ShownEntry() const;
    // Bookmarks.
    QString WebKey() const;
    void LoadBookmarks();
    void StoreBookmarks();
    void ShowBookmark(int row);
    void MoveBookmark(int row, int by);
    void RemoveBookmark(int row);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the reader left the panel.
    void Remember();

    TWindowContext& context_;
    TPages& pages_;
    QMainWindow* window_;
    QDockWidget* dock_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* contentsTab_ = nullptr;
    QWidget* indexTab_ = nullptr;
    QWidget* bookmarksTab_ = nullptr;
    QTreeView* tvContents_ = nullptr;
    QLineEdit* ebIndex_ = nullptr;
    QListView* lbKeywords_ = nullptr;
    QListWidget* lbTopics_ = nullptr;
    QListWidget* lbBookmarks_ = nullptr;
    std::unique_ptr<TContentsModel> contents_;
    std::unique_ptr<TIndexModel> keywords_;

    // The web's navigation, once read; for a web on disk its files too.
    std::optional<web::WebNavigation> navigation_;
    std::optional<web::FolderNavigation> folder_;
    std::map<std::string, int> entryOfFile_; // a web on disk: file -> entry
    std::filesystem::path builtRoot_;        // its folder
    std::vector<web::Bookmark> bookmarks_;
    QString bookmarksKey_;
    bool started_ = false;
};

} // namespace shell
