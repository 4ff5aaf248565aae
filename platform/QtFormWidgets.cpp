#include "platform/QtFormWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace platform {

namespace {

// Starts from the base font, so an empty name or a size of 0 keeps that part of it, while the
// style flags are replaced in any case.
QFont toQFont(const Font& f, const QFont& base) {
    QFont q = base;
    if (!f.name.empty()) q.setFamily(QString::fromStdString(f.name));
    if (f.pointSize > 0) q.setPointSize(f.pointSize);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

Font fromQFont(const QFont& q) {
    Font f;
    f.name = q.family().toStdString();
    // Qt gives -1 as the point size of a font that was sized in pixels; 9 is reported then.
    f.pointSize = q.pointSize() > 0 ? q.pointSize() : 9;
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikeOut = q.strikeOut();
    return f;
}

} // namespace

// The control windows of a page that is left. A window may be going away
// inside one of its own signals (a submit that loads a new page), so it is
// hidden at once and deleted once the events of the moment are done, with
// all the others of its page. Each deleted in order from the front of the
// panel's children costs the same whatever their number; taking each out of
// the window instead walks the window's whole focus chain, and a deleteLater
// of each makes every deletion search the queue of posted events: either
// costs the square of the number of controls (20,000 inputs took 3.4 s).
class RetiredWidgets : public QObject {
public:
    void retire(QWidget* window) {
        window->hide();
        if (windows_.empty()) QTimer::singleShot(0, this, [this] { deleteAll(); });
        windows_.emplace_back(window);
    }
    // Windows still waiting go with their panel.
    ~RetiredWidgets() override = default;

private:
    void deleteAll() {
        for (const QPointer<QWidget>& window : std::exchange(windows_, {})) delete window.data();
    }
    std::vector<QPointer<QWidget>> windows_;
};

namespace {

// What every control window shares. `outer` is the widget placed on the
// panel (a radio button's holder), `inner` the one that shows the font.
// What every widget of the surface answers, whatever its interface.
class QtWindowed {
public:
    virtual ~QtWindowed() = default;
    virtual QWidget* keyboardWindow() const = 0;
};

template <class Interface> class QtWidget : public Interface, public QtWindowed {
public:
    QtWidget(QWidget* outer, QWidget* inner, int frame = 0)
        : outer_(outer), inner_(inner), frame_(frame) {
        outer_->hide();
        outer_->move(0, -400);
    }
    ~QtWidget() override {
        if (!outer_) return;
        inner_->disconnect();
        outer_->disconnect();
        if (retired_)
            retired_->retire(outer_);
        else
            outer_->deleteLater();
    }
    // Where the window goes when its control does.
    void retireTo(RetiredWidgets* retired) { retired_ = retired; }

    void move(Point p) override { outer_->move(p.x, p.y); }
    Point position() const override { return {outer_->x(), outer_->y()}; }
    void resize(Size s) override { outer_->resize(std::max(0, s.cx), std::max(0, s.cy)); }
    Size size() const override { return {outer_->width(), outer_->height()}; }
    void setClientSize(Size s) override {
        Size extra = nonClient();
        resize({s.cx + extra.cx, s.cy + extra.cy});
    }
    void setVisible(bool visible) override { outer_->setVisible(visible); }
    bool isVisible() const override { return !outer_->isHidden(); }
    void setFont(const Font& f) override {
        font_ = f;
        inner_->setFont(toQFont(f, inner_->font()));
    }
    Font font() const override { return font_.name.empty() ? fromQFont(inner_->font()) : font_; }
    void repaint() override { inner_->update(); }
    QWidget* keyboardWindow() const override { return inner_; }

protected:
    // What the window adds around its client area.
    virtual Size nonClient() const { return {2 * frame_, 2 * frame_}; }

    QPointer<QWidget> outer_;
    QWidget* inner_;
    int frame_;
    Font font_;
    QPointer<RetiredWidgets> retired_;
};

class QtLineEdit : public QtWidget<LineEdit> {
public:
    // Creates the widget and hands it to the private constructor, since the base class needs the
    // pointer before edit_ can be set. The other controls do the same.
    explicit QtLineEdit(QWidget* panel) : QtLineEdit(new QLineEdit(panel)) {}
    std::string text() const override { return edit_->text().toStdString(); }
    void setText(const std::string& t) override {
        // Lifted first, or Qt would cut the new text to the limit in force. The call at the end is
        // needed even though textChanged also runs fitLimit, because setting an equal text emits
        // no signal.
        edit_->setMaxLength(Unlimited);
        edit_->setText(QString::fromStdString(t));
        fitLimit();
    }
    void setMaxLength(int n) override {
        // A limit of 0 or less means no limit.
        limit_ = std::max(0, n);
        fitLimit();
    }
    void setPassword(bool on) override {
        edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
        // Every character shows as "*", not the style's bullet.
        edit_->setStyleSheet(on ? "QLineEdit { lineedit-password-character: 42 }" : "");
    }

private:
    explicit QtLineEdit(QLineEdit* e) : QtWidget(e, e), edit_(e) {
        edit_->resize(120, 20);
        QObject::connect(edit_, &QLineEdit::returnPressed, [this] {
            if (onEnter) onEnter();
        });
        QObject::connect(edit_, &QLineEdit::textChanged, [this] { fitLimit(); });
    }
    // The limit stops typing and cuts what is pasted; a longer text that was
    // set stays whole (Qt's own limit would cut it), so the edit's limit
    // never goes below the text's length.
    void fitLimit() {
        const int length = static_cast<int>(edit_->text().size());
        // With a limit of 10 and a set text of 15 characters, Qt's limit is 15. Deleting three
        // lowers it to 12 through textChanged, so they cannot be typed back, and it stops falling
        // at 10.
        edit_->setMaxLength(limit_ > 0 ? std::max(limit_, length) : Unlimited);
    }
    static constexpr int Unlimited = 32767;
    QLineEdit* edit_;
    int limit_ = 0;
};

class QtPushButton : public QtWidget<PushButton> {
public:
    explicit QtPushButton(QWidget* panel) : QtPushButton(new QPushButton(panel)) {}
    std::string caption() const override { return button_->text().toStdString(); }
    void setCaption(const std::string& c) override { button_->setText(QString::fromStdString(c)); }

private:
    explicit QtPushButton(QPushButton* b) : QtWidget(b, b), button_(b) {
        QObject::connect(button_, &QPushButton::clicked, [this] {
            if (onClick) onClick();
        });
    }
    QPushButton* button_;
};

// Check boxes and radio buttons are windows of 13 pixels; styles draw
// larger marks, which the window would cut. Draw the mark alone, fitted.
template <class Button> class FittedMark : public Button {
public:
    FittedMark(QStyle::PrimitiveElement mark, QWidget* parent) : Button(parent), mark_(mark) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton o;
        this->initStyleOption(&o);
        // The mark gets the largest square at the top left: in a radio button of 13 by 14 it is 13
        // by 13, and the last row stays empty.
        const int side = std::min(this->width(), this->height());
        o.rect = QRect(0, 0, side, side);
        p.drawPrimitive(mark_, o);
    }
    // The whole widget takes clicks. Qt's own test follows the style's layout of mark and label,
    // which the fitted mark does not.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

private:
    QStyle::PrimitiveElement mark_;
};

// Clicking a checked radio button leaves it checked, as with grouped ones,
// although no group exists: groups are the form's business.
class StickyRadio : public FittedMark<QRadioButton> {
public:
    explicit StickyRadio(QWidget* parent) : FittedMark(QStyle::PE_IndicatorRadioButton, parent) {}

protected:
    // Qt calls this for a click before it emits clicked, so onClick also runs when the button was
    // already checked.
    void nextCheckState() override { setChecked(true); }
};

class QtCheckButton : public QtWidget<CheckButton> {
public:
    static std::unique_ptr<QtCheckButton> checkBox(QWidget* panel) {
        auto* box = new FittedMark<QCheckBox>(QStyle::PE_IndicatorCheckBox, panel);
        box->resize(13, 13);
        return std::unique_ptr<QtCheckButton>(new QtCheckButton(box, box));
    }
    static std::unique_ptr<QtCheckButton> radio(QWidget* panel) {
        auto* holder = new QWidget(panel); // no bevel, takes the panel's colour
        holder->resize(13, 14);
        auto* button = new StickyRadio(holder);
        button->setAutoExclusive(false);
        button->setGeometry(0, 0, 13, 14);
        return std::unique_ptr<QtCheckButton>(new QtCheckButton(holder, button));
    }
    bool isChecked() const override { return button_->isChecked(); }
    void setChecked(bool on) override { button_->setChecked(on); }
    void repaint() override { button_->update(); }

private:
    QtCheckButton(QWidget* outer, QAbstractButton* b) : QtWidget(outer, b), button_(b) {
        // Uses clicked, not toggled, so a setChecked from code does not call onClick.
        QObject::connect(button_, &QAbstractButton::clicked, [this] {
            if (onClick) onClick();
        });
    }
    QAbstractButton* button_;
};

// Rows exactly one line of text high: the box's client height is sized as
// rows x text height, and the style's item padding would hide the last one.
class LineRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(option.fontMetrics.height());
        return s;
    }
};

