/*
 * A scrolling HTML view as a Qt widget. A load clears the old page, parses into the document, lays
 * it out and arranges the bars, even when parsing fails part way. ScrollY and LastHorz hold the
 * position used by painting and hit tests; code that sets them moves the bars silently, and a bar
 * moved by the user sets them through its signal. Processing turns away a second load while one
 * runs. Link clicks, submissions and layouts after a resize run inside Guarded, which shows
 * exceptions in a message box.
 */
#include "viewer/HtmlViewer.h"

#include "viewer/DocumentView.h"
#include "viewer/PaintPanel.h"

#include "html/ImageCache.h"
#include "layout/HtmlTable.h"
#include "layout/SectionList.h"
#include "platform/Exception.h"
#include "platform/Geometry.h"
#include "platform/LocalPath.h"
#include "platform/QtCanvas.h"
#include "platform/QtImage.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <unordered_set>

namespace viewer {

namespace {

namespace fs = std::filesystem;

constexpr int UnitPixels = 16; // one unit of the vertical bar
constexpr int FontNameLength = 31;

std::string Trim(const std::string& S) {
    const auto First = S.find_first_not_of(" \t\r\n");
    if (First == std::string::npos) return {};
    return S.substr(First, S.find_last_not_of(" \t\r\n") - First + 1);
}

// Makes paths comparable as text: a/../b.htm and b.htm come out the same, which is how a link to
// the loaded file is recognised. When no absolute path can be found, the name is tidied as given.
std::string FullPath(const std::string& Name) {
    std::error_code Error;
    const fs::path Absolute = fs::absolute(Name, Error);
    return (Error ? fs::path(Name) : Absolute).lexically_normal().string();
}

QColor ToQColor(platform::Colour C) {
    const platform::Colour V = platform::resolveColour(C);
    return QColor(platform::red(V), platform::green(V), platform::blue(V));
}

// Every section of a cell, those inside its tables included.
void CollectSections(const layout::TCell& Cell,
                     std::unordered_set<const layout::TSectionBase*>& Out) {
    for (const auto& Section : Cell.Sections) {
        Out.insert(Section.get());
        const auto* Table = dynamic_cast<const layout::ThtmlTable*>(Section.get());
        if (!Table) continue;
        for (const auto& Row : Table->Rows)
            for (const auto& C : *Row)
                if (C) CollectSections(C->Cell, Out);
        if (Table->Caption) CollectSections(Table->Caption->Cell, Out);
    }
}

// What changed in the viewer, told to assistive technology; the page's
// accessible interface, whoever installs it, answers what it then asks.
void AccessibleCaretMoved(THTMLViewer& Viewer) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent Moved(&Viewer, Viewer.PageText().OffsetOf(Viewer.CaretIndex()));
    QAccessible::updateAccessibility(&Moved);
}

void AccessibleFocusMoved(THTMLViewer& Viewer, int Item) {
    if (!QAccessible::isActive() || Item < 0) return;
    // The item's index in the page list is also its child index in the accessible interface.
    QAccessibleInterface* Page = QAccessible::queryAccessibleInterface(&Viewer);
    // A control's own widget tells of its focus itself.
    if (QAccessibleInterface* Child = Page ? Page->child(Item) : nullptr;
        Child && !Child->object()) {
        QAccessibleEvent Focus(Child, QAccessible::Focus);
        QAccessible::updateAccessibility(&Focus);
    }
    AccessibleCaretMoved(Viewer);
}

void AccessiblePageLoaded(THTMLViewer& Viewer) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent Named(&Viewer, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&Named);
    QAccessibleEvent Reordered(&Viewer, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&Reordered);
    // A screen reader lets a name change of the page it is on pass in
    // silence; the page taking the keyboard anew is read, title first, as
    // in browsers.
    if (Viewer.hasFocus()) {
        QAccessibleEvent Focused(&Viewer, QAccessible::Focus);
        QAccessible::updateAccessibility(&Focused);
    }
}

} // namespace

// The one-pixel frame around the control, drawn on a box behind the other
// children; only the ring is ever repainted, so redrawing it never makes the
// document paint again.
class TBorderBox : public QWidget {
public:
    explicit TBorderBox(THTMLViewer& Viewer) : QWidget(&Viewer), Owner(Viewer) {
        // Mouse events over the box go to what lies beneath it, as if it were not there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The whole rectangle less the one inset by a pixel on each side.
    void UpdateRing() { update(QRegion(rect()) - QRegion(rect().adjusted(1, 1, -1, -1))); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Only what no other child covers: the ring and the corner between
        // the bars. Filling the whole box would cost a full-window fill on
        // every paint of the window.
        QRegion Own(rect());
        for (QWidget* Child :
             {static_cast<QWidget*>(Owner.PaintPanel()), static_cast<QWidget*>(Owner.VertBar()),
              static_cast<QWidget*>(Owner.HorzBar())})
            if (!Child->isHidden()) Own -= Child->geometry();
        QPainter P(this);
        P.setClipRegion(Own);
        P.fillRect(rect(), palette().window());
        P.setPen(ToQColor(Owner.BorderColour()));
        // A one-pixel pen draws the right and bottom lines just past the rectangle's size, so it
        // is made one smaller to stay within the box.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    THTMLViewer& Owner;
};

// What the document asks of the viewer.
class THTMLViewer::THost : public layout::TDocumentHost {
public:
    explicit THost(THTMLViewer& V) : Viewer(V) {}

    std::optional<TImage> ImageFor(const std::string& Source) override {
        TImage Image;
        // With a handler set, files are not looked for, not even when it supplies no bitmap.
        if (Viewer.BitmapRequest)
            Viewer.BitmapRequest(&Viewer, Source, Image.Bitmap, Image.Transparent);
        else
            Image.File = Viewer.ResolveName(Source);
        return Image;
    }
    void ShowError(const std::string& Message) override {
        // DoLayout clears this flag before a layout and reads it afterwards: when set, anchors and
        // the focused item may name sections that are gone.
        Viewer.SectionsDropped = true;
        Viewer.ShowError(Message);
    }
    void Submit(const std::string& Action, const std::string& Method,
                std::vector<std::string> Results) override {
        Viewer.FormSubmitted(Action, Method, std::move(Results));
    }
    void BackgroundChanged(platform::Colour Colour) override {
        Viewer.PanelColour = Colour | platform::PaletteRelative;
        Viewer.Panel->update();
    }

private:
    THTMLViewer& Viewer;
};

// Processing on and the hourglass shown for the life of a load.
struct THTMLViewer::LoadGuard {
    THTMLViewer& Viewer;
    explicit LoadGuard(THTMLViewer& V) : Viewer(V) {
        Viewer.Processing = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Runs when a load throws as well, so a failed page does not leave the viewer busy. Processing
    // is off again before assistive technology hears of the page.
    ~LoadGuard() {
        QGuiApplication::restoreOverrideCursor();
        Viewer.Processing = false;
        // A screen reader says the new page's title.
        AccessiblePageLoaded(Viewer);
    }
};

THTMLViewer::THTMLViewer(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);

    // Created first, so that it lies behind the panel and the bars, which are later children of
    // the same parent.
    BorderBox = new TBorderBox(*this);
    Panel = new TPaintPanel(*this);
    Panel->move(1, 1);
    Panel->setCursor(Qt::IBeamCursor);
    VBar = new QScrollBar(Qt::Vertical, this);
    HBar = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* Bar : {VBar, HBar}) {
        Bar->setFocusPolicy(Qt::NoFocus);
        Bar->hide();
        // Moves by the user and by MoveVertBar or MoveHorzBar arrive here; ScrollTo and
        // SetHorzPosition block the signal because they update the position themselves.
        connect(Bar, &QScrollBar::valueChanged, this, [this, Bar] { Scrolled(Bar); });
    }
    VBar->setSingleStep(1);
    HBar->setSingleStep(15);
    HBar->setRange(0, 0);
    VBar->setRange(0, 0);
    ScrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VBar);

