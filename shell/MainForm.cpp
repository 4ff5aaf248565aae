#include "shell/MainForm.h"

#include "platform/Colour.h"
#include "platform/ProgramFile.h"
#include "shell/Pictures.h"
#include "shell/ResultsWindowHost.h"
#include "shell/SmallForms.h"
#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"
#include "web/FormResults.h"
#include "web/Settings.h"
#include "web/WebSearch.h"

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
        return store::hasWebTrailer(*stream) ? std::move(stream) : nullptr;
    } catch (const platform::Exception&) {
        return nullptr;
    }
}

int countryCode() {
    return QLocale::system().territory() == QLocale::Japan ? 81 : 44;
}

std::string existingFont(const std::string& name, bool fixedPitch) {
    if (QFontDatabase::hasFamily(QString::fromStdString(name))) return name;
    return store::fallbackFontName(fixedPitch, countryCode());
}

} // namespace

StartOptions ParseCommandLine(const QStringList& arguments) {
    StartOptions options;
    options.executable = platform::ProgramFile();
    bool haveArgument = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--grab" && i + 1 < arguments.size()) {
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

int TestTiming(const char* variable, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value >= 0 ? value : fallback;
}

std::int32_t ContextNumber(const QString& argument) {
    bool ok = false;
    const int number = argument.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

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
    connect(&link_, &web::InstanceLink::contextReceived, this, [this](std::int32_t number) {
        QCoreApplication::postEvent(this, new ContextEvent(number));
    });
    OpenAppendedWeb(options_.executable);
    if (webMode_) {
        LoadWebAndStart();
        ApplyWindowState();
    }
    createSearch();
    QApplication::restoreOverrideCursor();
    constructed_ = true;
}

TMainForm::~TMainForm() = default;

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
    underToolPanel_->setMinimumWidth(0);
    underToolPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    overStatusPanel_ = spacer(1, 4);
    overStatusPanel_->setMinimumWidth(0);
    overStatusPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    viewer_ = new viewer::THTMLViewer;
    viewer_->setObjectName("Viewer");
    layout->addWidget(underToolPanel_);
    layout->addWidget(viewer_, 1);
    layout->addWidget(overStatusPanel_);
    setCentralWidget(central);

    viewer_->SetViewImages(true);
    viewer_->SetDefBackground(platform::clWindow);
    viewer_->SetBorderStyle(viewer::THTMLBorderStyle::htNone);
    viewer_->SetHistoryMaxCount(20);
    viewer_->SetDefFontName("Times New Roman");
    viewer_->SetDefPreFontName("Courier New");
    viewer_->SetDefFontSize(10);
    viewer_->SetImageCacheCount(10);
    viewer_->SetNoSelect(false);
    viewer_->OnHotSpotCovered = [this](viewer::THTMLViewer*, const std::string& src) {
        ViewerHotSpotCovered(src);
    };
    viewer_->OnHotSpotClick = [this](viewer::THTMLViewer* sender, const std::string& src,
                                     bool& handled) { ViewerHotSpotClick(sender, src, handled); };
    viewer_->OnProcessing = [](viewer::THTMLViewer*, bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    printViewer_ = new viewer::THTMLViewer(this);
    printViewer_->setObjectName("PrintViewer");
    printViewer_->hide();
    printViewer_->SetViewImages(true);
    for (viewer::THTMLViewer* v : {viewer_, printViewer_}) {
        v->SetOnBitmapRequest(
            [this](viewer::THTMLViewer* sender, const std::string& src, platform::BitmapPtr& bitmap,
                   platform::Colour& color) { ViewerBitmapRequest(sender, src, bitmap, color); });
        v->SetOnFormSubmit([this](viewer::THTMLViewer* sender, const std::string& action,
                                  const std::string& method, std::vector<std::string> results) {
            ViewerFormSubmit(sender, action, method, std::move(results));
        });
    }
}

QAction* TMainForm::action(const char* name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::createActions() {
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        const char* hint;
        void (TMainForm::*handler)();
    };
    const Item items[] = {
        {"mNewWindow", "&New Window", QKeySequence("Ctrl+N"), "Launch a new copy",
         &TMainForm::mNewWindowClick},
        {"mOpen", "&Open...", QKeySequence("Ctrl+O"), "Open an HTML file", &TMainForm::FileOpen},
        {"mPrint", "&Print", QKeySequence("Ctrl+P"), "Print the current page",
         &TMainForm::FilePrint},
        {"mPrintAll", "Print &All", QKeySequence("Ctrl+A"),
         "Print all pages of this self-contained Web", &TMainForm::mPrintAllClick},
        {"mPrintSetup", "Print Set&up...", {}, "Change printer setup", &TMainForm::FilePrintSetup},
        {"mRegWeb", "Define &Web Browser", QKeySequence("Ctrl+W"),
         "|Define the Web Browser to use for external sites", &TMainForm::mRegWebClick},
        {"mCompile", "&Compile...", {}, "Create a self-executing Web", &TMainForm::mCompileClick},
        {"mExit", "E&xit", {}, "Exit this application", nullptr},
        {"mCopy", "&Copy", QKeySequence("Ctrl+C"), "Copy selected text to clipboard",
         &TMainForm::EditCopy},
        {"MSelectAll",
         "&Select All",
         {},
         "Select all text on the current page",
         &TMainForm::MSelectAllClick},
        {"mFind", "&Find (on this page)", QKeySequence("Ctrl+F"), "Find text on this page",
         &TMainForm::mFindClick},
        {"mSearchWeb", "Search &Web...", QKeySequence("Ctrl+Shift+F"),
         "Search every page of this web", &TMainForm::mSearchWebClick},
        {"mNextResult", "Ne&xt Result", QKeySequence("F4"), "Show the next page found",
         &TMainForm::mNextResultClick},
        {"mPrevResult", "Pre&vious Result", QKeySequence("Shift+F4"),
         "Show the previous page found", &TMainForm::mPrevResultClick},
        {"mToolbar", "&Toolbar", {}, "Controls display of the toolbar", &TMainForm::mToolbarClick},
        {"mStatusBar",
         "&Status Bar",
         {},
         "Controls display of the status bar (at the bottom)",
         &TMainForm::mStatusBarClick},
        {"ProportionalFont1",
         "&Proportional Font",
         {},
         "Allows definition of the default typeface for proportional text",
         &TMainForm::ProportionalFont1Click},
        {"FixedFont1",
         "F&ixed Font",
         {},
         "Allows definition of the default typeface for monospaced text",
         &TMainForm::FixedFont1Click},
        {"BackgroundColor1",
         "Default &Background Color",
         {},
         "Defines the default background color",
         &TMainForm::BackgroundColor1Click},
        {"HotSpotColor1",
         "Default &HotSpot Color",
         {},
         "Defines the default Hotspot (link) color",
         &TMainForm::HotSpotColor1Click},
        {"DefaultTextColor1",
         "Default T&ext Color",
         {},
         "Defines the default Text color",
         &TMainForm::DefaultTextColor1Click},
        {"mBack", "&Back", QKeySequence("Ctrl+B"), "Go back to the page viewed before this one",
         &TMainForm::sbBackClick},
        {"mStart", "&Start Page", QKeySequence("Ctrl+S"), "Go to the \"home\" page",
         &TMainForm::mStartClick},
        {"CSec",
         "Create &Security DLL",
         {},
         "For access to pages you specify as protected",
         &TMainForm::CSecClick},
        {"DefineHTMLEditor1", "&Define HTML Editor", QKeySequence("Ctrl+D"),
         "Specify your preferred HTML Editor ", &TMainForm::DefineHTMLEditor1Click},
        {"EditHTML1", "&Edit HTML", QKeySequence("Ctrl+E"), "Edit the HTML of the current page",
         &TMainForm::EditHTML1Click},
        {"Reload1", "&Reload", QKeySequence("Ctrl+R"),
         "Reload the current page from disk (presumably after editting)", &TMainForm::Reload1Click},
        {"mVisit", "&Visit the Quillpost Web Site...", {}, "", &TMainForm::mVisitClick},
        {"mAbout", "&About...", {}, "Show program information", &TMainForm::HelpAbout},
    };
    for (const Item& item : items) {
        auto* a = new QAction(item.caption, this);
        a->setObjectName(item.name);
        a->setShortcut(item.shortcut);
        // The long part of a hint, after "|", goes to the status line.
        const QString hint = item.hint;
        a->setStatusTip(hint.section('|', -1));
        if (item.handler) connect(a, &QAction::triggered, this, item.handler);
        actions_[item.name] = a;
    }
    connect(action("mExit"), &QAction::triggered, this, &QWidget::close);
    action("mPrintAll")->setVisible(false);
    action("mPrintAll")->setEnabled(false);
    for (const char* name : {"mToolbar", "mStatusBar"}) {
        action(name)->setCheckable(true);
        action(name)->setChecked(true);
    }

    sizes_ = new QActionGroup(this);
    const struct {
        const char* name;
        const char* caption;
        int size;
    } sizes[] = {{"mLargest", "La&rgest", 15},
                 {"mLarge", "&Large", 13},
                 {"mMedium", "&Medium", 10},
                 {"mSmall", "&Small", 8},
                 {"mSmallest", "Sm&allest", 7}};
    for (const auto& s : sizes) {
        auto* a = sizes_->addAction(s.caption);
        a->setObjectName(s.name);
        a->setCheckable(true);
        a->setData(s.size);
        a->setStatusTip("Defines the \"base\" font size the viewer will use");
        const int size = s.size;
        connect(a, &QAction::triggered, this, [this, size] { SetFontSize(size); });
        actions_[s.name] = a;
    }
    action("mMedium")->setChecked(true);
}

void TMainForm::createMenus() {
    auto separator = [this](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        actions_[name] = a;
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
    connect(EditMenu, &QMenu::aboutToShow, this, &TMainForm::EditMenuClick);
    // Copy with nothing selected copies the whole page, so the shortcut
    // stays available while the menu is closed.
    connect(EditMenu, &QMenu::aboutToHide, this, [this] {
        action("mCopy")->setEnabled(!webMode_ || (webFlags_ & store::WebFlags::CopyEnabled));
    });

    QMenu* view = menuBar()->addMenu("&View");
    add(view, {"mToolbar", "mStatusBar"});
    separator(view, "N6");
    QMenu* fonts = view->addMenu("&Font Sizes");
    fonts->menuAction()->setObjectName("mFonts");
    fonts->menuAction()->setStatusTip("Defines the \"base\" font size the viewer will use");
    actions_["mFonts"] = fonts->menuAction();
    fonts->addActions(sizes_->actions());
    add(view, {"ProportionalFont1", "FixedFont1"});
    separator(view, "N2");
    add(view, {"BackgroundColor1", "HotSpotColor1", "DefaultTextColor1"});

    QMenu* go = menuBar()->addMenu("&Go");
    add(go, {"mBack", "mStart"});

    mUt = menuBar()->addMenu("&Utilities");
    actions_["mUt"] = mUt->menuAction();
    add(mUt, {"CSec"});
    separator(mUt, "N5");
    add(mUt, {"DefineHTMLEditor1", "EditHTML1", "Reload1"});

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, {"mVisit"});
    separator(help, "N3");
    add(help, {"mAbout"});

    mPopup = new QMenu(this);
    QAction* selectAll = mPopup->addAction("Select &All", this, &TMainForm::MSelectAllClick);
    selectAll->setObjectName("SelectAll1");
    QAction* copy = mPopup->addAction("&Copy", this, &TMainForm::EditCopy);
    copy->setObjectName("mpCopy");
    actions_["SelectAll1"] = selectAll;
    actions_["mpCopy"] = copy;
    mPopup->addSeparator();
    mPopup->addAction(action("mSearchWeb"));
    viewer_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewer_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!mPopup) return;
        action("mpCopy")->setEnabled(viewer_->SelectionLength() > 0);
        mPopup->popup(viewer_->mapToGlobal(at));
    });
}

