#pragma once

#include "shell/WindowContext.h"
#include "web/InstanceLink.h"

#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QWidget;

namespace viewer {
class THTMLViewer;
}

namespace shell {

class TCompileMenu;
class TFormSubmissions;
class TLinks;
class TPages;
class TPrintMenu;
class TSearchDock;
class TSidePanel;
class TViewSettings;
class TWindowActions;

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
// web appended to the program's own file). It builds the window, opens the
// web and starts it; what the commands do lives in objects of their own,
// each with its own state, which the window wires to its actions: the
// pages and their history, links and pictures, view settings, printing,
// form results, compiling and the search dock.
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
    // Help/About with Ctrl: this window becomes the compiled web in `file`
    // (nothing changes when the file holds no web).
    void PreviewWeb(const QString& file);

    // The command objects, for the application's tests.
    TPages& Pages() const { return *pages_; }
    TLinks& Links() const { return *links_; }
    TViewSettings& View() const { return *view_; }
    TPrintMenu& Printing() const { return *print_; }
    TFormSubmissions& Submissions() const { return *submissions_; }

    // What the window shows.
    bool WebMode() const { return context_.webMode; }
    std::uint16_t WebFlags() const { return context_.webFlags; }
    store::WebReader* Web() const { return context_.web.get(); }
    viewer::THTMLViewer* Viewer() const { return context_.viewer; }
    viewer::THTMLViewer* PrintViewer() const { return context_.printViewer; }
    QComboBox* History() const { return cbHistory; }
    QLabel* StatusLine() const { return context_.statusLine; }
    QToolBar* SpeedBar() const { return speedBar_; }
    QAction* action(const char* name) const;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Message boxes go through these two, so tests see the texts.
    virtual void ShowMessage(const QString& text);
    virtual void ShowError(const QString& text);
    // An error found while the window is being made waits for FormShow.
    void Report(const QString& text);

private:
    // Construction.
    void createViewers();
    void createCommands();
    void createActions();
    void wireActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createSearch();
    // The web and the start.
    void OpenAppendedWeb(const QString& path);
    void OpenWeb(std::unique_ptr<platform::FileStream> stream);
    void LoadWebAndStart();
    void LoadWebOptions();
    void ApplyWebOptions();
    void ApplyWindowState();
    void SettleGeometry();
    void ShowSplash(bool modal);
    void AfterStart();
    void HelpAbout();

    StartOptions options_;
    QStringList pendingErrors_;
    bool constructed_ = false;
    bool endAtShow_ = false;
    int endStatus_ = 0;
    std::int32_t startContext_ = 0;
    web::InstanceLink link_;
    TWindowContext context_;

    std::unique_ptr<TPages> pages_;
    std::unique_ptr<TLinks> links_;
    std::unique_ptr<TViewSettings> view_;
    std::unique_ptr<TPrintMenu> print_;
    std::unique_ptr<TFormSubmissions> submissions_;
    std::unique_ptr<TCompileMenu> compile_;
    TSidePanel* side_ = nullptr;    // a child of the window
    TSearchDock* search_ = nullptr; // a child of the side panel's dock

    QToolBar* speedBar_ = nullptr;
    QWidget* underToolPanel_ = nullptr;
    QWidget* overStatusPanel_ = nullptr;
    QComboBox* cbHistory = nullptr;
    QLabel* lPanel_ = nullptr;
    QMenu* mPopup = nullptr;
    QMenu* mUt = nullptr;
    QMenu* EditMenu = nullptr;
    QActionGroup* sizes_ = nullptr;
    TWindowActions* actions_ = nullptr; // a child of the window
};

} // namespace shell