    // The document gets plain pointers to the surface and the host, so both are made before it,
    // and the destructor drops the document first.
    Surface = std::make_unique<platform::QtFormSurface>(Panel);
    DocumentHost = std::make_unique<THost>(*this);
    Document = std::make_unique<layout::TSectionList>(DocumentHost.get(), Surface.get());
    InstallImageDecoder(*Document);
    Document->ApplyFonts(DefFontNameText, DefPreFontNameText, DefFontSizeValue, DefFontColour,
                         DefHotSpotColour, DefBackgroundColour);
    Document->ImageCache->SetCacheLimit(ImageCacheCountValue);

    AutoScrollTimer.setInterval(100);
    connect(&AutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    resize(150, 150);
}

THTMLViewer::~THTMLViewer() {
    // The form controls are the panel's children: they go with the document,
    // before the panel.
    Document.reset();
}

// --- Loading ---------------------------------------------------------------

void THTMLViewer::StartDocument() {
    // The items name the old page's controls, which go now.
    Focus.Forget();
    Document->Clear();
    Selection = {};
    Document->ImageCache->AgeAndTrim();
    DiskNameCache.forget();
    Document->ApplyFonts(DefFontNameText, DefPreFontNameText, DefFontSizeValue, DefFontColour,
                         DefHotSpotColour, DefBackgroundColour);
    AnchorNames.clear();
    Caret = 0;
    // A negative value means that no drag has a starting point, and ExtendSelection then does
    // nothing.
    AnchorPos = -1;
    // The mouse may rest where a link of the old page was: nothing of the new
    // one is under it until it moves.
    if (!HotSpotURLText.empty()) {
        HotSpotURLText.clear();
        Panel->setCursor(cursor().shape());
        // The empty text tells the owner that no link is under the mouse any more.
        if (OnHotSpotCovered) OnHotSpotCovered(this, HotSpotURLText);
    }
}

template <class Parse> void THTMLViewer::LoadWith(const std::string& FileName, Parse&& Run) {
    StartDocument();
    parser::THtmlParser Parser(*Document, AnchorNames);
    std::exception_ptr Error;
    try {
        // An exception is kept until the page has been laid out and is thrown again at the end, so
        // the caller sees both the partial page and the error.
        Run(Parser);
    } catch (...) {
        Error = std::current_exception();
    }
    // What was built is shown even when the parse failed part way.
    if (!FileName.empty()) LoadedFileName = FullPath(FileName);
    // Taken over before the layout, because ResolveName uses the base and the file's folder for
    // the pictures the document asks for from here on.
    PageTitleText = Parser.DocTitle;
    BaseRefText = Parser.DocBase;
    DoLayout();
    Document->FetchBackImage();
    if (Error) std::rethrow_exception(Error);
}

void THTMLViewer::LoadFile(const std::string& FileName) {
    // A call during another load, for example from a handler, is dropped without an error.
    if (Processing || FileName.empty()) return;
    // Copied now because the load overwrites them; the history needs the place that was left.
    const std::string OldFile = LoadedFileName, OldTitle = PageTitleText;
    const std::int32_t OldPos = ScrollPosition();
    const auto Hash = FileName.find('#');
    // For a.htm#top the name is a.htm and the anchor top. Without a hash, substr up to npos keeps
    // the whole name.
    const std::string Name = FileName.substr(0, Hash);
    const std::string Anchor = Hash == std::string::npos ? "" : FileName.substr(Hash + 1);
    {
        // The guard's block ends before AddToHistory, so a history handler runs with Processing
        // off and may itself load a page.
        LoadGuard Busy(*this);
        std::error_code Missing;
        // Tested before the old page is cleared: a missing file leaves that page on view.
        if (!fs::is_regular_file(Name, Missing))
            throw platform::EInOutError("Can't locate file: " + Name);
        std::exception_ptr Error;
        try {
            LoadWith(Name, [&](parser::THtmlParser& Parser) { Parser.ParseFile(Name); });
        } catch (...) {
            Error = std::current_exception();
        }
        // A missing anchor in another page shows that page from its top.
        if (Anchor.empty() || !JumpToAnchor(Anchor)) {
            if (LoadedFileName != OldFile) {
                ScrollTo(0);
                SetHorzPosition(0);
            } else {
                // The same file loaded again keeps its place, cut to the new height.
                ScrollTo(ScrollY);
            }
        }
        Panel->update();
        if (Error) std::rethrow_exception(Error);
    }
    if (LoadedFileName != OldFile) AddToHistory(OldFile, OldTitle, OldPos);
}

void THTMLViewer::LoadLines(const std::vector<std::string>& Lines) {
    LoadParsed([&](parser::THtmlParser& Parser) { Parser.ParseLines(Lines); });
}

void THTMLViewer::LoadStream(platform::Stream& Stream) {
    LoadParsed([&](parser::THtmlParser& Parser) { Parser.ParseStream(Stream); });
}

void THTMLViewer::LoadParsed(const std::function<void(parser::THtmlParser&)>& Run) {
    if (Processing) return;
    LoadGuard Busy(*this);
    struct Finish {
        THTMLViewer& V;
        // Runs on failure too, and before the guard is released. The text has no file of its own,
        // so the name is cleared, but only now: during the load, relative names still resolve
        // against the file loaded before, unless the page sets a base.
        ~Finish() {
            V.ScrollTo(0);
            V.SetHorzPosition(0);
            V.Panel->update();
            V.LoadedFileName.clear();
        }
    } Done{*this};
    LoadWith("", Run);
}

bool THTMLViewer::JumpToAnchor(std::string Name) {
    if (!Name.empty() && Name.front() == '#') Name.erase(0, 1);
    if (Name.empty()) return false;
    // Anchors are stored in upper case, which makes the match ignore case. An unknown name returns
    // false and leaves the position alone.
    const auto Found = AnchorNames.find(platform::asciiUpper(Name));
    if (Found == AnchorNames.end()) return false;
    ScrollTo(Found->second->LaidTop);
    SetHorzPosition(0);
    return true;
}

void THTMLViewer::ClearDocument() {
    if (Processing) return;
    StartDocument();
    BaseRefText.clear();
    PageTitleText.clear();
    // No layout runs here, so the old extents are cleared by hand; ArrangeScrollBars would
    // otherwise offer to scroll an empty page.
    MaxVertValue = 0;
    MaxHorzValue = 0;
    ArrangeScrollBars();
    ScrollTo(0);
    SetHorzPosition(0);
    Panel->update();
}

// --- Layout and scrolling --------------------------------------------------

void THTMLViewer::DoLayout() {
    struct Progress {
        THTMLViewer& V;
        explicit Progress(THTMLViewer& A) : V(A) {
            if (V.OnProcessing) V.OnProcessing(&V, true);
            // While this is set DrawDocument returns at once, so a paint during the layout does
            // not draw half-placed lines. The destructor clears it even if the layout throws.
            V.LayingOut = true;
        }
        ~Progress() {
            V.LayingOut = false;
            if (V.OnProcessing) V.OnProcessing(&V, false);
        }
    } Busy(*this);
    const bool Vertical =
        ScrollBarsValue == TScrollStyle::ssVertical || ScrollBarsValue == TScrollStyle::ssBoth;
    // Room for the vertical bar is kept whenever that bar is allowed, shown or not, so its coming
    // and going does not change the line breaks. A view 600 wide with a 16-pixel bar leaves 584,
    // of which LayOut uses 564.
    const int Available = width() - (Vertical ? ScrollBarWidth : 0);
    SectionsDropped = false;
    // A resize to this width (the one a hidden control gets when its window
    // first shows) needs no second layout.
    LastWidth = width();
    // The same items in new places (unless the layout drops a table), read
    // again when next asked for: the keyboard stays on its own.
    const int Focused = Focus.Current();
    Focus.Forget();
    // LayOut takes LayoutInset off the width; the lower bound keeps a very narrow view from asking
    // for a negative one.
    const TLaidOut Laid = LayOut(*Document, Canvas(), std::max(Available, LayoutInset));
    // Forgotten a second time, so that items read while the layout ran do not survive with old
    // places.
    Focus.Forget();
    Focus.SetCurrent(SectionsDropped ? -1 : Focused);
    MaxVertValue = Laid.MaxVert;
    MaxHorzValue = Laid.MaxHorz;
    if (SectionsDropped) DropLostAnchors();
    ArrangeScrollBars();
}

void THTMLViewer::Relayout(std::int32_t Position) {
    if (Processing) return;
    // Set here because a layout can call handlers, and a load from one of them would replace the
    // document being laid out. Reset clears it on every way out.
    Processing = true;
    struct Off {
        bool& Flag;
        ~Off() { Flag = false; }
    } Reset{Processing};
    DoLayout();
    SetScrollPosition(Position);
}

void THTMLViewer::DropLostAnchors() {
    // A table the layout could not take is gone; so are the anchors in it.
    std::unordered_set<const layout::TSectionBase*> Kept;
    CollectSections(*Document, Kept);
    // The pointers are only compared, never followed, since a dropped section may no longer exist.
    std::erase_if(AnchorNames, [&](const auto& Entry) { return !Kept.contains(Entry.second); });
}

void THTMLViewer::ArrangeScrollBars() {
    const int W = width(), H = height(), SW = ScrollBarWidth;
    const bool VAllowed =
        ScrollBarsValue == TScrollStyle::ssVertical || ScrollBarsValue == TScrollStyle::ssBoth;
    const bool HAllowed =
        ScrollBarsValue == TScrollStyle::ssHorizontal || ScrollBarsValue == TScrollStyle::ssBoth;
    // Each bar takes room from the other, so both are decided together. Take a view of 600 by 400,
    // bars of 16, and a page 600 wide and 390 high: 600 + 20 exceeds 600, so the horizontal bar is
    // needed; 390 rows would fit in 398, but not in the 382 that bar leaves, so the vertical one
    // appears too.
    const bool TooWide = W - SW < MaxHorzValue + 20;
    const bool VShown =
        VAllowed && (MaxVertValue >= H - 2 || (HAllowed && MaxVertValue >= H - 2 - SW && TooWide));
    const bool HShown = HAllowed && (W < MaxHorzValue + 20 || (VShown && TooWide));
    const int VW = VShown ? W - SW : W;
    const int PanelHeight = std::max(0, H - 2 - (HShown ? SW : 0));
    Panel->setGeometry(1, 1, std::max(0, VW - 2), PanelHeight);

    // A new range can change a bar's value, and Scrolled would then take the keyboard and move the
    // page in the middle of this.
    const QSignalBlocker HoldH(HBar), HoldV(VBar);
    HBar->setGeometry(1, H - SW - 1, std::max(0, VW - 2), SW);
    HBar->setPageStep(std::max(1, VW - 20));
    HBar->setMaximum(std::max(0, MaxHorzValue + 20 - VW));
    HBar->setVisible(HShown);
    VBar->setGeometry(W - SW - 1, 1, SW, PanelHeight);
    VBar->setPageStep(std::max(1, PanelHeight / UnitPixels - VBar->singleStep()));
    // The bar counts units of 16 pixels, rounded down, so two are added to reach the end. With
    // 1000 rows in a panel of 382, 38 units would stop at row 990; 40 units go past 1000.
    VBar->setRange(0, std::max(0, (MaxVertValue - PanelHeight) / UnitPixels + 2));
    VBar->setVisible(VShown);
    // The bars keep their positions within their new ranges; the drawing
    // follows.
    if (ScrollY > VBar->maximum() * UnitPixels) ScrollTo(ScrollY);
    if (HBar->value() != LastHorz) SetHorzPosition(HBar->value());
}

void THTMLViewer::ScrollTo(std::int32_t Y) {
    Y = std::clamp<std::int32_t>(Y, 0, VBar->maximum() * UnitPixels);
    {
        const QSignalBlocker Hold(VBar);
        // The bar holds whole units and ScrollY the exact pixel: row 100 sets the bar to 6, which
        // alone would mean 96. With the signal let through, Scrolled would pull the page back to
        // 96.
        VBar->setValue(Y / UnitPixels);
    }
    MoveTop(Y);
    Panel->update();
}

void THTMLViewer::MoveTop(std::int32_t Y) {
    if (Y == ScrollY) return;
    ScrollY = Y;
    // Taken up by the next DrawDocument, which then places the form controls anew.
    ControlsMoved = true;
}

void THTMLViewer::SetHorzPosition(int X) {
    {
        const QSignalBlocker Hold(HBar);
        HBar->setValue(X);
    }
    // Compared after the bar has cut X to its range, so a request past the end causes no needless
    // paint.
    if (HBar->value() != LastHorz) {
        LastHorz = HBar->value();
        Panel->update();
    }
}

void THTMLViewer::Scrolled(QScrollBar* Bar) {
    setFocus();
    int DX = 0;
    std::int32_t DY = 0;
    if (Bar == VBar) {
        const std::int32_t Old = ScrollY;
        MoveTop(VBar->value() * UnitPixels);
        // Old minus new, as the pixels move against the scroll: one unit down gives -16, and the
        // picture moves up.
        DY = Old - ScrollY;
    } else {
        DX = LastHorz - HBar->value();
        LastHorz = HBar->value();
    }
    ScrollPanel(DX, DY);
}

void THTMLViewer::ScrollPanel(int DX, std::int32_t DY) {
    // Moving the pixels that stay and painting only the strip that comes
    // into view keeps a scroll step cheap on any page. Form controls are
    // placed by drawing their lines, so pages with forms repaint whole.
    if (DX == 0 && DY == 0) return;
    if (!Document->DocForms.empty() || std::abs(DY) >= Panel->height() ||
        std::abs(DX) >= Panel->width())
        Panel->update();
    else
        Panel->scroll(DX, static_cast<int>(DY));
}

void THTMLViewer::MoveVertBar(int Units) {
    // Goes through the bar's signal, so Scrolled does the move and the page lands on a multiple of
    // 16 even when it stood between two units.
    VBar->setValue(std::clamp(VBar->value() + Units, 0, VBar->maximum()));
}

void THTMLViewer::MoveHorzBar(int Pixels) {
    HBar->setValue(std::clamp(HBar->value() + Pixels, 0, HBar->maximum()));
}

std::int32_t THTMLViewer::ScrollPosition() const {
    const std::int32_t Y = ScrollY;
    std::int32_t Top = 0;
    for (int I = 0; I < Document->Count(); ++I) {
        const std::int32_t Bottom = Top + (*Document)[I].BlockHeight;
        if (Bottom > Y) {
            const auto Index = static_cast<std::uint32_t>(std::min(I, 0xFFFF));
            const auto Offset = static_cast<std::uint32_t>(std::min<std::int32_t>(Y - Top, 0xFFFF));
            // The top-level block goes into the high 16 bits and the offset within it into the low
            // 16, each capped at 65535. With blocks of 100 and 300 rows, ScrollY 150 becomes block
            // 1, offset 50, or 65586. Naming a block and not a pixel keeps the place when another
            // layout changes the heights.
            return static_cast<std::int32_t>(Index << 16 | Offset);
        }
        Top = Bottom;
    }
    return 0;
}

void THTMLViewer::SetScrollPosition(std::int32_t Position) {
    // Unsigned, because an index of 32768 or more makes Position negative and a signed shift would
    // keep the sign. An index past the last block leaves the page where it is.
    const auto Value = static_cast<std::uint32_t>(Position);
    const int Index = static_cast<int>(Value >> 16);
    if (Index < Document->Count())
        ScrollTo(Document->SectionTopFor(Index) + static_cast<std::int32_t>(Value & 0xFFFF));
}

void THTMLViewer::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    BorderBox->setGeometry(rect());
    // The layout depends on the width alone, so a change of height only needs the bars placed
    // again.
    if (width() == LastWidth)
        ArrangeScrollBars();
    else
        Guarded([this] { Relayout(ScrollPosition()); });
    // A page shorter than the panel returns to its top, even where the two extra units of the
    // bar's range would allow some travel: 390 rows in a panel of 398 still give a range of 2.
    ScrollTo(MaxVertValue < Panel->height() ? 0 : ScrollY);
}