void TMainForm::createToolBar() {
    speedBar_ = addToolBar("SpeedBar");
    speedBar_->setObjectName("SpeedBar");
    speedBar_->setMovable(false);
    speedBar_->setFloatable(false);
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
        void (TMainForm::*handler)();
    } buttons[] = {{"sbBack", "Back", Glyph::Back, &TMainForm::sbBackClick},
                   {"sbHome", "Home", Glyph::Home, &TMainForm::mStartClick},
                   {"sbPrint", "Print", Glyph::Print, &TMainForm::FilePrint},
                   {"sbFont", "Font", Glyph::Font, &TMainForm::sbFontClick}};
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
        actions_[b.name] = speedBar_->addWidget(button);
    }
    // The drop-down mark of Font opens the five sizes; a click cycles them.
    auto* font = speedBar_->findChild<QToolButton*>("sbFont");
    auto* sizesMenu = new QMenu(font);
    sizesMenu->addActions(sizes_->actions());
    font->setMenu(sizesMenu);
    font->setPopupMode(QToolButton::MenuButtonPopup);

    actions_["Bevels"] = speedBar_->addWidget(bevels(20, 5, 8));
    auto* label = new QLabel("Page");
    label->setObjectName("Label1");
    label->setFixedWidth(44);
    speedBar_->addWidget(label);
    cbHistory = new QComboBox;
    cbHistory->setObjectName("cbHistory");
    cbHistory->setToolTip("Select from list of previously viewed pages");
    cbHistory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbHistory->setMinimumWidth(60);
    connect(cbHistory, &QComboBox::activated, this, &TMainForm::cbHistoryClick);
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
    statusLine_ = new QLabel;
    statusLine_->setObjectName("StatusLine");
    statusLine_->setFixedWidth(436);
    statusLine_->setFrameShape(QFrame::Panel);
    statusLine_->setFrameShadow(QFrame::Sunken);
    QFont font = statusLine_->font();
    font.setPixelSize(15);
    statusLine_->setFont(font);
    auto* note = new ClickLabel;
    note->setObjectName("lPanel");
    note->setFrameShape(QFrame::Panel);
    note->setFrameShadow(QFrame::Sunken);
    note->clicked = [this] { HelpAbout(); };
    lPanel_ = note;
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(statusLine_);
    statusBar()->addWidget(lPanel_, 1);
}

