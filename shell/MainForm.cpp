/*
 * Builds the main window, ties its menus, toolbar and viewers to the command objects that do the
 * work, and starts it in one of two modes. The constructor makes widgets, command objects and
 * connections in that order, then looks for a web at the end of the program file; finding one sets
 * webMode, otherwise the window works on pages from disk. FormShow completes the start and tells
 * whether the window is to stay. Work that has to wait for the event loop is posted and picked up
 * in event. PreviewWeb repeats the web's part of the start on a window already in use.
 */
#include "shell/MainForm.h"

#include "compiler/WebCompiler.h"
#include "platform/Colour.h"
#include "platform/ProgramFile.h"
#include "shell/CompileMenu.h"
#include "shell/FormSubmissions.h"
#include "shell/Links.h"
#include "shell/Pages.h"
#include "shell/Pictures.h"
#include "shell/PrintMenu.h"
#include "shell/SearchDock.h"
#include "shell/SidePanel.h"
#include "shell/SmallForms.h"
#include "shell/ViewSettings.h"
#include "shell/WindowActions.h"
#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"
#include "web/PageLookup.h"
#include "web/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// The moves of the toolbar's controls follow from these widths.
constexpr int ButtonWidth = 52;
constexpr int ButtonHeight = 44;

// The message that carries a context number from a later start.
class ContextEvent : public QEvent {
public:
    explicit ContextEvent(std::int32_t number)
        : QEvent(TMainForm::MsgShowContext), number(number) {}
    std::int32_t number;
};

// A label that reports clicks (the product note opens About).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // While no function is set, the label ignores clicks.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && clicked) clicked();
    }
};

QWidget* spacer(int width, int height) {
    auto* w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

// Two thin lines, as the toolbar's separators are drawn.
QWidget* bevels(int width, int first, int second) {
    // The positions count from the widget's left edge: bevels(12, 4, 7) is 12 wide with lines at 4
    // and 7, each 2 wide, 2 from the top and 44 - 4 = 40 high. The widget is the parent of the
    // lines and deletes them.
    auto* w = spacer(width, ButtonHeight);
    for (int x : {first, second}) {
        auto* line = new QFrame(w);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x, 2, 2, ButtonHeight - 4);
    }
    return w;
}

// Message boxes with text-only buttons.
class MessageBox : public QMessageBox {
public:
    MessageBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(icon, title, text, Ok, parent) {
        // The base constructor has already made the Ok button, so the loop finds it and takes its
        // icon away.
        for (QAbstractButton* b : buttons()) b->setIcon(QIcon());
    }
};

// The file opened for reading when it ends in the web trailer; a file that
// cannot be read carries no web we could show.
std::unique_ptr<platform::FileStream> OpenWebFile(const QString& path) {
    if (path.isEmpty()) return nullptr;
    try {
        auto stream = std::make_unique<platform::FileStream>(path.toStdString(),
                                                             platform::FileStream::Mode::Read);
        // The stream used for the check is handed on, so the caller reads the web from the same
        // open file.
        return store::hasWebTrailer(*stream) ? std::move(stream) : nullptr;
    } catch (const platform::Exception&) {
        return nullptr;
    }
}

int countryCode() {
    return QLocale::system().territory() == QLocale::Japan ? 81 : 44;
}

// The font a web asks for may not be installed on the reader's machine. The fallback is chosen by
// pitch, so preformatted text gets one meant for fixed pitch.
std::string existingFont(const std::string& name, bool fixedPitch) {
    if (QFontDatabase::hasFamily(QString::fromStdString(name))) return name;
    return store::fallbackFontName(fixedPitch, countryCode());
}

} // namespace

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    options.executable = platform::ProgramFile();
    bool haveArgument = false;
    // Element 0 is the program itself. Of the plain arguments the first one counts and later ones
    // are dropped: "--grab out.png 12 13" gives the grab file "out.png" and the argument "12".
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--grab" && i + 1 < arguments.size()) {
            // Stepping i over the value keeps it from being read again as an argument of its own.
            options.grabFile = arguments[++i];
        } else if (a == "--log-pages" && i + 1 < arguments.size()) {
            options.pageLog = arguments[++i];
        } else if (a == "--exit-after-paint") {
            options.exitAfterPaint = true;
        } else if (!haveArgument) {
            options.argument = a;
            haveArgument = true;
        }
    }
    options.showAbout = !options.unattended();
    return options;
}

// A number of 0 or more replaces the fallback: "250" gives 250, while "-5", "abc" and an unset
// variable give the fallback.
int TestTiming(const char* variable, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value >= 0 ? value : fallback;
}

