#pragma once

#include "platform/Colour.h"

#include <QFontDialog>
#include <QString>

#include <string>

class QAction;
class QActionGroup;
class QMainWindow;
class QToolBar;
class QWidget;

namespace viewer {
class THTMLViewer;
}

namespace shell {

class TFindDialog;
class TPages;
struct TWindowContext;

// The parts of the window the view commands show, hide and tick.
struct TViewWidgets {
    QMainWindow* window = nullptr;
    QToolBar* speedBar = nullptr;
    QWidget* underToolPanel = nullptr;  // the gap below the toolbar
    QWidget* overStatusPanel = nullptr; // the gap above the status bar
    QActionGroup* sizes = nullptr;      // the five font sizes, their size as data
    QAction* toolbar = nullptr;         // View/Toolbar
    QAction* statusBar = nullptr;       // View/Status Bar
    QAction* copy = nullptr;            // Edit/Copy
};

// The View menu (toolbar, status bar, font sizes, typefaces, default
// colours) and the Edit menu's copy, select all and find on the page.
// Changing how pages are drawn shows the current page again.
class TViewSettings {
public:
    TViewSettings(TWindowContext& context, TPages& pages, const TViewWidgets& widgets)
        : context_(context), pages_(pages), widgets_(widgets) {}

    void SetFontSize(int size);
    void CycleFontSize(); // the toolbar's Font button
    void ChooseProportionalFont();
    void ChooseFixedFont();
    void ChooseBackgroundColour();
    void ChooseHotSpotColour();
    void ChooseTextColour();
    void ToggleToolbar();
    void ToggleStatusBar();

    // Edit: the menu about to show, Copy, Select All, Find.
    void EditMenuShown();
    void Copy();
    void SelectAll();
    void Find();
    // Found by Find: searches the page and reports a miss.
    bool FindNext(const QString& text, bool matchCase);
    void CloseFind();

private:
    void ChooseFont(const char* title, QFontDialog::FontDialogOptions kind,
                    const std::string& (viewer::THTMLViewer::*get)() const,
                    void (viewer::THTMLViewer::*set)(const std::string&));
    void ChooseColour(const char* title, void (viewer::THTMLViewer::*set)(platform::Colour));

    TWindowContext& context_;
    TPages& pages_;
    TViewWidgets widgets_;
    platform::Colour lastColour_ = 0xFFFFFF;
    TFindDialog* findDialog_ = nullptr;
};

} // namespace shell