void THTMLViewer::keyPressEvent(QKeyEvent* Event) {
    const bool Shift = Event->modifiers() & Qt::ShiftModifier;
    switch (Event->key()) {
    case Qt::Key_PageUp:
        MoveVertBar(-VBar->pageStep());
        break;
    case Qt::Key_PageDown:
        MoveVertBar(VBar->pageStep());
        break;
    case Qt::Key_Space:
        // A page down, and up with Shift, as in every browser.
        MoveVertBar(Shift ? -VBar->pageStep() : VBar->pageStep());
        break;
    case Qt::Key_Home:
        MoveVertBar(-VBar->value());
        break;
    case Qt::Key_End:
        // May aim past the end: a page of 1000 rows asks for unit 62, and MoveVertBar cuts that to
        // the bar's maximum.
        MoveVertBar(MaxVertValue / UnitPixels - VBar->value());
        break;
    case Qt::Key_Up:
        MoveVertBar(-VBar->singleStep());
        break;
    case Qt::Key_Down:
        MoveVertBar(VBar->singleStep());
        break;
    case Qt::Key_Left:
        MoveHorzBar(-HBar->singleStep());
        break;
    case Qt::Key_Right:
        MoveHorzBar(HBar->singleStep());
        break;
    // Enter clicks a focused button of the page, or else follows the focused link. With neither,
    // the event is ignored, so a parent widget can still use it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A push button of the page passes Enter on unless it is a dialog's.
        if (auto* Button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            Button && Panel->isAncestorOf(Button))
            Button->click();
        else if (!FollowFocused())
            Event->ignore();
        break;
    case Qt::Key_Menu:
        PopupFromKeyboard();
        break;
    case Qt::Key_F10:
        // F10 without Shift falls through to QWidget.
        if (Shift) {
            PopupFromKeyboard();
            break;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(Event);
    }
}

void THTMLViewer::wheelEvent(QWheelEvent* Event) {
    // The wheel moves the bar it would move in any other window: the
    // vertical one, or the horizontal one when only that one is shown.
    QScrollBar* Bar = !VBar->isHidden() || HBar->isHidden() ? VBar : HBar;
    if (Event->angleDelta().x() != 0 && Event->angleDelta().y() == 0) Bar = HBar;
    // The bar works out the step itself, and its signal then scrolls the page through Scrolled.
    QCoreApplication::sendEvent(Bar, Event);
}

// --- Painting --------------------------------------------------------------

platform::Canvas& THTMLViewer::Canvas() const {
    return Panel->Canvas();
}

void THTMLViewer::PaintBackground(QPainter& Painter, const QRect& Clip) {
    const platform::BitmapPtr& Back = Document->BackImage;
    if (Document->ImagesShown && Back && Back->width() > 0 && Back->height() > 0) {
        const QPixmap& Tile = Panel->TileFor(Back);
        if (!Tile.isNull()) {
            // Tiles are anchored to the document, so they scroll with it.
            const int W = Tile.width(), H = Tile.height();
            // Adding W before the second remainder keeps the offset from going negative: -5 with a
            // tile 100 wide gives 95.
            const int OX = ((Clip.left() + LastHorz) % W + W) % W;
            const int OY = static_cast<int>(((Clip.top() + ScrollY) % H + H) % H);
            Painter.drawTiledPixmap(Clip, Tile, QPoint(OX, OY));
            return;
        }
    }
    Painter.fillRect(Clip, ToQColor(PanelColour));
}

void THTMLViewer::DrawDocument(platform::Canvas& Canvas, const platform::Rect& Clip) {
    if (LayingOut) return;
    // Lines outside the exposed rows are skipped, except on pages with form
    // controls: a paint hides the controls it did not place.
    const bool Whole = !Document->DocForms.empty();
    layout::TPaintRequest Request =
        PanelRequest(Panel->width(), ScrollY, Whole ? 0 : Clip.top,
                     Whole ? Panel->height() : std::min(Panel->height(), Clip.bottom), LastHorz);
    Request.SelFrom = Selection.From;
    Request.SelTo = Selection.To;
    // Read and cleared in one go, so one paint places the moved controls and the next ones need
    // not.
    Request.ControlsMoved = std::exchange(ControlsMoved, false);
    Document->Draw(Canvas, Request);
}

// --- Keyboard ----------------------------------------------------------------

const std::vector<layout::TPageItem>& THTMLViewer::PageItems() {
    return Focus.Items(*Document, Canvas());
}

const layout::TPageText& THTMLViewer::PageText() {
    return Focus.Text(*Document);
}

bool THTMLViewer::focusNextPrevChild(bool Next) {
    // A control that is hidden (scrolled away, or its page left) gives the
    // keyboard back to the page, not to the next item.
    if (const QWidget* Had = QApplication::focusWidget();
        Had && Panel->isAncestorOf(Had) && !Had->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The page's own links and controls come first; when there is none left in that direction, Qt
    // moves on to the next widget of the window.
    return TabStep(Next) || QWidget::focusNextPrevChild(Next);
}

bool THTMLViewer::TabStep(bool Next) {
    const std::vector<layout::TPageItem>& Items = PageItems();
    // A control the mouse gave the keyboard to counts as reached.
    const int InControl = Focus.IndexOf(QApplication::focusWidget());
    // Goes on from the control that really has the keyboard, and otherwise from the item last
    // reached by Tab.
    const int From = InControl >= 0 ? InControl : Focus.Current();
    const int To = Focus.Step(From, Next);
    // Remembered before the step, because the old frame must be wiped even when the step runs off
    // the end of the page and nothing new is drawn.
    const bool Framed = Focus.Current() >= 0;
    Focus.SetCurrent(To);
    if (Framed) Panel->update();
    if (To < 0) return false;
    const layout::TPageItem& Item = Items[static_cast<std::size_t>(To)];
    // The caret goes along, so Find and a screen reader go on from there.
    Caret = Item.From;
    ScrollIntoView(Item.Bounds());
    if (QWidget* Window = TPageFocus::WindowOf(Item)) {
        // Controls are placed by painting their lines.
        Panel->repaint();
        Window->setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        if (!hasFocus()) setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        Panel->update();
    }
    // The status line tells where a link leads, as when the mouse is on it.
    if (!Item.Target.empty() && OnHotSpotCovered) OnHotSpotCovered(this, Item.Target);
    AccessibleFocusMoved(*this, To);
    return true;
}

bool THTMLViewer::FollowFocused() {
    const int I = Focus.Current();
    // Controls handle their own keys. False tells keyPressEvent that Enter was not used here.
    if (I < 0 || TPageFocus::WindowOf(PageItems()[static_cast<std::size_t>(I)])) return false;
    HotSpotURLText = PageItems()[static_cast<std::size_t>(I)].Target;
    if (HotSpotURLText.empty()) return false;
    Guarded([this] { HotSpotClick(); });
    return true;
}

void THTMLViewer::ScrollIntoView(const platform::Rect& Box) {
    const int H = Panel->height(), W = Panel->width();
    // A box above the view or taller than it is aligned at its top, one below it at its bottom.
    // With a panel of 400 rows at ScrollY 0, a box from 450 to 470 scrolls to 70.
    if (Box.top < ScrollY || Box.height() > H)
        ScrollTo(Box.top);
    else if (Box.bottom > ScrollY + H)
        ScrollTo(Box.bottom - H);
    const int Left = Box.left + LeftMargin - LastHorz;
    if (Left < 0 || Box.width() > W)
        MoveHorzBar(Left - LeftMargin);
    else if (Left + Box.width() > W)
        MoveHorzBar(Left + Box.width() - W);
}

QRect THTMLViewer::PanelRect(const platform::Rect& Box) const {
    return {Box.left + LeftMargin - LastHorz, static_cast<int>(Box.top - ScrollY), Box.width(),
            Box.height()};
}

void THTMLViewer::DrawFocusFrame(QPainter& Painter) {
    // The index is -1 when nothing on the page was reached with the keyboard.
    const int I = Focus.Current();
    // Shown while the page keeps the keyboard of its window, active or not.
    if (I < 0 || window()->focusWidget() != this) return;
    const layout::TPageItem& Item = PageItems()[static_cast<std::size_t>(I)];
    if (TPageFocus::WindowOf(Item)) return; // a control draws its own
    Painter.save();
    QPen Pen(ToQColor(Document->FontColor), 1, Qt::DotLine);
    Painter.setPen(Pen);
    Painter.setBrush(Qt::NoBrush);
    for (const platform::Rect& Box : Item.Boxes)
        Painter.drawRect(PanelRect(Box).adjusted(-1, -1, 0, 0));
    Painter.restore();
}

void THTMLViewer::PopupFromKeyboard() {
    // Used last, when no item is focused and the mouse is outside the panel. A focused item places
    // the menu at its lower left corner.
    QPoint At(2, 2);
    const QPoint Mouse = Panel->mapFromGlobal(QCursor::pos());
    if (Focus.Current() >= 0)
        At =
            PanelRect(PageItems()[static_cast<std::size_t>(Focus.Current())].Bounds()).bottomLeft();
    else if (Panel->rect().contains(Mouse))
        At = Mouse;
    // The signal carries the viewer's coordinates, and the panel sits one pixel in from its
    // corner.
    emit customContextMenuRequested(Panel->mapTo(this, At));
}

platform::Colour THTMLViewer::BorderColour() const {
    const bool Shown = BorderStyleValue == THTMLBorderStyle::htSingle ||
                       (BorderStyleValue == THTMLBorderStyle::htFocused && hasFocus());
    if (Shown) return platform::clBtnText;
    // A hidden border is painted in the window's own colour, so showing it changes no sizes and
    // needs no layout.
    const QColor Own = palette().window().color();
    return platform::rgb(Own.red(), Own.green(), Own.blue());
}

void THTMLViewer::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    BorderBox->UpdateRing();
}

void THTMLViewer::focusOutEvent(QFocusEvent* Event) {
    QWidget::focusOutEvent(Event);
    BorderBox->UpdateRing();
}

bool THTMLViewer::event(QEvent* Event) {
    if (Event->type() == UM_SUBMIT) {
        DeliverSubmission();
        return true;
    }
    if (Event->type() == UM_BORDER) {
        BorderBox->UpdateRing();
        return true;
    }
    if (Event->type() == UM_AUTOSCROLL) {
        // The first step is taken at once and the timer repeats it every 100 milliseconds. The
        // flag is tested again because the step clears it when the mouse is back inside.
        AutoScrollStep();
        if (AutoScrolling) AutoScrollTimer.start();
        return true;
    }
    return QWidget::event(Event);
}

// --- Mouse -----------------------------------------------------------------

int THTMLViewer::DocumentX(int X) const {
    // Undoes the shift used for drawing: with LastHorz 15, panel position 35 is document position
    // 40, and PanelRect turns 40 back into 35.
    return X - LeftMargin + LastHorz;
}

std::int32_t THTMLViewer::PositionAt(int X, int Y, bool Nearest) {
    int XR = 0, CaretHt = 0;
    std::int32_t YR = 0;
    layout::TCell* Cell = nullptr;
    return Document->PositionAt(Canvas(), DocumentX(X), Y + ScrollY, XR, YR, CaretHt, Cell,
                                Nearest);
}

std::string THTMLViewer::LinkAt(int X, int Y) {
    std::string Link;
    if (!Document->LinkAt(Canvas(), DocumentX(X), Y + ScrollY, Link)) Link.clear();
    return Link;
}

void THTMLViewer::PanelMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    if (Button != Qt::LeftButton) return;
    setFocus();
    // A click takes the frame off the item reached with Tab; the next Tab then goes on from a
    // focused control or starts anew.
    if (Focus.Current() >= 0) {
        Focus.SetCurrent(-1);
        Panel->update();
    }
    LastMouse = {X, Y};
    AnchorPos = PositionAt(X, Y);
    // A press where there is no text position starts no drag and leaves the earlier selection as
    // it was.
    if (AnchorPos < 0) return;
    if (Selection.From != Selection.To) Panel->update();
    // An empty selection at the pressed position; dragging widens it from AnchorPos to either
    // side.
    Selection.From = Selection.To = AnchorPos;
    Caret = AnchorPos;
    AccessibleCaretMoved(*this);
}

