#pragma once

#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/QtImage.h"
#include "platform/Stream.h"
#include "search/SearchIndex.h"
#include "store/WebReader.h"
#include "web/History.h"
#include "web/InstanceLink.h"
#include "web/PageLookup.h"

#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace viewer {
class THTMLViewer;
}

namespace web {
class TFormResults;
class TWebSearch;
} // namespace web

namespace shell {

class TFindDialog;
class TResultsWindowHost;
class TSearchPanel;

// The milliseconds the environment variable gives, else `fallback`.
int TestTiming(const char* variable, int fallback);

// How the program was started: the first argument of the command line (a
// context number or "-1" in web mode, a page in authoring mode) and the
// options of our own that tests and benchmarks use.
struct StartOptions {
    QString executable;          // the program's own file, where a web may be appended
    QString argument;            // the first argument that is not one of ours
    QString grabFile;            // --grab: save the window's pixels once the page shows, then end
    bool exitAfterPaint = false; // --exit-after-paint: end after the first painted page
    QString pageLog;             // --log-pages: each page shown is appended to this file
    bool showAbout = true;       // the About box after an authoring start
    // For tests, which need not wait: the environment's QUILLPOST_SPLASH_MS
    // and QUILLPOST_HANDOFF_MS set how long a web's splash shows (1.5 s) and
    // how long a later start waits for the running one (30 s: the first may
    // still be starting up).
    int splashMilliseconds = TestTiming("QUILLPOST_SPLASH_MS", 1500);
    int handOffMilliseconds = TestTiming("QUILLPOST_HANDOFF_MS", 30000);
    // No one is at the screen to answer a dialog.
    bool unattended() const { return !grabFile.isEmpty() || exitAfterPaint; }
};
StartOptions ParseCommandLine(const QStringList& arguments);
// The context number of the first argument: 0 when absent or no number.
std::int32_t ContextNumber(const QString& argument);

// The main window: the viewer with its toolbar, history box, menus and
// status line, in authoring mode (loose files from disk) or web mode (the
// web appended to the program's own file).
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The window's private messages, posted to itself.
    static constexpr QEvent::Type MsgShowContext = static_cast<QEvent::Type>(1034);
    static constexpr QEvent::Type MsgShowAbout = static_cast<QEvent::Type>(1035);
    static constexpr QEvent::Type MsgApplyWindowState = static_cast<QEvent::Type>(1036);
    static constexpr const char* Version = "V1.34";