// Text that is no whole number gives 0, which stands for no context: "42" gives 42, "page.htm" and
// an empty argument give 0. The value -1 comes through as it is, and OpenAppendedWeb treats it
// apart.
std::int32_t ContextNumber(const QString& argument) {
    bool ok = false;
    const int number = argument.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

// The order of the steps matters. Menus and toolbar use the actions and the viewer; createCommands
// hands the finished widgets to the command objects; a web can be loaded only after that, because
// loading works through pages_ and view_.
TMainForm::TMainForm(StartOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), link_(options_.executable) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle("Quillpost");
    resize(690, 414);
    createViewers();
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createCommands();
    wireActions();
    connect(&link_, &web::InstanceLink::contextReceived, this, [this](std::int32_t number) {
        // Posting returns at once, so the page changes from the event loop and not inside the
        // link's signal. The event queue owns the event and deletes it.
        QCoreApplication::postEvent(this, new ContextEvent(number));
    });
    OpenAppendedWeb(options_.executable);
    if (context_.webMode) {
        LoadWebAndStart();
        ApplyWindowState();
    }
    // ApplyWindowState may already have run by now, which is why it tests side_ before using it.
    // The search actions take their visibility from mFind, so the web's flags have to be applied
    // before this call.
    createSearch();
    QApplication::restoreOverrideCursor();
    // From here on Report shows errors at once; those collected until now wait for FormShow.
    constructed_ = true;
}

TMainForm::~TMainForm() {
    // The widgets that call into the command objects go before them.
    delete side_; // and the search dock with it
    // Left to QMainWindow, the child widgets would be deleted only after the members of this
    // class, and their callbacks would then point at command objects that are gone.
    delete centralWidget();
    delete context_.printViewer;
}

// An error box runs an event loop of its own, which must not happen on a half-built window. Errors
// met during construction are queued and shown by FormShow in the order they came.
void TMainForm::Report(const QString& text) {
    if (constructed_)
        ShowError(text);
    else
        pendingErrors_ << text;
}

void TMainForm::createViewers() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    underToolPanel_ = spacer(1, 3);
    // spacer fixes both width and height. Undoing the limits on the width lets the strip stretch
    // with the window while its height stays 3; the strip over the status bar is treated alike.
    underToolPanel_->setMinimumWidth(0);
    underToolPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    overStatusPanel_ = spacer(1, 4);
    overStatusPanel_->setMinimumWidth(0);
    overStatusPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    context_.viewer = new viewer::THTMLViewer;
    context_.viewer->setObjectName("Viewer");
    layout->addWidget(underToolPanel_);
    // The stretch factor gives the viewer the height that the two strips leave.
    layout->addWidget(context_.viewer, 1);
    layout->addWidget(overStatusPanel_);
    setCentralWidget(central);

    context_.viewer->SetViewImages(true);
    context_.viewer->SetDefBackground(platform::clWindow);
    context_.viewer->SetBorderStyle(viewer::THTMLBorderStyle::htNone);
    context_.viewer->SetHistoryMaxCount(20);
    context_.viewer->SetDefFontName("Times New Roman");
    context_.viewer->SetDefPreFontName("Courier New");
    context_.viewer->SetDefFontSize(10);
    context_.viewer->SetImageCacheCount(10);
    context_.viewer->SetNoSelect(false);
    // The callbacks here and below look up links_ and submissions_ when they run. Those objects
    // are made later, in createCommands, so no page may be loaded before that.
    context_.viewer->OnHotSpotCovered = [this](viewer::THTMLViewer*, const std::string& src) {
        links_->HotSpotCovered(src);
    };
    context_.viewer->OnHotSpotClick = [this](viewer::THTMLViewer* sender, const std::string& src,
                                             bool& handled) {
        links_->HotSpotClick(sender, src, handled);
    };
    // Qt keeps override cursors on a stack, so every call with on has to be followed by one
    // without it, or the wait cursor stays.
    context_.viewer->OnProcessing = [](viewer::THTMLViewer*, bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    context_.printViewer = new viewer::THTMLViewer(this);
    context_.printViewer->setObjectName("PrintViewer");
    context_.printViewer->hide();
    context_.printViewer->SetViewImages(true);
    // Both viewers get their pictures through the same callback, so a page laid out for printing
    // finds its images too; the sender tells the two apart. Link events are set for the visible
    // viewer alone.
    for (viewer::THTMLViewer* v : {context_.viewer, context_.printViewer}) {
        v->SetOnBitmapRequest(
            [this](viewer::THTMLViewer* sender, const std::string& src, platform::BitmapPtr& bitmap,
                   platform::Colour& color) { links_->BitmapRequest(sender, src, bitmap, color); });
        v->SetOnFormSubmit([this](viewer::THTMLViewer*, const std::string& action,
                                  const std::string& method, std::vector<std::string> results) {
            submissions_->Submit(action, method, std::move(results));
        });
    }
}