std::string TMainForm::TempDirectory() const {
    return tempDirectory_.path().toStdString() + "/";
}

const store::WebOptions* TMainForm::Options() const {
    return web_ ? &web_->options() : nullptr;
}

std::int32_t TMainForm::OwnerNumber() const {
    return web_ ? web_->options().OwnerNumber : 0;
}

void TMainForm::OpenAppendedWeb(const QString& path) {
    std::unique_ptr<platform::FileStream> stream = OpenWebFile(path);
    if (!stream) return;
    startContext_ = ContextNumber(options_.argument);
    if (startContext_ != -1 && !link_.claimFirst(startContext_, options_.handOffMilliseconds)) {
        endAtShow_ = true;
        return;
    }
    OpenWeb(std::move(stream));
}

void TMainForm::OpenWeb(std::unique_ptr<platform::FileStream> stream) {
    try {
        auto reader = std::make_unique<store::WebReader>(*stream);
        webStream_ = std::move(stream);
        web_ = std::move(reader);
        webMode_ = true;
    } catch (const std::exception& e) {
        Report(QString("This program's web cannot be read: %1").arg(e.what()));
        link_.release();
    }
}

void TMainForm::LoadWebOptions() {
    const store::WebOptions& o = web_->options();
    startPage_ = o.StartPage;
    webFlags_ = o.WebFlags;
    if (!o.WebCaption.empty()) setWindowTitle(QString::fromStdString(o.WebCaption));
    if (web_->expired()) {
        const store::CivilDate d = store::civilDate(o.ExpiryDate);
        const QString date =
            QLocale::system().toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat);
        Report(QString::fromStdString(store::expiryMessage(date.toStdString())));
        endAtShow_ = true;
        endStatus_ = 1;
    }
    viewer_->SetDefBackground(o.DefBackground);
    viewer_->SetDefFontColor(o.DefFontColor);
    viewer_->SetDefHotSpotColor(o.DefHotSpotColor);
    viewer_->SetDefFontName(existingFont(o.DefFontName, false));
    viewer_->SetDefPreFontName(existingFont(o.DefPreFontName, true));
}

