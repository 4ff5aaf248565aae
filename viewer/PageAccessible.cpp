/*
 * Shows a THTMLViewer to Qt's accessibility layer as a read-only document whose children are the
 * page's items. The factory makes a TPageAccessible for a viewer; its child() gives the form
 * widget's own interface where an item has one and otherwise a TItemAccessible, made on first
 * request and registered with Qt under an id the page object keeps. Items and text are read from
 * the viewer at each call. Both classes hold the layout number they were made or filled for and
 * compare it with PageGeneration, since an item index means nothing after a new layout.
 */
#include "viewer/PageAccessible.h"

#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPushButton>

#include <mutex>

namespace viewer {

namespace {

using TKind = layout::TPageItem::TKind;

QAccessible::Role RoleOf(TKind Kind) {
    switch (Kind) {
    case TKind::Heading:
        return QAccessible::Heading;
    case TKind::ListItem:
        return QAccessible::ListItem;
    case TKind::Cell:
        return QAccessible::Cell;
    case TKind::Link:
    case TKind::Area:
        return QAccessible::Link;
    case TKind::Image:
        return QAccessible::Graphic;
    // A control gets here only when WindowOf gave child() no widget for it, as with a hidden
    // field; it takes the neutral Client role below.
    case TKind::Control:
        break;
    }
    return QAccessible::Client;
}

// Where a document box stands on the screen.
QRect ScreenRect(THTMLViewer& V, const platform::Rect& Box) {
    const QRect Local = V.PanelRect(Box);
    return {V.PaintPanel()->mapToGlobal(Local.topLeft()), Local.size()};
}

// One heading, list item, cell, link, area or picture of the page; stale
// once the page is laid out again.
class TItemAccessible : public QAccessibleInterface {
public:
    // Generation() reads V, so V must stay declared before Layout: members are initialised in the
    // order of their declaration.
    TItemAccessible(THTMLViewer& V, int Index) : V(&V), Index(Index), Layout(Generation()) {}