QAction* TMainForm::action(const char* name) const {
    return actions_->action(name);
}

// Makes each object after those it takes by reference: pages_ before all the others, submissions_
// before compile_. The widget pointers are copied into the list here, so the toolbar, the status
// strips and the actions must exist already.
void TMainForm::createCommands() {
    context_.window = this;
    context_.executable = options_.executable;
    context_.pageLog = options_.pageLog;
    context_.showMessage = [this](const QString& text) { ShowMessage(text); };
    context_.showError = [this](const QString& text) { ShowError(text); };
    context_.report = [this](const QString& text) { Report(text); };
    const TViewWidgets widgets{this,   speedBar_,          underToolPanel_,      overStatusPanel_,
                               sizes_, action("mToolbar"), action("mStatusBar"), action("mCopy")};
    pages_ = std::make_unique<TPages>(context_, cbHistory);
    links_ = std::make_unique<TLinks>(context_, *pages_);
    view_ = std::make_unique<TViewSettings>(context_, *pages_, widgets);
    print_ = std::make_unique<TPrintMenu>(context_, *pages_);
    submissions_ = std::make_unique<TFormSubmissions>(context_, *pages_);
    compile_ = std::make_unique<TCompileMenu>(context_, *pages_, *submissions_, widgets);
}

void TMainForm::createSearch() {
    // Search Web goes where Find goes.
    for (const char* name : {"mSearchWeb", "mNextResult", "mPrevResult"})
        action(name)->setVisible(action("mFind")->isVisible());
    side_ = new TSidePanel(context_, *pages_, this);
    search_ = new TSearchDock(context_, *pages_, *side_);
    side_->Start();
    // An edited page is found by what it says now.
    pages_->reloaded = [this](const std::string& file) { search_->Refresh(file); };
}

void TMainForm::createActions() {
    actions_ = new TWindowActions(this);
    sizes_ = actions_->Sizes();
}

void TMainForm::wireActions() {
    // The handlers reach the command objects through this when they are triggered, so search_ and
    // side_ may still be missing here. The argument "-1" of mNewWindow makes the new process open
    // a window of its own instead of handing over to one that runs.
    const std::pair<const char*, std::function<void()>> handlers[] = {
        {"mNewWindow", [this] { QProcess::startDetached(options_.executable, {"-1"}); }},
        {"mOpen", [this] { pages_->Open(); }},
        {"mPrint", [this] { print_->Print(); }},
        {"mPrintAll", [this] { print_->PrintAll(); }},
        {"mPrintSetup", [this] { print_->PrintSetup(); }},
        {"mRegWeb", [this] { links_->DefineBrowser(); }},
        {"mCompile", [this] { compile_->Compile(); }},
        {"mCopy", [this] { view_->Copy(); }},
        {"MSelectAll", [this] { view_->SelectAll(); }},
        {"mFind", [this] { view_->Find(); }},
        {"mSearchWeb", [this] { search_->Open(); }},
        {"mContents", [this] { side_->Toggle(); }},
        {"mAddBookmark", [this] { side_->AddBookmark(); }},
        {"mNextResult", [this] { search_->Next(); }},
        {"mPrevResult", [this] { search_->Previous(); }},
        {"mToolbar", [this] { view_->ToggleToolbar(); }},
        {"mStatusBar", [this] { view_->ToggleStatusBar(); }},
        {"ProportionalFont1", [this] { view_->ChooseProportionalFont(); }},
        {"FixedFont1", [this] { view_->ChooseFixedFont(); }},
        {"BackgroundColor1", [this] { view_->ChooseBackgroundColour(); }},
        {"HotSpotColor1", [this] { view_->ChooseHotSpotColour(); }},
        {"DefaultTextColor1", [this] { view_->ChooseTextColour(); }},
        {"mBack", [this] { pages_->GoBack(); }},
        {"mForward", [this] { pages_->GoForward(); }},
        {"mStart", [this] { pages_->GoHome(); }},
        {"CSec", [this] { compile_->CreateSecurityLibrary(); }},
        {"DefineHTMLEditor1", [this] { links_->DefineEditor(); }},
        {"EditHTML1", [this] { links_->EditPage(); }},
        {"Reload1", [this] { pages_->Reload(); }},
        {"mVisit", [this] { links_->VisitProductSite(); }},
        {"mAbout", [this] { HelpAbout(); }},
        {"mExit", [this] { close(); }},
    };
    for (const auto& [name, handler] : handlers)
        connect(action(name), &QAction::triggered, this, handler);
    // Each size action carries its font size as data, so one handler serves them all.
    for (QAction* a : sizes_->actions())
        connect(a, &QAction::triggered, this, [this, a] { view_->SetFontSize(a->data().toInt()); });
    // Backspace goes back as in browsers, except in the page's own
    // controls, where it belongs to them (an edit that takes it never lets
    // the shortcut see it; a check box or a list would).
    auto* backKey = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    // ApplyWindowState finds the shortcut by this name to switch it off, and uses the result
    // without a test.
    backKey->setObjectName("BackKey");
    connect(backKey, &QShortcut::activated, this, [this] {
        if (!context_.viewer->PaintPanel()->isAncestorOf(QApplication::focusWidget()))
            pages_->GoBack();
    });
}

