// View settings, find and copy.
#include "shell/MainForm.h"

#include "shell/SmallForms.h"
#include "viewer/HtmlViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>

namespace shell {

namespace {

// The parts are read from the resolved colour, since a platform colour need not hold plain red,
// green and blue values.
QColor toQColor(platform::Colour c) {
    const platform::Colour plain = platform::resolveColour(c);
    return QColor(platform::red(plain), platform::green(plain), platform::blue(plain));
}

platform::Colour fromQColor(const QColor& c) {
    return platform::rgb(c.red(), c.green(), c.blue());
}

// The typeface a page is drawn with for a font name: where the name is not
// installed ("Times New Roman"), the one the system puts in its place, so
// that confirming the font dialog unchanged leaves the page as it is.
QFont shownFont(const std::string& name) {
    return QFont(QFontInfo(QFont(QString::fromStdString(name))).family());
}

} // namespace

// Ticks the one action whose data equals the size, then loads the current page again so that it is
// laid out anew. The reload does not go through PushBack, so changing the view adds nothing to the
// back stack.
void TMainForm::SetFontSize(int size) {
    for (QAction* a : sizes_->actions()) a->setChecked(a->data().toInt() == size);
    viewer_->SetDefFontSize(size);
    Guarded([&] { LoadPage(currentPage_, viewer_); });
}

// Steps through 7, 8, 10, 13 and 15 and then returns to 7. Any other size is left alone. These
// values must agree with the data of the actions in sizes_, or no size is ticked after a step.
void TMainForm::sbFontClick() {
    switch (viewer_->DefFontSize()) {
    case 7:
        SetFontSize(8);
        break;
    case 8:
        SetFontSize(10);
        break;
    case 10:
        SetFontSize(13);
        break;
    case 13:
        SetFontSize(15);
        break;
    case 15:
        SetFontSize(7);
        break;
    default:
        break;
    }
}

void TMainForm::ProportionalFont1Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, shownFont(viewer_->DefFontName()), this,
                                            "Proportional Font", QFontDialog::ProportionalFonts);
    // Cancelling leaves the name untouched and saves the reload; getFont still returns a font
    // then, so ok is what decides.
    if (!ok) return;
    viewer_->SetDefFontName(font.family().toStdString());
    Guarded([&] { LoadPage(currentPage_, viewer_); });
}

void TMainForm::FixedFont1Click() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, shownFont(viewer_->DefPreFontName()), this,
                                            "Fixed Font", QFontDialog::MonospacedFonts);
    if (!ok) return;
    viewer_->SetDefPreFontName(font.family().toStdString());
    Guarded([&] { LoadPage(currentPage_, viewer_); });
}

// The three colour commands differ only in title and in the viewer's setter, which is passed as a
// member pointer and called by ChooseColour.
void TMainForm::BackgroundColor1Click() {
    ChooseColour("Default Background Color", &viewer::THTMLViewer::SetDefBackground);
}

void TMainForm::HotSpotColor1Click() {
    ChooseColour("Default HotSpot Color", &viewer::THTMLViewer::SetDefHotSpotColor);
}

void TMainForm::DefaultTextColor1Click() {
    ChooseColour("Default Text Color", &viewer::THTMLViewer::SetDefFontColor);
}

// The colour dialog keeps the colour last chosen in it, whichever command
// asked.
void TMainForm::ChooseColour(const char* title,
                             void (viewer::THTMLViewer::*set)(platform::Colour)) {
    const QColor c = QColorDialog::getColor(toQColor(lastColour_), this, title);
    // A cancelled dialog returns an invalid colour; stopping here keeps lastColour_ as well as the
    // viewer's setting.
    if (!c.isValid()) return;
    (viewer_->*set)(lastColour_ = fromQColor(c));
    Guarded([&] { LoadPage(currentPage_, viewer_); });
}

void TMainForm::mToolbarClick() {
    // isVisibleTo asks whether the bar would show if the window did, so the toggle is right even
    // while the window itself is hidden. The panel and the tick follow this one value and cannot
    // drift apart.
    const bool show = !speedBar_->isVisibleTo(this);
    speedBar_->setVisible(show);
    underToolPanel_->setVisible(show);
    action("mToolbar")->setChecked(show);
}

void TMainForm::mStatusBarClick() {
    const bool show = !statusBar()->isVisibleTo(this);
    statusBar()->setVisible(show);
    overStatusPanel_->setVisible(show);
    action("mStatusBar")->setChecked(show);
}

void TMainForm::mFindClick() {
    // Made on first use and then only shown again, so the text typed last is still there. The
    // connection belongs inside this branch: made at every click, it would run one search per
    // click so far. The handler reads text and case from the dialog each time.
    if (!findDialog_) {
        findDialog_ = new TFindDialog(this);
        connect(findDialog_, &TFindDialog::find, this,
                [this] { FindNext(findDialog_->text(), findDialog_->matchCase()); });
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

bool TMainForm::FindNext(const QString& text, bool matchCase) {
    const bool found = viewer_->SearchText(text.toStdString(), matchCase);
    if (!found) ShowMessage("\"" + text + "\" not found");
    return found;
}

void TMainForm::EditMenuClick() {
    // The copy flag binds only compiled webs; pages from disk can be copied regardless of
    // webFlags_.
    const bool allowed = !webMode_ || (webFlags_ & store::WebFlags::CopyEnabled);
    action("mCopy")->setEnabled(allowed && viewer_->SelectionLength() > 0);
}

void TMainForm::EditCopy() {
    // The permission is tested again here, so the command does not depend on whether the menu
    // action was last enabled or disabled.
    if (webMode_ && !(webFlags_ & store::WebFlags::CopyEnabled)) return;
    // With nothing selected the whole text is copied, and it stays selected afterwards.
    if (viewer_->SelectionLength() == 0) viewer_->SelectAllText();
    viewer_->CopySelection();
}

void TMainForm::MSelectAllClick() {
    viewer_->SelectAllText();
}

} // namespace shell