    // Tested before Item() is used: after a new layout Index may lie past the end of the list or
    // name another item.
    bool isValid() const override { return V && Layout == Generation(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return V ? V->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(V.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text T) const override {
        if (!isValid()) return {};
        const layout::TPageItem& I = Item();
        if (T == QAccessible::Name) return QString::fromStdString(I.Name);
        // Where a link leads, as the status line says it.
        if (T == QAccessible::Description || T == QAccessible::Value)
            return QString::fromStdString(I.Target);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? ScreenRect(*V, Item().Bounds()) : QRect(); }
    QAccessible::Role role() const override {
        return isValid() ? RoleOf(Item().Kind) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State S;
        if (!isValid()) {
            S.invalid = true;
            return S;
        }
        S.readOnly = true;
        S.focusable = Item().Focusable();
        S.linked = !Item().Target.empty();
        S.focused = V->hasFocus() && V->FocusedItem() == Index;
        // A partly visible item still counts as on screen; only a box that shares no point with
        // the panel is offscreen.
        S.offscreen = !V->PaintPanel()->rect().intersects(V->PanelRect(Item().Bounds()));
        return S;
    }

private:
    unsigned Generation() const { return V ? V->PageGeneration() : 0; }
    const layout::TPageItem& Item() const {
        return V->PageItems()[static_cast<std::size_t>(Index)];
    }

    // Becomes null when the viewer is destroyed, so an adapter that is still held answers as
    // invalid instead of reading a dead object.
    QPointer<THTMLViewer> V;
    int Index;
    unsigned Layout;
};

// The viewer: a document with the page's text and its items as children.
class TPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TPageAccessible(THTMLViewer* V) : QAccessibleWidget(V, QAccessible::Document) {}
    // The adapters belong to Qt's registry, not to this object, so they have to be deleted there
    // by id.
    ~TPageAccessible() override { DropChildren(); }

    void* interface_cast(QAccessible::InterfaceType T) override {
        // The cast comes before the conversion to void*, because the text base lies at another
        // address than the QAccessibleWidget base.
        if (T == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(T);
    }

    QString text(QAccessible::Text T) const override {
        if (T == QAccessible::Name) return QString::fromStdString(Viewer().PageTitle());
        return QAccessibleWidget::text(T);
    }
    QAccessible::State state() const override {
        QAccessible::State S = QAccessibleWidget::state();
        S.readOnly = true;
        S.focusable = true;
        return S;
    }

    int childCount() const override { return static_cast<int>(Viewer().PageItems().size()); }
    QAccessibleInterface* child(int Index) const override {
        if (Index < 0 || Index >= childCount()) return nullptr;
        Refresh();
        const layout::TPageItem& Item = Viewer().PageItems()[static_cast<std::size_t>(Index)];
        if (QWidget* Window = TPageFocus::WindowOf(Item)) {
            // A control is named by the words before it; a button by its own.
            // (Set once: every change is news to the screen reader.)
            const QString Label = QString::fromStdString(Item.Name);
            if (!Label.isEmpty() && !qobject_cast<QPushButton*>(Window) &&
                Window->accessibleName() != Label)
                Window->setAccessibleName(Label);
            return QAccessible::queryAccessibleInterface(Window);
        }
        // A reference, so the id made below stays in the list; 0 marks an item nobody has asked
        // for yet.
        QAccessible::Id& Id = Children[static_cast<std::size_t>(Index)];
        if (!Id)
            Id = QAccessible::registerAccessibleInterface(new TItemAccessible(Viewer(), Index));
        return QAccessible::accessibleInterface(Id);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override {
        // Comparing pointers works because child() returns the same registered object for an index
        // until the layout changes. The search makes the adapters it passes.
        for (int I = 0; I < childCount(); ++I)
            if (child(I) == Child) return I;
        return -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override {
        // The innermost: items follow the cells that hold them.
        for (int I = childCount() - 1; I >= 0; --I)
            if (QAccessibleInterface* C = child(I); C && C->rect().contains(X, Y)) return C;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (const int I = Viewer().FocusedItem(); I >= 0) return child(I);
        return nullptr;
    }

    // --- Text ----------------------------------------------------------------

    void selection(int, int* Start, int* End) const override {
        *Start = Offset(Viewer().SelFrom());
        *End = Offset(Viewer().SelTo());
    }
    int selectionCount() const override { return Viewer().SelectionLength() > 0 ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return Offset(Viewer().CaretIndex()); }
    void setCursorPosition(int) override {}
    QString text(int Start, int End) const override {
        const std::u16string& All = PageText().Text;
        // With 10 characters, 8 to 20 gives the last two; 12 to 5 becomes 10 to 10, an empty text,
        // as End is never clamped below Start.
        Start = std::clamp(Start, 0, static_cast<int>(All.size()));
        End = std::clamp(End, Start, static_cast<int>(All.size()));
        return QString::fromUtf16(All.data() + Start, End - Start);
    }
    int characterCount() const override { return static_cast<int>(PageText().Text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int Offset, int* Start, int* End) const override {
        *Start = *End = Offset;
        return {};
    }

private:
    THTMLViewer& Viewer() const { return *static_cast<THTMLViewer*>(widget()); }
    const layout::TPageText& PageText() const { return Viewer().PageText(); }
    // The viewer counts its caret and selection in document positions, the text interface in
    // UTF-16 units of PageText; this turns the first into the second.
    int Offset(std::int32_t Cursor) const { return PageText().OffsetOf(Cursor); }

    // The children of an older layout are dropped for new ones.
    void Refresh() const {
        // Both layout numbers begin at 0, so before any new layout their being equal does not
        // prove the list was filled; the size comparison does.
        if (Layout == Viewer().PageGeneration() && Children.size() == Viewer().PageItems().size())
            return;
        DropChildren();
        Layout = Viewer().PageGeneration();
        Children.assign(Viewer().PageItems().size(), 0);
    }
    void DropChildren() const {
        for (QAccessible::Id Id : Children)
            if (Id) QAccessible::deleteAccessibleInterface(Id);
        Children.clear();
    }

    mutable std::vector<QAccessible::Id> Children;
    mutable unsigned Layout = 0;
};

QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
    (void)ClassName;
    // THTMLViewer declares no Q_OBJECT, so its class name reads as QWidget and the cast has to
    // find it; null leaves other objects to Qt's other factories.
    if (auto* V = dynamic_cast<THTMLViewer*>(Object)) return new TPageAccessible(V);
    return nullptr;
}

} // namespace

// May be called more than once: call_once installs Factory for the first caller, and others
// arriving meanwhile wait until that is done.
void InstallPageAccessible() {
    static std::once_flag Once;
    std::call_once(Once, [] { QAccessible::installFactory(Factory); });
}

} // namespace viewer