void THTMLViewer::PanelMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X,
                                 int Y) {
    if (OnMouseMove) OnMouseMove(this, Qt::NoButton, Shift, X, Y);
    // Kept for AutoScrollStep, which must go on working while the mouse rests outside the panel
    // and sends no moves.
    LastMouse = {X, Y};
    const std::string Link = LinkAt(X, Y);
    const Qt::CursorShape Shape = Link.empty() ? cursor().shape() : Qt::PointingHandCursor;
    if (Panel->cursor().shape() != Shape) Panel->setCursor(Shape);
    // The owner hears of a change only, and leaving a link counts as one, with an empty text.
    if (Link != HotSpotURLText) {
        HotSpotURLText = Link;
        if (OnHotSpotCovered) OnHotSpotCovered(this, HotSpotURLText);
    }
    if (!(Buttons & Qt::LeftButton)) return;
    if ((Y <= 0 || Y > height()) && !AutoScrolling) {
        AutoScrolling = true;
        QCoreApplication::postEvent(this, new QEvent(UM_AUTOSCROLL));
    }
    if (!NoSelectValue) ExtendSelection(X, Y);
}

void THTMLViewer::PanelMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    if (Button != Qt::LeftButton) return;
    // Brings the selection up to the point of release first, so the length tested below is the
    // final one.
    ExtendSelection(X, Y);
    AutoScrolling = false;
    AutoScrollTimer.stop();
    // A drag that selected text over a link does not follow it.
    if (SelectionLength() > 1) return;
    const std::string Link = LinkAt(X, Y);
    if (Link.empty()) return;
    HotSpotURLText = Link;
    Guarded([this] { HotSpotClick(); });
}