void TMainForm::createMenus() {
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        actions_->add(name, a);
    };
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) menu->addAction(action(n));
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, {"mNewWindow", "mOpen"});
    separator(file, "N1");
    add(file, {"mPrint", "mPrintAll", "mPrintSetup", "mRegWeb"});
    separator(file, "N4");
    add(file, {"mCompile"});
    separator(file, "mSplit3");
    add(file, {"mExit"});

    EditMenu = menuBar()->addMenu("&Edit");
    add(EditMenu, {"mCopy", "MSelectAll"});
    separator(EditMenu, "mCopySplitter");
    add(EditMenu, {"mFind", "mSearchWeb", "mNextResult", "mPrevResult"});
    connect(EditMenu, &QMenu::aboutToShow, this, [this] { view_->EditMenuShown(); });
    // Copy with nothing selected copies the whole page, so the shortcut
    // stays available while the menu is closed.
    connect(EditMenu, &QMenu::aboutToHide, this,
            [this] { action("mCopy")->setEnabled(context_.Allows(store::WebFlags::CopyEnabled)); });

    QMenu* view = menuBar()->addMenu("&View");
    add(view, {"mToolbar", "mStatusBar", "mContents"});
    separator(view, "N6");
    QMenu* fonts = view->addMenu("&Font Sizes");
    // Inside its parent a submenu is represented by its menuAction, so the name and the status tip
    // go there.
    fonts->menuAction()->setObjectName("mFonts");
    fonts->menuAction()->setStatusTip("Defines the \"base\" font size the viewer will use");
    actions_->add("mFonts", fonts->menuAction());
    fonts->addActions(sizes_->actions());
    add(view, {"ProportionalFont1", "FixedFont1"});
    separator(view, "N2");
    add(view, {"BackgroundColor1", "HotSpotColor1", "DefaultTextColor1"});

    QMenu* go = menuBar()->addMenu("&Go");
    add(go, {"mBack", "mForward", "mStart"});
    separator(go, "N7");
    add(go, {"mAddBookmark"});

    mUt = menuBar()->addMenu("&Utilities");
    actions_->add("mUt", mUt->menuAction());
    add(mUt, {"CSec"});
    separator(mUt, "N5");
    add(mUt, {"DefineHTMLEditor1", "EditHTML1", "Reload1"});

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, {"mVisit"});
    separator(help, "N3");
    add(help, {"mAbout"});

    mPopup = new QMenu(this);
    QAction* selectAll = mPopup->addAction("Select &All", this, [this] { view_->SelectAll(); });
    selectAll->setObjectName("SelectAll1");
    QAction* copy = mPopup->addAction("&Copy", this, [this] { view_->Copy(); });
    copy->setObjectName("mpCopy");
    actions_->add("SelectAll1", selectAll);
    actions_->add("mpCopy", copy);
    mPopup->addSeparator();
    mPopup->addAction(action("mSearchWeb"));
    context_.viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(context_.viewer, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // ApplyWebOptions clears the pointer when a web does not allow copying.
        if (!mPopup) return;
        // Unlike Copy in the Edit menu, this entry needs a selection, and that is checked each
        // time the menu opens.
        action("mpCopy")->setEnabled(context_.viewer->SelectionLength() > 0);
        mPopup->popup(context_.viewer->mapToGlobal(at));
    });
}

