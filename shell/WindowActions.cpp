/*
 * Builds the window's commands as actions filed under their names, and later narrows them to what
 * a compiled web permits. The constructor makes the plain commands from one table and the font
 * sizes from another. Separators, menus and toolbar entries that Offer() also names, such as
 * "mCopySplitter" or "sbPrint", come in through add(). They must be registered before Offer()
 * runs, since it uses each looked-up action directly.
 */
#include "shell/WindowActions.h"

#include "store/WebDirectory.h"

#include <QAction>
#include <QActionGroup>

namespace shell {

// The window owns this object, which in turn owns the actions made here, so Qt deletes them
// together; the map only points at them.
TWindowActions::TWindowActions(QObject* window) : QObject(window) {
    const struct {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        const char* hint;
    } items[] = {
        {"mNewWindow", "&New Window", QKeySequence("Ctrl+N"), "Launch a new copy"},
        {"mOpen", "&Open...", QKeySequence("Ctrl+O"), "Open an HTML file"},
        {"mPrint", "&Print", QKeySequence("Ctrl+P"), "Print the current page"},
        {"mPrintAll", "Print &All", QKeySequence("Ctrl+A"),
         "Print all pages of this self-contained Web"},
        {"mPrintSetup", "Print Set&up...", {}, "Change printer setup"},
        {"mRegWeb", "Define &Web Browser", QKeySequence("Ctrl+W"),
         "|Define the Web Browser to use for external sites"},
        {"mCompile", "&Compile...", {}, "Create a self-executing Web"},
        {"mExit", "E&xit", {}, "Exit this application"},
        {"mCopy", "&Copy", QKeySequence("Ctrl+C"), "Copy selected text to clipboard"},
        {"MSelectAll", "&Select All", {}, "Select all text on the current page"},
        {"mFind", "&Find (on this page)", QKeySequence("Ctrl+F"), "Find text on this page"},
        {"mSearchWeb", "Search &Web...", QKeySequence("Ctrl+Shift+F"),
         "Search every page of this web"},
        {"mNextResult", "Ne&xt Result", QKeySequence("F4"), "Show the next page found"},
        {"mPrevResult", "Pre&vious Result", QKeySequence("Shift+F4"),
         "Show the previous page found"},
        {"mToolbar", "&Toolbar", {}, "Controls display of the toolbar"},
        {"mStatusBar", "&Status Bar", {}, "Controls display of the status bar (at the bottom)"},
        {"mContents", "&Contents", QKeySequence("F2"),
         "Shows and hides the contents, index, search and bookmarks beside the page"},
        {"ProportionalFont1",
         "&Proportional Font",
         {},
         "Allows definition of the default typeface for proportional text"},
        {"FixedFont1",
         "F&ixed Font",
         {},
         "Allows definition of the default typeface for monospaced text"},
        {"BackgroundColor1",
         "Default &Background Color",
         {},
         "Defines the default background color"},
        {"HotSpotColor1", "Default &HotSpot Color", {}, "Defines the default Hotspot (link) color"},
        {"DefaultTextColor1", "Default T&ext Color", {}, "Defines the default Text color"},
        {"mBack", "&Back", QKeySequence("Ctrl+B"), "Go back to the page viewed before this one"},
        {"mForward", "&Forward", QKeySequence("Alt+Right"), "Go forward to the page left by Back"},
        {"mStart", "&Start Page", QKeySequence("Ctrl+S"), "Go to the \"home\" page"},
        // Ctrl+D is Define HTML Editor's while the authoring commands are
        // there (Offer gives it to the bookmark in a compiled web).
        {"mAddBookmark", "Add &Bookmark", QKeySequence("Ctrl+Shift+D"),
         "Keep the page shown, where it is scrolled to, among the bookmarks"},
        {"CSec", "Create &Security DLL", {}, "For access to pages you specify as protected"},
        {"DefineHTMLEditor1", "&Define HTML Editor", QKeySequence("Ctrl+D"),
         "Specify your preferred HTML Editor "},
        {"EditHTML1", "&Edit HTML", QKeySequence("Ctrl+E"), "Edit the HTML of the current page"},
        {"Reload1", "&Reload", QKeySequence("Ctrl+R"),
         "Reload the current page from disk (presumably after editting)"},
        {"mVisit", "&Visit the Quillpost Web Site...", {}, ""},
        {"mAbout", "&About...", {}, "Show program information"},
    };
    for (const auto& item : items) {
        auto* a = new QAction(item.caption, this);
        a->setObjectName(item.name);
        // Items with {} get an empty key sequence and so have no shortcut.
        a->setShortcut(item.shortcut);
        // The long part of a hint, after "|", goes to the status line.
        const QString hint = item.hint;
        // Takes the last field: "|Define the Web Browser..." loses its bar, and a hint without a
        // bar is a single field and comes through whole.
        a->setStatusTip(hint.section('|', -1));
        add(item.name, a);
    }
    // The keys every browser gives these, beside their own.
    action("mBack")->setShortcuts({QKeySequence("Ctrl+B"), QKeySequence("Alt+Left")});
    // setShortcuts replaces the whole list, so the table's key is given again; with Alt+Home
    // alone, Ctrl+S would stop working.
    action("mStart")->setShortcuts({QKeySequence("Ctrl+S"), QKeySequence("Alt+Home")});
    // Print All stays hidden and disabled unless Offer() finds that the web grants it.
    action("mPrintAll")->setVisible(false);
    action("mPrintAll")->setEnabled(false);
    // Both ticks are set before the window can connect anything to these actions, so no handler
    // runs because of them.
    for (const char* name : {"mToolbar", "mStatusBar"}) {
        action(name)->setCheckable(true);
        action(name)->setChecked(true);
    }

    // An action group is exclusive by default, so ticking one size unticks the one before.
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
        // The size travels with the action, so a handler of the group can read it without knowing
        // names: "mLargest" carries 15.
        a->setData(s.size);
        a->setStatusTip("Defines the \"base\" font size the viewer will use");
        add(s.name, a);
    }
    // Starts at size 10; the group then keeps exactly one size ticked.
    action("mMedium")->setChecked(true);
}