void THTMLViewer::ExtendSelection(int X, int Y) {
    if (AnchorPos < 0) return;
    // The row is held within the view and the nearest position asked for, so a drag above, below
    // or beside the text still finds an end.
    const std::int32_t Pos = PositionAt(X, std::clamp(Y, 0, height()), true);
    if (Pos >= 0 && Pos != Caret && !NoSelectValue) {
        // The drag may run backwards: with the anchor at 20 and the mouse at 12, the selection is
        // 12 to 20.
        Selection.From = std::min(Pos, AnchorPos);
        Selection.To = std::max(Pos, AnchorPos);
        Panel->update();
    }
    Caret = Pos;
}

void THTMLViewer::AutoScrollStep() {
    const int Y = LastMouse.y(), H = Panel->height();
    if (!AutoScrolling || (Y >= 0 && Y < H)) {
        AutoScrolling = false;
        AutoScrollTimer.stop();
        return;
    }
    const int Outside = Y < 0 ? -Y : Y - H + 1;
    // Further out scrolls faster: in a panel of 400 rows, a mouse at 410 is 11 outside and moves
    // one step, at 420 it is 21 outside and moves eight.
    const int Steps = Outside > 15 ? 8 : 1;
    MoveVertBar((Y < 0 ? -Steps : Steps) * VBar->singleStep());
    // The mouse stays still while the text moves beneath it, so the selection has to be extended
    // after each step.
    ExtendSelection(LastMouse.x(), Y);
}

