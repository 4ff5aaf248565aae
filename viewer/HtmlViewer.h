#pragma once

// THTMLViewer: the control that shows one HTML document. It loads a page
// through the parser into its document model, lays it out for its width,
// paints it, scrolls it, reports the link under the mouse, follows local
// links unless its owner handles the click, selects, finds and copies text,
// keeps a short history and hands form submissions to its owner after the
// clicked control has returned.
//
// Texts (names, links, titles, selected and searched text) are UTF-8; file
// names are paths of this system. Errors are the exception classes of
// platform/Exception.h; what leaves one of the control's own event handlers
// (a click on a link to a missing page) is shown by ShowError.

#include "parser/HtmlParser.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/LocalPath.h"
#include "platform/QtFormWidgets.h"
#include "platform/Stream.h"
#include "viewer/PageFocus.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;

namespace layout {
class TSectionList;
}
namespace platform {
class Canvas;
struct Rect;
} // namespace platform

namespace viewer {

class THTMLViewer;
class TPaintPanel;
class TBorderBox;

enum class THTMLBorderStyle { htFocused, htNone, htSingle };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TNotifyEvent = std::function<void(THTMLViewer* Sender)>;
using THotSpotEvent = std::function<void(THTMLViewer* Sender, const std::string& SRC)>;
using THotSpotClickEvent =
    std::function<void(THTMLViewer* Sender, const std::string& SRC, bool& Handled)>;
using TProcessingEvent = std::function<void(THTMLViewer* Sender, bool ProcessingOn)>;
// May hand back a bitmap for SRC and a colour to draw transparent (-1 none).
using TGetBitmapEvent = std::function<void(THTMLViewer* Sender, const std::string& SRC,
                                           platform::BitmapPtr& Bitmap, platform::Colour& Color)>;
// The results pass to the handler.
using TFormSubmitEvent =
    std::function<void(THTMLViewer* Sender, const std::string& Action, const std::string& Method,
                       std::vector<std::string> Results)>;
// Panel coordinates; Button is the one pressed or released (NoButton on a move).
using TMouseEvent = std::function<void(THTMLViewer* Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;

// The control's private messages, posted to itself.
inline constexpr QEvent::Type UM_SUBMIT = static_cast<QEvent::Type>(1124);
inline constexpr QEvent::Type UM_BORDER = static_cast<QEvent::Type>(1125);
inline constexpr QEvent::Type UM_AUTOSCROLL = static_cast<QEvent::Type>(1126);

// A page the control has shown, newest first in History().
struct THistoryEntry {
    std::string FileName;
    std::int32_t Position = 0; // its ScrollPosition when it was left
};

class THTMLViewer : public QWidget {
public:
    explicit THTMLViewer(QWidget* Parent = nullptr);
    ~THTMLViewer() override;

    // --- Loading -----------------------------------------------------------

    // Loads a local HTML file; "page.htm#name" then shows anchor NAME (any
    // case). A missing file raises platform::EInOutError "Can't locate file: "
    // plus the name and leaves the old page shown. Records history.
    void LoadFile(const std::string& FileName);
    // Load from lines or a stream; a parse error reaches the caller after the
    // part that was read is laid out and shown. LoadedFile becomes "".
    void LoadLines(const std::vector<std::string>& Lines);
    void LoadStream(platform::Stream& Stream);
    // Scrolls to an anchor (a leading "#" is dropped; any case); false when
    // there is none of that name.
    bool JumpToAnchor(std::string Name);
    // Empties the control; LoadedFile is kept.
    virtual void ClearDocument();

    // High 16 bits: the section at the top of the window; low 16 bits: the
    // pixels of it above the window. A value read can be set back after a
    // relayout at another width.
    std::int32_t ScrollPosition() const;
    void SetScrollPosition(std::int32_t Position);

    const std::string& PageTitle() const { return PageTitleText; }
    const std::string& LoadedFile() const { return LoadedFileName; }
    const std::string& HotSpotURL() const { return HotSpotURLText; }
    const std::string& BaseRef() const { return BaseRefText; }

    // A link target as a file path: URL form undone, relative names taken
    // from BaseRef or the loaded file's folder, backslashes and the case of
    // the web's names matched to the files that exist.
    virtual std::string ResolveName(const std::string& Name);
    // The folders listed to match names on disk for the page shown; a page
    // loaded (or reloaded) starts afresh.
    platform::LocalNames& DiskNames() { return DiskNameCache; }
    // The default action for a click on HotSpotURL: local pages are loaded,
    // "#name" scrolls; anything but ".htm" is left alone.
    virtual void HotSpotClick();

    // --- Selection, find, copy ---------------------------------------------

    void SelectAllText();
    // The selected text onto the clipboard (at most 32499 characters, no
    // character for images and controls).
    void CopySelection();
    std::int32_t SelectionLength() const;
    std::string SelectedText() const;
    // Selects the next match at or after the caret and shows it; false (and
    // nothing changed) when there is none. Does not wrap.
    bool SearchText(const std::string& Text, bool MatchCase);

    // --- History -----------------------------------------------------------

    const std::vector<THistoryEntry>& History() const { return HistoryList; }
    const std::vector<std::string>& HistoryTitles() const { return HistoryTitleList; }
    void ClearHistory();

    // --- Properties --------------------------------------------------------

    bool ViewImages() const;
    void SetViewImages(bool Value);
    platform::Colour DefBackground() const { return DefBackgroundColour; }
    void SetDefBackground(platform::Colour Value);
    THTMLBorderStyle BorderStyle() const { return BorderStyleValue; }
    void SetBorderStyle(THTMLBorderStyle Value);
    int HistoryMaxCount() const { return HistoryMax; }
    void SetHistoryMaxCount(int Value);
    const std::string& DefFontName() const { return DefFontNameText; }
    void SetDefFontName(const std::string& Value);
    const std::string& DefPreFontName() const { return DefPreFontNameText; }
    void SetDefPreFontName(const std::string& Value);
    int DefFontSize() const { return DefFontSizeValue; }
    void SetDefFontSize(int Value);
    platform::Colour DefFontColor() const { return DefFontColour; }
    void SetDefFontColor(platform::Colour Value);
    platform::Colour DefHotSpotColor() const { return DefHotSpotColour; }
    void SetDefHotSpotColor(platform::Colour Value);
    int ImageCacheCount() const { return ImageCacheCountValue; }
    void SetImageCacheCount(int Value);
    bool NoSelect() const { return NoSelectValue; }
    void SetNoSelect(bool Value);
    TScrollStyle ScrollBars() const { return ScrollBarsValue; }
    void SetScrollBars(TScrollStyle Value);

    // --- Events ------------------------------------------------------------

    THotSpotEvent OnHotSpotCovered;
    THotSpotClickEvent OnHotSpotClick;
    TNotifyEvent OnHistoryChange;
    TProcessingEvent OnProcessing;
    TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;
    // Bound to the document: asked for every image not yet in the cache.
    const TGetBitmapEvent& OnBitmapRequest() const { return BitmapRequest; }
    void SetOnBitmapRequest(TGetBitmapEvent Handler);
    // Delivered through UM_SUBMIT, after the clicked control has returned.
    const TFormSubmitEvent& OnFormSubmit() const { return FormSubmit; }
    void SetOnFormSubmit(TFormSubmitEvent Handler);

    // --- Parts, for the owner and for tests --------------------------------

    TPaintPanel* PaintPanel() const { return Panel; }
    QScrollBar* VertBar() const { return VBar; }
    QScrollBar* HorzBar() const { return HBar; }
    int MaxVert() const { return MaxVertValue; }
    int MaxHorz() const { return MaxHorzValue; }
    std::int32_t CaretIndex() const { return Caret; }
    // The document Y at the panel's top.
    std::int32_t ScrollTop() const { return ScrollY; }
    std::int32_t SelFrom() const;
    std::int32_t SelTo() const;
    // The document model as laid out now (printing copies are made from it).
    const layout::TSectionList& SectionList() const { return *Document; }
    // The panel's painting and mouse events.
    virtual void DrawDocument(platform::Canvas& Canvas, const platform::Rect& Clip);
    virtual void PanelMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void PanelMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X,
                                int Y);
    virtual void PanelMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // The panel's background for Clip: its colour, or the page's tiled
    // background picture.
    void PaintBackground(QPainter& Painter, const QRect& Clip);

    // --- Keyboard ----------------------------------------------------------

    // The headings, list items, cells, links, map areas, pictures and form
    // controls of the page, in its order.
    const std::vector<layout::TPageItem>& PageItems();
    // The page's text as assistive technology reads it.
    const layout::TPageText& PageText();
    // Counts the page's layouts: items read of an older one are stale.
    unsigned PageGeneration() const { return Focus.Generation(); }
    // The item Tab has reached (an index of PageItems); -1 none.
    int FocusedItem() const { return Focus.Current(); }
    // Moves the keyboard to the next (or previous) link, area or control of
    // the page and shows it; false past either end, where the keyboard
    // leaves the page for the rest of the window.
    bool TabStep(bool Next);
    // Where a document box stands in the panel now.
    QRect PanelRect(const platform::Rect& Box) const;
    // The frame around the item Tab has reached.
    void DrawFocusFrame(QPainter& Painter);

protected:
    // OnHotSpotClick, with Handled starting false.
    virtual bool HotSpotClickHandled();
    // Shows an error that left one of the control's own handlers, or a
    // layout error; the standard error box, which tests replace.
    virtual void ShowError(const std::string& Message);

    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;

private:
    friend class TBorderBox;
    class THost;

    struct LoadGuard;
    template <class Parse> void LoadWith(const std::string& FileName, Parse&& Run);
    void LoadParsed(const std::function<void(parser::THtmlParser&)>& Run);
    void StartDocument();
    void DoLayout();
    // Lays out again and shows Position (read before anything changed).
    void Relayout(std::int32_t Position);
    void DropLostAnchors();
    void ArrangeScrollBars();
    void ScrollTo(std::int32_t Y);
    // The window's top moves to document Y; the next paint places the form
    // controls afresh.
    void MoveTop(std::int32_t Y);
    void SetHorzPosition(int X);
    void Scrolled(QScrollBar* Bar);
    void ScrollPanel(int DX, std::int32_t DY);
    void MoveVertBar(int Units);
    void MoveHorzBar(int Pixels);
    void FontsChanged(bool Relay);
    // Nearest: a point between paragraphs, lines or cells answers the
    // nearest position instead of -1.
    std::int32_t PositionAt(int X, int Y, bool Nearest = false);
    std::string LinkAt(int X, int Y);
    void ExtendSelection(int X, int Y);
    // Scrolls the least that shows Box whole (its top when it is taller).
    void ScrollIntoView(const platform::Rect& Box);
    // Follows the link or area Tab has reached; true when there is one.
    bool FollowFocused();
    // The page's pop-up menu where the keyboard is: at the item Tab has
    // reached, else under the mouse when it is over the page, else at its
    // top left corner.
    void PopupFromKeyboard();
    void AutoScrollStep();
    void AddToHistory(const std::string& OldFile, const std::string& OldTitle, std::int32_t OldPos);
    void FormSubmitted(const std::string& Action, const std::string& Method,
                       std::vector<std::string> Results);
    void DeliverSubmission();
    void Guarded(const std::function<void()>& Work);
    platform::Canvas& Canvas() const;
    // A panel X in the document's own, from its left edge.
    int DocumentX(int X) const;
    platform::Colour BorderColour() const;

    TBorderBox* BorderBox = nullptr;
    TPaintPanel* Panel = nullptr;
    QScrollBar* VBar = nullptr;
    QScrollBar* HBar = nullptr;
    std::unique_ptr<platform::QtFormSurface> Surface;
    std::unique_ptr<THost> DocumentHost;
    std::unique_ptr<layout::TSectionList> Document;
    TPageFocus Focus;
    parser::TAnchorNames AnchorNames;
    platform::LocalNames DiskNameCache;

    std::string PageTitleText, HotSpotURLText, BaseRefText, LoadedFileName;
    std::vector<THistoryEntry> HistoryList;
    std::vector<std::string> HistoryTitleList;
    bool Processing = false;
    bool LayingOut = false;
    bool SectionsDropped = false;
    int LastWidth = 0;
    int LastHorz = 0; // the horizontal position the panel shows
    platform::Colour PanelColour = platform::clBtnFace;
    int ScrollBarWidth = 16;
    int MaxHorzValue = 0;
    std::int32_t MaxVertValue = 0;
    bool AutoScrolling = false;
    QTimer AutoScrollTimer;
    QPoint LastMouse;
    std::int32_t ScrollY = 0;   // the document Y at the panel's top
    bool ControlsMoved = false; // the panel moved since its last paint
    struct {
        std::int32_t From = 0, To = 0;
    } Selection;
    std::int32_t Caret = 0;
    std::int32_t AnchorPos = -1;
    std::string PendingAction, PendingMethod;
    std::vector<std::string> PendingResults;

    platform::Colour DefBackgroundColour = platform::clBtnFace;
    THTMLBorderStyle BorderStyleValue = THTMLBorderStyle::htFocused;
    int HistoryMax = 0;
    std::string DefFontNameText = "Times New Roman";
    std::string DefPreFontNameText = "Courier New";
    int DefFontSizeValue = 12;
    platform::Colour DefFontColour = platform::clBtnText;
    platform::Colour DefHotSpotColour = 0xFF0000;
    int ImageCacheCountValue = 5;
    bool NoSelectValue = false;
    TScrollStyle ScrollBarsValue = TScrollStyle::ssBoth;
    TGetBitmapEvent BitmapRequest;
    TFormSubmitEvent FormSubmit;
};

} // namespace viewer