// Names match by their text, case included, as in "MSelectAll". Using find keeps a failed lookup
// from adding an empty entry.
QAction* TWindowActions::action(const char* name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Registering a name again replaces the pointer; the earlier action is not deleted, only no longer
// found by that name. Ownership stays where it was.
void TWindowActions::add(const char* name, QAction* action) {
    actions_[name] = action;
}

// Copying and printing are set both ways from the flags, but the other entries are only ever
// hidden here, so a second call with other flags would not bring them back.
void TWindowActions::Offer(std::uint16_t webFlags) {
    namespace F = store::WebFlags;
    for (const char* name : {"mUt", "mOpen", "mCompile", "mSplit3", "mVisit", "N3"})
        action(name)->setVisible(false);
    // Two actions of one key would both stay silent.
    action("DefineHTMLEditor1")->setShortcut({});
    // The first key of the list is the one menus display, so the bookmark now shows Ctrl+D while
    // Ctrl+Shift+D goes on working.
    action("mAddBookmark")->setShortcuts({QKeySequence("Ctrl+D"), QKeySequence("Ctrl+Shift+D")});
    // This flag and PresentationLocked take things away when set, while the copy and print flags
    // grant them. With webFlags 0 the panel, fonts and colours stay, but copying and printing go.
    if (webFlags & F::NoPanel) {
        for (const char* name : {"mContents", "mAddBookmark", "N7"})
            action(name)->setVisible(false);
    }
    const bool copy = webFlags & F::CopyEnabled;
    for (const char* name : {"mCopy", "MSelectAll", "mCopySplitter"})
        action(name)->setVisible(copy);
    action("mCopy")->setEnabled(copy);
    const bool print = webFlags & F::PrintEnabled;
    for (const char* name : {"mPrint", "sbPrint", "mPrintSetup"}) action(name)->setVisible(print);
    // Needs both rights: a web with PrintAllEnabled but not PrintEnabled gets false here, and so
    // no Print All.
    const bool printAll = print && (webFlags & F::PrintAllEnabled);
    action("mPrintAll")->setVisible(printAll);
    action("mPrintAll")->setEnabled(printAll);
    // The toolbar and status bar commands are not in this list, so a locked web still offers them.
    if (webFlags & F::PresentationLocked) {
        for (const char* name : {"sbFont", "N6", "N2", "mFonts", "ProportionalFont1", "FixedFont1",
                                 "BackgroundColor1", "HotSpotColor1", "DefaultTextColor1"})
            action(name)->setVisible(false);
    }
}

} // namespace shell