void TMainForm::LoadWebAndStart() {
    LoadWebOptions();
    ApplyWebOptions();
    if (endAtShow_) return;
    Guarded([&] {
        if (startContext_ == 0 || !ShowContextPage(startContext_)) LoadPage(startPage_, viewer_);
    });
    // Later starts of this web find this window from now on.
    if (link_.first() && !link_.listening()) link_.listen();
}

void TMainForm::ApplyWebOptions() {
    namespace F = store::WebFlags;
    for (const char* name : {"mUt", "mOpen", "mCompile", "mSplit3", "mVisit", "N3"})
        action(name)->setVisible(false);
    const bool copy = webFlags_ & F::CopyEnabled;
    for (const char* name : {"mCopy", "MSelectAll", "mCopySplitter"})
        action(name)->setVisible(copy);
    action("mCopy")->setEnabled(copy);
    if (!copy) {
        viewer_->setContextMenuPolicy(Qt::NoContextMenu);
        mPopup = nullptr;
    }
    const bool print = webFlags_ & F::PrintEnabled;
    for (const char* name : {"mPrint", "sbPrint", "mPrintSetup"}) action(name)->setVisible(print);
    const bool printAll = print && (webFlags_ & F::PrintAllEnabled);
    action("mPrintAll")->setVisible(printAll);
    action("mPrintAll")->setEnabled(printAll);
    const std::pair<std::uint16_t, int> sizes[] = {{F::FontSmallest, 7},
                                                   {F::FontSmall, 8},
                                                   {F::FontMedium, 10},
                                                   {F::FontLarge, 13},
                                                   {F::FontLargest, 15}};
    for (const auto& [bit, size] : sizes) {
        if (webFlags_ & bit) SetFontSize(size);
    }
    if (webFlags_ & F::PresentationLocked) {
        for (const char* name : {"sbFont", "N6", "N2", "mFonts", "ProportionalFont1", "FixedFont1",
                                 "BackgroundColor1", "HotSpotColor1", "DefaultTextColor1"})
            action(name)->setVisible(false);
    }
    if (!(webFlags_ & F::ToolbarShown)) mToolbarClick();
    if (!(webFlags_ & F::StatusBarShown)) mStatusBarClick();
}