// --- Links -----------------------------------------------------------------

bool THTMLViewer::HotSpotClickHandled() {
    bool Handled = false;
    // A copy: the handler may load a page, which forgets the link.
    if (OnHotSpotClick) OnHotSpotClick(this, std::string(HotSpotURLText), Handled);
    return Handled;
}

void THTMLViewer::HotSpotClick() {
    if (HotSpotClickHandled()) return;
    std::string S = HotSpotURLText;
    const std::int32_t Position = ScrollPosition();
    bool Jumped = false;
    if (!S.empty() && S.front() == '#') {
        Jumped = JumpToAnchor(S);
    } else {
        const auto Hash = S.find('#');
        // Keeps its hash sign, so it can be put back behind the file name for LoadFile;
        // JumpToAnchor takes it off.
        const std::string Anchor = Hash == std::string::npos ? "" : S.substr(Hash);
        S = ResolveName(S.substr(0, Hash));
        // A link to another kind of file does nothing here; only the OnHotSpotClick handler can
        // act on it.
        if (platform::asciiUpper(fs::path(S).extension().string()) != ".HTM") return;
        // A link into the loaded file jumps without parsing it again. If it has no anchor, nothing
        // moves.
        if (FullPath(S) != LoadedFileName) {
            LoadFile(S + Anchor);
            return;
        }
        Jumped = JumpToAnchor(Anchor);
    }
    // LoadFile records its own moves, so just the jumps within a page are added here, with the
    // position read before the jump.
    if (Jumped) AddToHistory(LoadedFileName, PageTitleText, Position);
}