    explicit TMainForm(StartOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // What happens just before the window first shows: the splash of a web,
    // the first-run page, the posted messages. False when the program is to
    // end without showing (handed off, expired).
    bool FormShow();
    bool EndAtShow() const { return endAtShow_; }
    // The program's status when it ends at show: 1 for an expired web, 0
    // after a hand-off to the window already open.
    int EndStatus() const { return endStatus_; }

    // --- Pages, history (MainFormPages.cpp) --------------------------------
    bool LoadPage(const std::string& name, viewer::THTMLViewer* target);
    bool ShowContextPage(std::int32_t number);
    void PushBack(const std::string& name, std::int32_t position);

    // --- State, for the commands of other files and for tests --------------
    bool WebMode() const { return webMode_; }
    std::uint16_t WebFlags() const { return webFlags_; }
    const std::string& CurrentPage() const { return currentPage_; }
    const std::string& StartPage() const { return startPage_; }
    const std::string& BaseDirectory() const { return baseDirectory_; }
    std::string TempDirectory() const;
    const web::BackList& Back() const { return backList_; }
    store::WebReader* Web() const { return web_.get(); }
    const store::WebOptions* Options() const;
    std::int32_t OwnerNumber() const;
    viewer::THTMLViewer* Viewer() const { return viewer_; }
    viewer::THTMLViewer* PrintViewer() const { return printViewer_; }
    QComboBox* History() const { return cbHistory; }
    QLabel* StatusLine() const { return statusLine_; }
    QToolBar* SpeedBar() const { return speedBar_; }
    QAction* action(const char* name) const;
    void BringToFront();
    void ApplyWebOptions();
    void ApplyWindowState();

    // Store look-up for pages, map files and templates, with protection.
    bool ExtractPage(const std::string& name, platform::Stream& target, int* found = nullptr);

public slots:
    // --- File ----------------------------------------------------------------
    void mNewWindowClick();
    void FileOpen();
    void FilePrint();      // printing helper
    void FilePrintSetup(); // printing helper
    void mPrintAllClick(); // printing helper
    void mRegWebClick();
    void mCompileClick(); // compiler helper
    // --- Edit, View (MainFormView.cpp) --------------------------------------
    void EditMenuClick();
    void EditCopy();
    void MSelectAllClick();
    void mFindClick();
    void mToolbarClick();
    void mStatusBarClick();
    void sbFontClick();
    void SetFontSize(int size);
    void ProportionalFont1Click();
    void FixedFont1Click();
    void BackgroundColor1Click();
    void HotSpotColor1Click();
    void DefaultTextColor1Click();
    // --- Go ------------------------------------------------------------------
    void sbBackClick();
    void mStartClick();
    void cbHistoryClick(int index);
    // --- Utilities -----------------------------------------------------------
    void CSecClick(); // compiler helper: Create Security DLL
    void DefineHTMLEditor1Click();
    void EditHTML1Click();
    void Reload1Click();
    // --- Search Web (MainFormSearch.cpp) -------------------------------------
    void mSearchWebClick();
    void mNextResultClick();
    void mPrevResultClick();
    // --- Help ----------------------------------------------------------------
    void mVisitClick();
    void HelpAbout();
    // Help/About with Ctrl: this window becomes the compiled web in `file`
    // (nothing changes when the file holds no web).
    void PreviewWeb(const QString& file);

public:
    // --- Viewer events (MainFormLinks.cpp, MainFormResults.cpp) --------------
    void ViewerHotSpotClick(viewer::THTMLViewer* sender, const std::string& src, bool& handled);
    void ViewerHotSpotCovered(const std::string& src);
    void ViewerBitmapRequest(viewer::THTMLViewer* sender, const std::string& src,
                             platform::BitmapPtr& bitmap, platform::Colour& color);
    void ViewerFormSubmit(viewer::THTMLViewer* sender, const std::string& action,
                          const std::string& method, std::vector<std::string> results);
    void LaunchBrowser(const std::string& url);
    // The target a server-side map gives for "map?x,y"; "" when none.
    std::string MapTarget(const std::string& name);
    // Found by Find: searches the page and reports a miss.
    bool FindNext(const QString& text, bool matchCase);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Message boxes go through these two, so tests see the texts.
    virtual void ShowMessage(const QString& text);
    virtual void ShowError(const QString& text);
    // An error found while the window is being made waits for FormShow.
    void Report(const QString& text);

private:
    // Construction (MainForm.cpp).
    void createViewers();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void OpenAppendedWeb(const QString& path);
    void LoadWebAndStart();
    void LoadWebOptions();
    void ShowSplash(bool modal);
    void OpenWeb(std::unique_ptr<platform::FileStream> stream);
    void AfterStart();
    // Pages (MainFormPages.cpp).
    bool LoadFromStore(const std::string& name, viewer::THTMLViewer* target);
    bool LoadFromDisk(const std::string& name, viewer::THTMLViewer* target, std::string& loadedAs);
    std::string DiskName(const std::string& name, viewer::THTMLViewer* target) const;
    std::string WebName(const std::string& name, viewer::THTMLViewer* target) const;
    void Recorded(const std::string& name);
    void ChooseColour(const char* title, void (viewer::THTMLViewer::*set)(platform::Colour));
    // Search Web (MainFormSearch.cpp).
    void createSearch();
    void RunWebSearch(const QString& query);
    void ShowSearchHit(int row);
    // Links (MainFormLinks.cpp).
    void OpenDocument(const std::string& name, const std::string& params);
    // Runs a command, showing what it throws in the standard error box.
    void Guarded(const std::function<void()>& work);
    // Form results (MainFormResults.cpp): the dispatcher, made on first use,
    // and the template pages it prints through.
    web::TFormResults& FormResults();
    std::optional<std::vector<std::string>> ResultTemplate(const std::string& name);

    StartOptions options_;
    QStringList pendingErrors_;
    bool constructed_ = false;
    bool webMode_ = false;
    bool endAtShow_ = false;
    int endStatus_ = 0;
    std::int32_t startContext_ = 0;
    std::unique_ptr<platform::FileStream> webStream_;
    std::unique_ptr<store::WebReader> web_;
    std::uint16_t webFlags_ = 0;
    std::string startPage_, currentPage_, baseDirectory_;
    // The directory of the store entry each viewer shows: its images are
    // looked up there first.
    std::map<const viewer::THTMLViewer*, std::string> pageDirectory_;
    web::BackList backList_;
    web::PageHistory history_;
    QTemporaryDir tempDirectory_;
    platform::QtImageDecoder decoder_; // reads the pictures the window supplies
    web::InstanceLink link_;
    platform::Colour lastColour_ = 0xFFFFFF;
    // The mail server of e-mailed form results outside a web: the one of the
    // last compile of this run, if any.
    std::string mailServer_;
    std::unique_ptr<TResultsWindowHost> resultsHost_;
    std::unique_ptr<web::TFormResults> formResults_;

    viewer::THTMLViewer* viewer_ = nullptr;
    viewer::THTMLViewer* printViewer_ = nullptr;
    QToolBar* speedBar_ = nullptr;
    QWidget* underToolPanel_ = nullptr;
    QWidget* overStatusPanel_ = nullptr;
    QComboBox* cbHistory = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* lPanel_ = nullptr;
    QMenu* mPopup = nullptr;
    QMenu* mUt = nullptr;
    QMenu* EditMenu = nullptr;
    QActionGroup* sizes_ = nullptr;
    TFindDialog* findDialog_ = nullptr;
    std::map<std::string, QAction*> actions_;
    QDockWidget* searchDock_ = nullptr;
    TSearchPanel* searchPanel_ = nullptr;
    std::unique_ptr<web::TWebSearch> webSearch_;
    std::vector<search::SearchHit> searchHits_;
    QString pendingQuery_; // asked for while the web was being indexed
};

} // namespace shell