void TMainForm::ApplyWindowState() {
    if (webFlags_ & store::WebFlags::WindowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (!(webFlags_ & store::WebFlags::CleanScreen)) return;
    const bool shown = isVisible();
    if (!(windowFlags() & Qt::FramelessWindowHint)) setWindowFlag(Qt::FramelessWindowHint, true);
    speedBar_->hide();
    underToolPanel_->hide();
    statusBar()->hide();
    overStatusPanel_->hide();
    menuBar()->hide();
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

void TMainForm::BringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TMainForm::ShowSplash(bool modal) {
    QPixmap picture;
    if (const int entry = web_->FindEntry("QPSPLASH.BMP"); entry >= 0) {
        platform::MemoryStream bytes;
        Guarded([&] { web_->ExpandEntry(entry, bytes); });
        picture.loadFromData(bytes.bytes().data(), static_cast<uint>(bytes.bytes().size()));
    }
    TSplashForm splash(picture);
    if (modal) splash.setWindowModality(Qt::ApplicationModal);
    splash.show();
    // The splash keeps the window's messages flowing (a later start may
    // hand over its page meanwhile).
    QEventLoop wait;
    QTimer::singleShot(options_.splashMilliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

bool TMainForm::FormShow() {
    for (const QString& error : std::exchange(pendingErrors_, {})) ShowError(error);
    if (endAtShow_) return false;
    if (!webMode_) {
        // Home leads to the demonstration page on every run; only the first
        // run shows it at once.
        startPage_ = (platform::ProgramDataFolder(options_.executable.toStdString()) / "demoweb" /
                      "quillpost.htm")
                         .string();
        if (!web::Settings::firstRunDone()) {
            Guarded([&] { LoadPage(startPage_, viewer_); });
            web::Settings::setFirstRunDone();
        }
        bool number = false;
        options_.argument.toInt(&number);
        if (!options_.argument.isEmpty() && !number) {
            // A page named on the command line opens as File/Open would.
            const QFileInfo page(options_.argument);
            startPage_ = page.absoluteFilePath().toStdString();
            baseDirectory_ = page.absolutePath().toStdString() + "/";
            // Loading keeps quiet about a missing file (the viewer reports a
            // link's), so a name given on the command line is reported here.
            const std::string file = web::SplitAnchor(startPage_).file;
            if (!QFileInfo(QString::fromStdString(file)).isFile())
                ShowError(QString::fromStdString("Can't locate file: " + file));
            else
                Guarded([&] { LoadPage(startPage_, viewer_); });
        }
        if (options_.showAbout) QCoreApplication::postEvent(this, new QEvent(MsgShowAbout));
        AfterStart();
        return true;
    }
    if (startContext_ == 0 && options_.grabFile.isEmpty() && !options_.exitAfterPaint)
        ShowSplash(false);
    lPanel_->setText("Produced using Quillpost");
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
                    QTimer::singleShot(0, [] {
                        fputs("painted\n", stdout);
                        fflush(stdout);
                        QCoreApplication::quit();
                    });
                }
                return false;
            }
        };
        viewer_->PaintPanel()->installEventFilter(new FirstPaint);
    }
    if (!options_.grabFile.isEmpty()) {
        QTimer::singleShot(300, this, [this] {
            const bool saved = grab().save(options_.grabFile);
            printf("mode=%s page=%s title=%s\n", webMode_ ? "web" : "authoring",
                   currentPage_.c_str(), viewer_->PageTitle().c_str());
            fflush(stdout);
            if (!saved) fprintf(stderr, "Cannot write %s\n", qPrintable(options_.grabFile));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
}

bool TMainForm::event(QEvent* e) {
    switch (static_cast<int>(e->type())) {
    case MsgShowContext: {
        const std::int32_t number = static_cast<ContextEvent*>(e)->number;
        Guarded([&] {
            if (number != 0)
                ShowContextPage(number);
            else
                LoadPage(startPage_, viewer_);
        });
        BringToFront();
        return true;
    }
    case MsgShowAbout: {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        TAboutBox(this).exec();
        QApplication::restoreOverrideCursor();
        return true;
    }
    case MsgApplyWindowState:
        ApplyWindowState();
        return true;
    case QEvent::StatusTip:
        statusLine_->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    default:
        return QMainWindow::event(e);
    }
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (findDialog_) findDialog_->close();
    QMainWindow::closeEvent(e);
}

void TMainForm::ShowMessage(const QString& text) {
    MessageBox(QMessageBox::Information, windowTitle(), text, this).exec();
}

void TMainForm::ShowError(const QString& text) {
    MessageBox(QMessageBox::Critical, windowTitle(), text, isVisible() ? this : nullptr).exec();
}

void TMainForm::mNewWindowClick() {
    QProcess::startDetached(options_.executable, {"-1"});
}

void TMainForm::HelpAbout() {
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        // Compiles write programs without an extension here, so "*.exe"
        // would hide them.
        PreviewWeb(
            QFileDialog::getOpenFileName(this, "Preview a compiled Web", {}, "Executable (*)"));
        return;
    }
    if (webMode_) {
        ShowMessage(QString("Produced using Quillpost ") + Version);
        return;
    }
    TAboutBox(this).exec();
}

void TMainForm::PreviewWeb(const QString& file) {
    std::unique_ptr<platform::FileStream> stream = OpenWebFile(file);
    if (!stream) return;
    OpenWeb(std::move(stream));
    if (!webMode_) return;
    // The window starts afresh as that web: the pages of the disk seen so
    // far are no names in it, and its pages are read from its own file.
    options_.executable = file;
    currentPage_.clear();
    backList_ = {};
    history_ = {};
    cbHistory->clear();
    webSearch_.reset();
    searchHits_.clear();
    startContext_ = 0;
    LoadWebAndStart();
    if (web_->FindEntry("QPSPLASH.BMP") >= 0) ShowSplash(true);
    if (webFlags_ & (store::WebFlags::CleanScreen | store::WebFlags::WindowMaximized))
        QCoreApplication::postEvent(this, new QEvent(MsgApplyWindowState));
}

void TMainForm::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        Report(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace shell
