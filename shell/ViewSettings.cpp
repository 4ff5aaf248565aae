/*
 * Carries out the commands that change how pages look, show or hide the bars, search the page and
 * copy from it. A font, size or colour command sets a default in the viewer and then loads the
 * current page again, in that order, so that the load works with the new value. The find dialog is
 * made on first use and kept; its signal leads to FindNext, which hands the keyboard back to it
 * after a miss.
 */
#include "shell/ViewSettings.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "shell/SmallForms.h"
#include "viewer/HtmlViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace shell {

namespace {

QColor toQColor(platform::Colour c) {
    const platform::Colour plain = platform::resolveColour(c);
    return QColor(platform::red(plain), platform::green(plain), platform::blue(plain));
}

platform::Colour fromQColor(const QColor& c) {
    // Only the three colour channels are carried over; alpha is dropped.
    return platform::rgb(c.red(), c.green(), c.blue());
}

// The typeface a page is drawn with for a font name: where the name is not
// installed ("Times New Roman"), the one the system puts in its place, so
// that confirming the font dialog unchanged leaves the page as it is.
QFont shownFont(const std::string& name) {
    return QFont(QFontInfo(QFont(QString::fromStdString(name))).family());
}

} // namespace

// Checks the menu entry whose data equals the size, so the menu also follows a size set by
// CycleFontSize.
void TViewSettings::SetFontSize(int size) {
    for (QAction* a : widgets_.sizes->actions()) a->setChecked(a->data().toInt() == size);
    context_.viewer->SetDefFontSize(size);
    context_.Guarded([&] { pages_.LoadPage(pages_.CurrentPage(), context_.viewer); });
}

void TViewSettings::CycleFontSize() {
    // Steps 7, 8, 10, 13, 15 and back to 7. With another size, such as 12, nothing changes and the
    // page is not loaded again.
    switch (context_.viewer->DefFontSize()) {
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

void TViewSettings::ChooseProportionalFont() {
    ChooseFont("Proportional Font", QFontDialog::ProportionalFonts,
               &viewer::THTMLViewer::DefFontName, &viewer::THTMLViewer::SetDefFontName);
}

void TViewSettings::ChooseFixedFont() {
    ChooseFont("Fixed Font", QFontDialog::MonospacedFonts, &viewer::THTMLViewer::DefPreFontName,
               &viewer::THTMLViewer::SetDefPreFontName);
}

// Shared by both font commands: the getter and setter passed in decide which of the viewer's two
// default fonts is read and replaced. Only the family is taken from the dialog, so a size or style
// picked there has no effect.
void TViewSettings::ChooseFont(const char* title, QFontDialog::FontDialogOptions kind,
                               const std::string& (viewer::THTMLViewer::*get)() const,
                               void (viewer::THTMLViewer::*set)(const std::string&)) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, shownFont((context_.viewer->*get)()),
                                            context_.window, title, kind);
    // On cancel the returned font is ignored, and the page is not loaded again.
    if (!ok) return;
    (context_.viewer->*set)(font.family().toStdString());
    context_.Guarded([&] { pages_.LoadPage(pages_.CurrentPage(), context_.viewer); });
}

void TViewSettings::ChooseBackgroundColour() {
    ChooseColour("Default Background Color", &viewer::THTMLViewer::SetDefBackground);
}

void TViewSettings::ChooseHotSpotColour() {
    ChooseColour("Default HotSpot Color", &viewer::THTMLViewer::SetDefHotSpotColor);
}

void TViewSettings::ChooseTextColour() {
    ChooseColour("Default Text Color", &viewer::THTMLViewer::SetDefFontColor);
}

// The colour dialog keeps the colour last chosen in it, whichever command
// asked.
void TViewSettings::ChooseColour(const char* title,
                                 void (viewer::THTMLViewer::*set)(platform::Colour)) {
    const QColor c = QColorDialog::getColor(toQColor(lastColour_), context_.window, title);
    // Cancel gives an invalid colour; leaving here keeps both the viewer's default and lastColour_
    // as they were. Otherwise the next statement stores the choice in both.
    if (!c.isValid()) return;
    (context_.viewer->*set)(lastColour_ = fromQColor(c));
    context_.Guarded([&] { pages_.LoadPage(pages_.CurrentPage(), context_.viewer); });
}

void TViewSettings::ToggleToolbar() {
    // isVisibleTo asks whether the bar would show if the window did, so the toggle also works
    // while the window itself is hidden. The panel and the menu's check mark are set from the same
    // value to stay in step.
    const bool show = !widgets_.speedBar->isVisibleTo(widgets_.window);
    widgets_.speedBar->setVisible(show);
    widgets_.underToolPanel->setVisible(show);
    widgets_.toolbar->setChecked(show);
}

void TViewSettings::ToggleStatusBar() {
    const bool show = !widgets_.window->statusBar()->isVisibleTo(widgets_.window);
    widgets_.window->statusBar()->setVisible(show);
    widgets_.overStatusPanel->setVisible(show);
    widgets_.statusBar->setChecked(show);
}

void TViewSettings::Find() {
    // One dialog serves every call, so the last word and case choice are still there when it is
    // shown again. Connecting only here keeps one press of the button to one search.
    if (!findDialog_) {
        findDialog_ = new TFindDialog(context_.window);
        QObject::connect(findDialog_, &TFindDialog::find, findDialog_,
                         [this] { FindNext(findDialog_->text(), findDialog_->matchCase()); });
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

// The dialog may not exist yet or may be closed when this is called, so it gets the keyboard back
// only if it is showing.
bool TViewSettings::FindNext(const QString& text, bool matchCase) {
    const bool found = context_.viewer->SearchText(text.toStdString(), matchCase);
    if (found) return true;
    context_.showMessage("\"" + text + "\" not found");
    // The message box took the keyboard; the next word goes to the dialog.
    if (findDialog_ && findDialog_->isVisible()) findDialog_->refocus();
    return false;
}

void TViewSettings::EditMenuShown() {
    const bool allowed = context_.Allows(store::WebFlags::CopyEnabled);
    // The entry is worked out afresh from the web's flag and the present selection, since both can
    // differ from one opening of the menu to the next.
    widgets_.copy->setEnabled(allowed && context_.viewer->SelectionLength() > 0);
}

void TViewSettings::Copy() {
    // The flag is tested again because this method does not rely on EditMenuShown having run.
    if (!context_.Allows(store::WebFlags::CopyEnabled)) return;
    // With nothing selected the whole text is copied, and it stays selected afterwards.
    if (context_.viewer->SelectionLength() == 0) context_.viewer->SelectAllText();
    context_.viewer->CopySelection();
}

void TViewSettings::SelectAll() {
    context_.viewer->SelectAllText();
}

void TViewSettings::CloseFind() {
    // Closing only hides the dialog; the object stays for the next Find.
    if (findDialog_) findDialog_->close();
}

} // namespace shell