void TMainForm::createToolBar() {
    speedBar_ = addToolBar("SpeedBar");
    speedBar_->setObjectName("SpeedBar");
    speedBar_->setMovable(false);
    speedBar_->setFloatable(false);
    // QMainWindow lists its toolbars in a context menu of its own. Without this entry the bar is
    // switched through the mToolbar action.
    speedBar_->toggleViewAction()->setVisible(false);
    speedBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // No gaps between items, so a hidden button moves the rest by its width.
    speedBar_->setStyleSheet("QToolBar { spacing: 0px; padding: 0px; }");
    speedBar_->setContentsMargins(0, 0, 0, 0);
    speedBar_->addWidget(bevels(12, 4, 7));
    const struct {
        const char* name;
        const char* caption;
        Glyph glyph;
        std::function<void()> handler;
    } buttons[] = {{"sbBack", "Back", Glyph::Back, [this] { pages_->GoBack(); }},
                   {"sbHome", "Home", Glyph::Home, [this] { pages_->GoHome(); }},
                   {"sbPrint", "Print", Glyph::Print, [this] { print_->Print(); }},
                   {"sbFont", "Font", Glyph::Font, [this] { view_->CycleFontSize(); }}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton;
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setToolTip(b.caption);
        button->setIcon(ToolGlyph(b.glyph));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(ButtonWidth, ButtonHeight);
        connect(button, &QToolButton::clicked, this, b.handler);
        // A toolbar shows and hides a widget through the action that addWidget returns, not
        // through the widget itself, so that action is the one registered under the button's name.
        actions_->add(b.name, speedBar_->addWidget(button));
    }
    // The drop-down mark of Font opens the five sizes; a click cycles them.
    auto* font = speedBar_->findChild<QToolButton*>("sbFont");
    auto* sizesMenu = new QMenu(font);
    // These are the same action objects as in View/Font Sizes, so both menus show the same state
    // and need no handlers of their own.
    sizesMenu->addActions(sizes_->actions());
    font->setMenu(sizesMenu);
    font->setPopupMode(QToolButton::MenuButtonPopup);

    actions_->add("Bevels", speedBar_->addWidget(bevels(20, 5, 8)));
    auto* label = new QLabel("Page");
    label->setObjectName("Label1");
    label->setFixedWidth(44);
    speedBar_->addWidget(label);
    cbHistory = new QComboBox;
    cbHistory->setObjectName("cbHistory");
    cbHistory->setToolTip("Select from list of previously viewed pages");
    cbHistory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbHistory->setMinimumWidth(60);
    speedBar_->addWidget(cbHistory);
    speedBar_->addWidget(spacer(8, ButtonHeight));
    auto* emblem = new QLabel;
    emblem->setObjectName("Image1");
    emblem->setPixmap(Emblem());
    emblem->setFixedSize(48, ButtonHeight);
    emblem->setAlignment(Qt::AlignCenter);
    speedBar_->addWidget(emblem);
}

void TMainForm::createStatusBar() {
    context_.statusLine = new QLabel;
    context_.statusLine->setObjectName("StatusLine");
    context_.statusLine->setFixedWidth(436);
    context_.statusLine->setFrameShape(QFrame::Panel);
    context_.statusLine->setFrameShadow(QFrame::Sunken);
    QFont font = context_.statusLine->font();
    font.setPixelSize(15);
    context_.statusLine->setFont(font);
    auto* note = new ClickLabel;
    note->setObjectName("lPanel");
    note->setFrameShape(QFrame::Panel);
    note->setFrameShadow(QFrame::Sunken);
    note->clicked = [this] { HelpAbout(); };
    lPanel_ = note;
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(context_.statusLine);
    // The stretch gives the note the width that the fixed status line leaves.
    statusBar()->addWidget(lPanel_, 1);
}

// Without a web in the file nothing happens and the window stays in authoring mode. Otherwise the
// argument is read as a context number, and every number but -1 must first claim to be the first
// window of this web. When the claim fails, a window that already runs takes the number and this
// one opens nothing.
void TMainForm::OpenAppendedWeb(const QString& path) {
    std::unique_ptr<platform::FileStream> stream = OpenWebFile(path);
    if (!stream) return;
    startContext_ = ContextNumber(options_.argument);
    if (startContext_ != -1 && !link_.claimFirst(startContext_, options_.handOffMilliseconds)) {
        // The constructor cannot call off the start, so the flag is kept for FormShow, which then
        // returns false.
        endAtShow_ = true;
        return;
    }
    OpenWeb(std::move(stream));
}

void TMainForm::OpenWeb(std::unique_ptr<platform::FileStream> stream) {
    try {
        // The reader is built before anything is stored, so a web that cannot be read leaves the
        // context as it was. Moving the unique_ptr afterwards does not move the stream itself, and
        // what the reader holds of it stays valid.
        auto reader = std::make_unique<store::WebReader>(*stream);
        context_.webStream = std::move(stream);
        context_.web = std::move(reader);
        context_.webMode = true;
    } catch (const std::exception& e) {
        Report(QString("This program's web cannot be read: %1").arg(e.what()));
        // Gives up the claim made in OpenAppendedWeb, since this window will not show the web.
        link_.release();
    }
}