class QtListBox : public QtWidget<ItemList> {
public:
    QtListBox(QWidget* panel, bool multiple) : QtListBox(new QListWidget(panel), multiple) {}
    void clear() override { list_->clear(); }
    void addItem(const std::string& t) override { list_->addItem(QString::fromStdString(t)); }
    int count() const override { return list_->count(); }
    std::string item(int i) const override {
        // Qt returns null for an index outside the rows, which reads as an empty string here and
        // as not selected in isSelected.
        auto* it = list_->item(i);
        return it ? it->text().toStdString() : std::string();
    }
    bool isSelected(int i) const override {
        auto* it = list_->item(i);
        return it && it->isSelected();
    }
    void setSelected(int i, bool on) override {
        if (auto* it = list_->item(i)) it->setSelected(on);
    }
    int currentIndex() const override { return list_->currentRow(); }
    void setCurrentIndex(int i) override {
        // Where several rows can be selected, moving the current row must leave the selection
        // alone. In a single-selection list the current row becomes the selected one.
        if (list_->selectionMode() == QAbstractItemView::MultiSelection)
            list_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        else
            list_->setCurrentRow(i);
    }
    void scrollToTop() override { list_->scrollToTop(); }

private:
    // The frame width goes to QtWidget so that setClientSize allows for it on both sides.
    QtListBox(QListWidget* l, bool multiple) : QtWidget(l, l, l->frameWidth()), list_(l) {
        // The view does not take ownership of a delegate; as its parent, the list deletes it.
        list_->setItemDelegate(new LineRows(list_));
        list_->setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                                         : QAbstractItemView::SingleSelection);
    }
    QListWidget* list_;
};