std::string THTMLViewer::ResolveName(const std::string& Name) {
    const std::string S = html::WebToDosPath(Trim(Name));
    // A name with a drive letter, or any name under the base DosPath, is used without a folder in
    // front.
    if ((S.size() > 1 && S[1] == ':') || platform::asciiEqualNoCase(BaseRefText, "DosPath"))
        return DiskNameCache.path(S);
    if (!S.empty() && (S.front() == '\\' || S.front() == '/')) return DiskNameCache.path(S);
    std::string Base;
    // The page's own base goes before the folder of its file: for /web/a/p.htm that folder is
    // /web/a/. A page with neither leaves the name relative to the working directory.
    if (!BaseRefText.empty())
        Base = html::WebToDosPath(BaseRefText);
    else if (!LoadedFileName.empty())
        Base = fs::path(LoadedFileName).parent_path().string() + "/";
    return fs::path(DiskNameCache.path(Base + S)).lexically_normal().string();
}

// --- History ---------------------------------------------------------------

void THTMLViewer::AddToHistory(const std::string& OldFile, const std::string& OldTitle,
                               std::int32_t OldPos) {
    // Pages shown from lines or a stream have no file name to return to, so they get no entry.
    if (HistoryMax <= 0 || LoadedFileName.empty()) return;
    const std::int32_t Position = ScrollPosition();
    if (OldFile == LoadedFileName && OldPos == Position) return;
    if (!HistoryList.empty() && !OldFile.empty()) {
        // The front entry is the page being left; it is rewritten with the position it had at that
        // moment. With A at the front, scrolled to some place P and then left for B, the list
        // becomes B at its top, then A at P.
        HistoryList.front() = {OldFile, OldPos};
        HistoryTitleList.front() = OldTitle;
    }
    HistoryList.insert(HistoryList.begin(), {LoadedFileName, Position});
    HistoryTitleList.insert(HistoryTitleList.begin(), PageTitleText);
    if (static_cast<int>(HistoryList.size()) > HistoryMax) {
        // The oldest entries are at the end. Both lists are cut alike, because an entry and its
        // title are matched by index.
        HistoryList.resize(static_cast<std::size_t>(HistoryMax));
        HistoryTitleList.resize(static_cast<std::size_t>(HistoryMax));
    }
    if (OnHistoryChange) OnHistoryChange(this);
}

void THTMLViewer::ClearHistory() {
    const bool Had = !HistoryList.empty();
    HistoryList.clear();
    HistoryTitleList.clear();
    if (Had && OnHistoryChange) OnHistoryChange(this);
}

// --- Selection, find, copy -------------------------------------------------

std::int32_t THTMLViewer::SelFrom() const {
    return Selection.From;
}

std::int32_t THTMLViewer::SelTo() const {
    return Selection.To;
}

std::int32_t THTMLViewer::SelectionLength() const {
    return Selection.To - Selection.From;
}

void THTMLViewer::SelectAllText() {
    if (Document->Count() == 0 || NoSelectValue) return;
    const layout::TSectionBase& Last = (*Document)[Document->Count() - 1];
    // Positions run on through the document, so the end of the last section is the end of the
    // text.
    Selection = {0, Last.FirstCursor + Last.Len};
    Panel->update();
}

void THTMLViewer::CopySelection() {
    if (Selection.From >= Selection.To) return; // the clipboard keeps what it has
    const std::u16string Text = Document->CopySelectedText(Selection.From, Selection.To);
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(Text));
}

std::string THTMLViewer::SelectedText() const {
    return platform::utf8FromUtf16(Document->CopySelectedText(Selection.From, Selection.To));
}