void TMainForm::LoadWebOptions() {
    const store::WebOptions& o = context_.web->options();
    pages_->SetStartPage(o.StartPage);
    context_.webFlags = o.WebFlags;
    if (!o.WebCaption.empty()) context_.caption = QString::fromStdString(o.WebCaption);
    setWindowTitle(context_.caption);
    // An expired web still gets its caption and colours, but endAtShow_ keeps LoadWebAndStart from
    // loading a page. During construction the message is queued, and FormShow shows it before it
    // ends the start.
    if (context_.web->expired()) {
        const store::CivilDate d = store::civilDate(o.ExpiryDate);
        const QString date =
            QLocale::system().toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat);
        Report(QString::fromStdString(store::expiryMessage(date.toStdString())));
        endAtShow_ = true;
        endStatus_ = 1;
    }
    context_.viewer->SetDefBackground(o.DefBackground);
    context_.viewer->SetDefFontColor(o.DefFontColor);
    context_.viewer->SetDefHotSpotColor(o.DefHotSpotColor);
    context_.viewer->SetDefFontName(existingFont(o.DefFontName, false));
    context_.viewer->SetDefPreFontName(existingFont(o.DefPreFontName, true));
}

// Fonts, colours and hidden bars all change the layout, so they are settled before the first page
// is loaded. An expired web stops here with no page loaded and without listening for later starts.
void TMainForm::LoadWebAndStart() {
    LoadWebOptions();
    ApplyWebOptions();
    if (endAtShow_) return;
    SettleGeometry();
    context_.Guarded([&] {
        // A context number that leads to no page falls back to the start page, as 0 does directly.
        if (startContext_ == 0 || !pages_->ShowContextPage(startContext_))
            pages_->LoadPage(pages_->StartPage(), context_.viewer);
    });
    // Later starts of this web find this window from now on.
    if (link_.first() && !link_.listening()) link_.listen();
}

void TMainForm::ApplyWebOptions() {
    namespace F = store::WebFlags;
    actions_->Offer(context_.webFlags);
    if (!(context_.webFlags & F::CopyEnabled)) {
        context_.viewer->setContextMenuPolicy(Qt::NoContextMenu);
        // Only the pointer is cleared; the menu still belongs to the window. The handler set in
        // createMenus tests the pointer before it opens the menu.
        mPopup = nullptr;
    }
    const std::pair<std::uint16_t, int> sizes[] = {{F::FontSmallest, 7},
                                                   {F::FontSmall, 8},
                                                   {F::FontMedium, 10},
                                                   {F::FontLarge, 13},
                                                   {F::FontLargest, 15}};
    // Every bit that is set applies its size, in rising order, so the largest one wins: FontSmall
    // with FontLarge sets 8 and then 13. With no bit set the size stays as it was.
    for (const auto& [bit, size] : sizes) {
        if (context_.webFlags & bit) view_->SetFontSize(size);
    }
    if (!(context_.webFlags & F::ToolbarShown)) view_->ToggleToolbar();
    if (!(context_.webFlags & F::StatusBarShown)) view_->ToggleStatusBar();
}

// May run more than once: in the constructor, before the window shows and before side_ is made,
// and again through MsgApplyWindowState. The shortcuts are therefore looked up by name before they
// are made, as two with the same key would be ambiguous and neither would act.
void TMainForm::ApplyWindowState() {
    if (context_.webFlags & store::WebFlags::WindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (!(context_.webFlags & store::WebFlags::CleanScreen)) return;
    // Has to be read before the frame changes, because the change itself hides a visible window.
    const bool shown = isVisible();
    // The flag is set only when it is missing, so a second run does not hide the window and show
    // it again.
    if (!(windowFlags() & Qt::FramelessWindowHint)) setWindowFlag(Qt::FramelessWindowHint, true);
    speedBar_->hide();
    underToolPanel_->hide();
    statusBar()->hide();
    overStatusPanel_->hide();
    menuBar()->hide();
    // The author left the reader the page's own links: with the menu go
    // its keys, and Backspace with them.
    findChild<QShortcut*>("BackKey")->setEnabled(false);
    // The side panel stays at hand unless the author turned it off.
    if (side_ && side_->Offered() && !findChild<QShortcut*>("ContentsKey")) {
        auto* contentsKey =
            new QShortcut(QKeySequence(Qt::Key_F2), this, this, [this] { side_->Toggle(); });
        contentsKey->setObjectName("ContentsKey");
        auto* bookmarkKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this, this,
                                          [this] { side_->AddBookmark(); });
        bookmarkKey->setObjectName("BookmarkKey");
    }
    // The system's close key, also where no window manager provides it.
    if (!findChild<QShortcut*>("CloseKey")) {
        auto* closeKey =
            new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this, this, &QWidget::close);
        closeKey->setObjectName("CloseKey");
    }
    // The whole screen, also where no window manager maximises windows.
    if (QScreen* s = screen()) setGeometry(s->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (shown && !isVisible()) show(); // a change of frame hides the window
}