class QtComboBox : public QtWidget<ItemList> {
public:
    explicit QtComboBox(QWidget* panel) : QtComboBox(new QComboBox(panel)) {}
    void clear() override { combo_->clear(); }
    void addItem(const std::string& t) override { combo_->addItem(QString::fromStdString(t)); }
    int count() const override { return combo_->count(); }
    std::string item(int i) const override { return combo_->itemText(i).toStdString(); }
    bool isSelected(int i) const override { return i == combo_->currentIndex(); }
    void setSelected(int i, bool on) override {
        // The selection is the one current item, so turning an item off does nothing and the
        // choice stands until another is made.
        if (on) combo_->setCurrentIndex(i);
    }
    int currentIndex() const override { return combo_->currentIndex(); }
    void setCurrentIndex(int i) override { combo_->setCurrentIndex(i); }

private:
    explicit QtComboBox(QComboBox* c) : QtWidget(c, c), combo_(c) { combo_->setEditable(false); }
    QComboBox* combo_;
};

class QtTextArea : public QtWidget<TextArea> {
public:
    explicit QtTextArea(QWidget* panel) : QtTextArea(new QPlainTextEdit(panel)) {}
    std::vector<std::string> lines() const override {
        std::vector<std::string> out;
        const QString text = edit_->toPlainText();
        // An empty text gives no lines, where split would give one empty line. A line break at the
        // end does count: "a" and a break give "a" and an empty line.
        if (text.isEmpty()) return out;
        for (const QString& line : text.split(QChar('\n'))) out.push_back(line.toStdString());
        return out;
    }
    void setLines(const std::vector<std::string>& lines) override {
        QStringList list;
        for (const auto& l : lines) list.append(QString::fromStdString(l));
        edit_->setPlainText(list.join(QChar('\n')));
        QTextCursor c = edit_->textCursor();
        c.movePosition(QTextCursor::Start);
        edit_->setTextCursor(c);
    }

private:
    // Both scroll bars are outside the client area, as on Windows.
    Size nonClient() const override {
        // Takes the bars' size hints because their actual sizes are not settled before the widget
        // is laid out. A frame of 1 and bars of 16 add 18 each way.
        return {2 * frame_ + edit_->verticalScrollBar()->sizeHint().width(),
                2 * frame_ + edit_->horizontalScrollBar()->sizeHint().height()};
    }
    explicit QtTextArea(QPlainTextEdit* e) : QtWidget(e, e, e->frameWidth()), edit_(e) {
        edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // With both bars shown at all times, the client area does not change with the text and
        // nonClient's sum stays right.
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    QPlainTextEdit* edit_;
};

template <class Window>
std::unique_ptr<Window> retiringTo(RetiredWidgets& retired, std::unique_ptr<Window> window) {
    window->retireTo(&retired);
    return window;
}

} // namespace