bool THTMLViewer::SearchText(const std::string& Text, bool MatchCase) {
    const std::u16string Wanted = platform::utf16FromUtf8(Text);
    if (Wanted.empty()) return false;
    const std::int32_t Pos = Document->SearchFrom(Caret, Wanted, MatchCase);
    if (Pos < 0) return false;
    // Positions count UTF-16 units, which is why the length is taken from the converted text and
    // not from the UTF-8 argument.
    Selection = {Pos, Pos + static_cast<std::int32_t>(Wanted.size())};
    // The next search starts behind this match, so repeated calls walk through the page. A search
    // that fails changes neither caret nor selection.
    Caret = Selection.To;
    int X = 0;
    std::int32_t Y = 0;
    if (Document->PositionToPoint(Canvas(), Pos, X, Y)) {
        const std::int32_t Top = VBar->value() * UnitPixels;
        const int Height = Panel->height();
        // Scrolls only when the match is out of view or in the last 20 rows, and then puts it near
        // the middle: row 1000 in a panel of 400 gives unit 50, so the view starts at 800.
        if (Y < Top || Y > Top + Height - 20)
            VBar->setValue(
                std::clamp<std::int32_t>((Y - Height / 2) / UnitPixels, 0, VBar->maximum()));
    }
    Panel->update();
    return true;
}

// --- Properties ------------------------------------------------------------

bool THTMLViewer::ViewImages() const {
    return Document->ImagesShown;
}

void THTMLViewer::SetViewImages(bool Value) {
    if (Value == Document->ImagesShown || Processing) return;
    LoadGuard Busy(*this);
    Document->ImagesShown = Value;
    if (Document->Count() > 0) {
        const std::int32_t Position = ScrollPosition();
        // Called directly because the guard has set Processing, and Relayout would return without
        // doing anything. The position is read before it, while the old heights still hold.
        DoLayout();
        SetScrollPosition(Position);
        Panel->update();
    }
    Document->FetchBackImage();
}

void THTMLViewer::SetDefBackground(platform::Colour Value) {
    if (Processing) return;
    DefBackgroundColour = Value;
    Document->ApplyBackColor(Value);
    Panel->update();
}

void THTMLViewer::SetBorderStyle(THTMLBorderStyle Value) {
    BorderStyleValue = Value;
    BorderBox->UpdateRing();
}

void THTMLViewer::SetHistoryMaxCount(int Value) {
    if (Value < 0) return;
    // A lower limit empties the history and does not shorten it; a higher one keeps it.
    if (Value < HistoryMax) ClearHistory();
    HistoryMax = Value;
}

void THTMLViewer::FontsChanged(bool Relay) {
    // Read before the new fonts change the heights of the gaps.
    const std::int32_t Position = ScrollPosition();
    Document->RefreshFonts();
    // A colour changes no sizes, so the colour setters pass false and get a repaint without a
    // layout.
    if (Relay && Document->Count() > 0) Relayout(Position);
    Panel->update();
}

void THTMLViewer::SetDefFontName(const std::string& Value) {
    // Cut to length before the comparison, so setting the same long name twice is seen as no
    // change and costs no layout.
    const std::string Name(platform::utf8Prefix(Value, FontNameLength));
    if (Processing || platform::asciiEqualNoCase(Name, DefFontNameText)) return;
    DefFontNameText = Name;
    Document->FontName = Name;
    FontsChanged(true);
}

void THTMLViewer::SetDefPreFontName(const std::string& Value) {
    const std::string Name(platform::utf8Prefix(Value, FontNameLength));
    if (Processing || platform::asciiEqualNoCase(Name, DefPreFontNameText)) return;
    DefPreFontNameText = Name;
    Document->FixedFaceName = Name;
    FontsChanged(true);
}

void THTMLViewer::SetDefFontSize(int Value) {
    if (Processing) return;
    DefFontSizeValue = std::max(Value, 6);
    Document->FontSize = DefFontSizeValue;
    FontsChanged(true);
}

void THTMLViewer::SetDefFontColor(platform::Colour Value) {
    if (Processing) return;
    DefFontColour = Value;
    Document->FontColor = Value;
    FontsChanged(false);
}

void THTMLViewer::SetDefHotSpotColor(platform::Colour Value) {
    if (Processing) return;
    DefHotSpotColour = Value;
    Document->HotSpotColor = Value;
    FontsChanged(false);
}

void THTMLViewer::SetImageCacheCount(int Value) {
    ImageCacheCountValue = std::clamp(Value, 0, 20);
    Document->ImageCache->SetCacheLimit(ImageCacheCountValue);
}

void THTMLViewer::SetNoSelect(bool Value) {
    NoSelectValue = Value;
    if (!Value) return;
    // Equal ends make an empty selection, so CopySelection leaves the clipboard alone. Allowing
    // selection again does not bring the old one back.
    Selection = {-1, -1};
    Panel->update();
}

void THTMLViewer::SetScrollBars(TScrollStyle Value) {
    ScrollBarsValue = Value;
    if (Processing) return;
    // The width for the text depends on whether a vertical bar is allowed, so a new layout is
    // needed and not just new bars.
    DoLayout();
    Panel->update();
}

void THTMLViewer::SetOnBitmapRequest(TGetBitmapEvent Handler) {
    BitmapRequest = std::move(Handler);
}

void THTMLViewer::SetOnFormSubmit(TFormSubmitEvent Handler) {
    FormSubmit = std::move(Handler);
}

// --- Form submission -------------------------------------------------------

void THTMLViewer::FormSubmitted(const std::string& Action, const std::string& Method,
                                std::vector<std::string> Results) {
    // Without a handler the results are dropped, and no event is posted.
    if (!FormSubmit) return;
    // The control that was clicked is still on the call stack: the owner,
    // who may replace the document, hears of it once that has returned.
    PendingAction = Action;
    PendingMethod = Method;
    PendingResults = std::move(Results);
    QCoreApplication::postEvent(this, new QEvent(UM_SUBMIT));
}

void THTMLViewer::DeliverSubmission() {
    // Emptied before the handler runs, since it may load a page or bring about another submission,
    // which fills these fields again.
    const std::string Action = std::exchange(PendingAction, {});
    const std::string Method = std::exchange(PendingMethod, {});
    std::vector<std::string> Results = std::exchange(PendingResults, {});
    if (FormSubmit) Guarded([&] { FormSubmit(this, Action, Method, std::move(Results)); });
}

// --- Errors ----------------------------------------------------------------

void THTMLViewer::Guarded(const std::function<void()>& Work) {
    // Qt event handlers must not let exceptions out, so the error ends in a message box. Only
    // types derived from std::exception are caught; others pass through.
    try {
        Work();
    } catch (const std::exception& Error) {
        ShowError(Error.what());
    }
}

void THTMLViewer::ShowError(const std::string& Message) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                          QString::fromStdString(Message));
}

} // namespace viewer