void TMainForm::SettleGeometry() {
    // The window's layouts are worked out before it shows, so the first page
    // is laid out once, at the width it shows at, instead of at the viewer's
    // first size and again when the window shows.
    if (isVisible()) return;
    // The outer layout goes first, because it gives the central widget the size that the inner
    // layout then divides.
    layout()->activate();
    centralWidget()->layout()->activate();
}

// Shows the splash for splashMilliseconds and returns when that time is over; the form is a local
// object and disappears with the return.
void TMainForm::ShowSplash(bool modal) {
    QPixmap picture;
    // With no such entry, or with one that cannot be read as a picture, the pixmap stays null and
    // is handed to the splash form like that.
    if (const int entry = context_.web->FindEntry("QPSPLASH.BMP"); entry >= 0) {
        platform::MemoryStream bytes;
        context_.Guarded([&] { context_.web->ExpandEntry(entry, bytes); });
        picture.loadFromData(bytes.bytes().data(), static_cast<uint>(bytes.bytes().size()));
    }
    TSplashForm splash(picture);
    // Has to come before show, since Qt ignores a change of modality on a visible window. It keeps
    // clicks from the main window while a preview shows its splash.
    if (modal) splash.setWindowModality(Qt::ApplicationModal);
    splash.show();
    // The splash keeps the window's messages flowing (a later start may
    // hand over its page meanwhile).
    QEventLoop wait;
    QTimer::singleShot(options_.splashMilliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

// Returns false when the window is not to stay, after an expired web or a start handed over to
// another window. The queued errors come first, so the reader learns the reason in either case.
bool TMainForm::FormShow() {
    // exchange empties the list before the first box opens, and each box runs an event loop; no
    // error can be shown twice.
    for (const QString& error : std::exchange(pendingErrors_, {})) ShowError(error);
    if (endAtShow_) return false;
    if (!context_.webMode) {
        SettleGeometry();
        // Home leads to the demonstration page on every run; only the first
        // run shows it at once.
        pages_->SetStartPage((platform::ProgramDataFolder(options_.executable.toStdString()) /
                              "demoweb" / "quillpost.htm")
                                 .string());
        if (!web::Settings::firstRunDone()) {
            context_.Guarded([&] { pages_->LoadPage(pages_->StartPage(), context_.viewer); });
            web::Settings::setFirstRunDone();
        }
        bool number = false;
        options_.argument.toInt(&number);
        // A bare number is no page name: "12" converts and is passed over, while "12.htm" does not
        // and is opened.
        if (!options_.argument.isEmpty() && !number) {
            // A page named on the command line opens as File/Open would; a
            // folder at the page its compile would start at.
            QString argument = options_.argument;
            if (QFileInfo(argument).isDir())
                if (const auto start = compiler::startPageOf(argument.toStdString()))
                    argument = QString::fromStdString(start->string());
            const QFileInfo page(argument);
            // The named page takes the place of the demonstration page, so Home leads to it for
            // the rest of the run.
            pages_->SetStartPage(page.absoluteFilePath().toStdString());
            pages_->SetBaseDirectory(page.absolutePath().toStdString() + "/");
            // Loading keeps quiet about a missing file (the viewer reports a
            // link's), so a name given on the command line is reported here.
            const std::string file = web::SplitAnchor(pages_->StartPage()).file;
            // The anchor is left out of the test because no file name on disk has it:
            // "guide.htm#top" is looked for as "guide.htm" but loaded with its anchor.
            if (!QFileInfo(QString::fromStdString(file)).isFile())
                ShowError(QString::fromStdString("Can't locate file: " + file));
            else
                context_.Guarded([&] { pages_->LoadPage(pages_->StartPage(), context_.viewer); });
        }
        // Posted, so the box opens from the event loop after this method has returned, and not in
        // the middle of the start.
        if (options_.showAbout) QCoreApplication::postEvent(this, new QEvent(MsgShowAbout));
        AfterStart();
        return true;
    }
    // The splash is for a plain start. One that asks for a certain page goes straight to it, and
    // runs that grab the window or end after painting are not held up.
    if (startContext_ == 0 && options_.grabFile.isEmpty() && !options_.exitAfterPaint)
        ShowSplash(false);
    lPanel_->setText("Produced using Quillpost");
    // The constructor applied the state to a window not yet shown; the posted event applies it
    // again from the event loop.
    QCoreApplication::postEvent(this, new QEvent(MsgApplyWindowState));
    AfterStart();
    return !endAtShow_;
}

// What tests and benchmarks asked for once the start page shows.
void TMainForm::AfterStart() {
    if (options_.exitAfterPaint) {
        struct FirstPaint : QObject {
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    // The timer of 0 lets the paint event finish before the program quits. The
                    // filter returns false, so the panel still paints.
                    QTimer::singleShot(0, [] {
                        fputs("painted\n", stdout);
                        fflush(stdout);
                        QCoreApplication::quit();
                    });
                }
                return false;
            }
        };
        // The page is drawn by the inner paint panel, so the filter watches that and not the
        // viewer around it.
        context_.viewer->PaintPanel()->installEventFilter(new FirstPaint);
    }
    if (!options_.grabFile.isEmpty()) {
        // The pause lets events that were posted during the start, such as MsgApplyWindowState,
        // take effect before the picture is taken.
        QTimer::singleShot(300, this, [this] {
            const bool saved = grab().save(options_.grabFile);
            printf("mode=%s page=%s title=%s\n", context_.webMode ? "web" : "authoring",
                   pages_->CurrentPage().c_str(), context_.viewer->PageTitle().c_str());
            fflush(stdout);
            if (!saved) fprintf(stderr, "Cannot write %s\n", qPrintable(options_.grabFile));
            // The exit status tells the caller whether the picture was written: 0 if so, 1 if not.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
}

bool TMainForm::event(QEvent* e) {
    // The cast lets the window's own message numbers stand as cases beside Qt's event types.
    switch (static_cast<int>(e->type())) {
    case MsgShowContext: {
        // ContextEvent is the type that carries this message number, and the cast relies on it; a
        // plain QEvent must not be posted under it.
        const std::int32_t number = static_cast<ContextEvent*>(e)->number;
        context_.Guarded([&] {
            if (number != 0)
                pages_->ShowContextPage(number);
            else
                pages_->LoadPage(pages_->StartPage(), context_.viewer);
        });
        context_.BringToFront();
        return true;
    }
    case MsgShowAbout: {
        // Puts an arrow on top of the cursor stack, so the box does not show a wait cursor set
        // further down.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        TAboutBox(this).exec();
        QApplication::restoreOverrideCursor();
        return true;
    }
    case MsgApplyWindowState:
        ApplyWindowState();
        return true;
    // Handled here because QMainWindow would show the tip as a message of the status bar, which
    // hides the status line and the note meanwhile. An empty tip clears the line.
    case QEvent::StatusTip:
        context_.statusLine->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    default:
        return QMainWindow::event(e);
    }
}

void TMainForm::closeEvent(QCloseEvent* e) {
    view_->CloseFind();
    QMainWindow::closeEvent(e);
}

void TMainForm::ShowMessage(const QString& text) {
    MessageBox(QMessageBox::Information, windowTitle(), text, this).exec();
}

void TMainForm::ShowError(const QString& text) {
    // While the window is hidden, as during FormShow, the box gets no parent and stands as a
    // window of its own.
    MessageBox(QMessageBox::Critical, windowTitle(), text, isVisible() ? this : nullptr).exec();
}

void TMainForm::HelpAbout() {
    // Holding Ctrl while choosing About leads to the preview of a compiled web, in either mode.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        // Compiles write programs without an extension here, so "*.exe"
        // would hide them.
        PreviewWeb(
            QFileDialog::getOpenFileName(this, "Preview a compiled Web", {}, "Executable (*)"));
        return;
    }
    if (context_.webMode) {
        ShowMessage(QString("Produced using Quillpost ") + Version);
        return;
    }
    TAboutBox(this).exec();
}

void TMainForm::PreviewWeb(const QString& file) {
    std::unique_ptr<platform::FileStream> stream = OpenWebFile(file);
    // A cancelled file dialog gives an empty path, for which OpenWebFile returns null as it does
    // for a file without a web; the window then stays as it is.
    if (!stream) return;
    OpenWeb(std::move(stream));
    if (!context_.webMode) return;
    // The window starts afresh as that web: the pages of the disk seen so
    // far are no names in it, and its pages are read from its own file.
    options_.executable = context_.executable = file;
    pages_->Forget();
    search_->Forget();
    side_->Forget();
    // The argument this program was started with says nothing about the previewed web, so that web
    // opens at its start page.
    startContext_ = 0;
    LoadWebAndStart();
    side_->Start(); // as that web's options offer it
    if (context_.web->FindEntry("QPSPLASH.BMP") >= 0) ShowSplash(true);
    // The window is already on screen here, so the event is posted only when the web asks for
    // another window state.
    if (context_.webFlags & (store::WebFlags::CleanScreen | store::WebFlags::WindowMaximized))
        QCoreApplication::postEvent(this, new QEvent(MsgApplyWindowState));
}

} // namespace shell