QWidget* qtWindowOf(const FormWidget& widget) {
    const auto* windowed = dynamic_cast<const QtWindowed*>(&widget);
    return windowed ? windowed->keyboardWindow() : nullptr;
}

QtFormSurface::QtFormSurface(QWidget* panel)
    : panel_(panel), retired_(std::make_unique<RetiredWidgets>()) {}

QtFormSurface::~QtFormSurface() = default;

std::unique_ptr<LineEdit> QtFormSurface::createLineEdit() {
    return retiringTo(*retired_, std::make_unique<QtLineEdit>(panel_));
}
std::unique_ptr<PushButton> QtFormSurface::createPushButton() {
    return retiringTo(*retired_, std::make_unique<QtPushButton>(panel_));
}
std::unique_ptr<CheckButton> QtFormSurface::createCheckBox() {
    return retiringTo(*retired_, QtCheckButton::checkBox(panel_));
}
std::unique_ptr<CheckButton> QtFormSurface::createRadioButton() {
    return retiringTo(*retired_, QtCheckButton::radio(panel_));
}
std::unique_ptr<ItemList> QtFormSurface::createListBox(bool multiple) {
    return retiringTo(*retired_, std::make_unique<QtListBox>(panel_, multiple));
}
std::unique_ptr<ItemList> QtFormSurface::createComboBox() {
    return retiringTo(*retired_, std::make_unique<QtComboBox>(panel_));
}
std::unique_ptr<TextArea> QtFormSurface::createTextArea() {
    return retiringTo(*retired_, std::make_unique<QtTextArea>(panel_));
}

// A panel font sized in pixels is reported as 9 points, by the fallback in fromQFont.
Font QtFormSurface::panelFont() const {
    return fromQFont(panel_->font());
}
// The application's default font, whatever font the panel has been given.
Font QtFormSurface::screenFont() const {
    return fromQFont(QApplication::font());
}

} // namespace platform
