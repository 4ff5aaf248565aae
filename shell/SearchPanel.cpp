/*
 * Shows the query field, the status line and the result list, and turns the reader's actions into
 * signals; it does no searching itself. Each hit is a rich-text QLabel laid over a list item, so
 * the item's height has to be computed by fitRows from the label's wrapped text. The event filter
 * calls that again when the list's width changes, and also carries the Down key from the field
 * into the list.
 */
#include "shell/SearchPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace shell {

namespace {

// The labels show rich text, so page text is escaped: a title holding "<b>" appears as those
// characters and does not turn bold.
QString escaped(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped();
}

// Title and page name (in italics, readable on a selected row too) on the
// first line, the snippet under them with its matches in bold.
QString describe(const search::SearchHit& hit, const QString& name) {
    QString snippet;
    // The snippet alternates plain text and matches, starting with plain text: {"the ", "cat", "
    // sat"} becomes "the <b>cat</b> sat".
    for (std::size_t i = 0; i < hit.snippet.size(); ++i)
        snippet += i % 2 ? "<b>" + escaped(hit.snippet[i]) + "</b>" : escaped(hit.snippet[i]);
    // A page without a title shows its name in both places.
    const QString title = hit.title.empty() ? name.toHtmlEscaped() : escaped(hit.title);
    return "<b>" + title + "</b> <i>" + name.toHtmlEscaped() + "</i>" +
           (snippet.isEmpty() ? "" : "<br>" + snippet);
}

} // namespace

TSearchPanel::TSearchPanel(QWidget* parent)
    : QWidget(parent), ebSearch_(new QLineEdit), lStatus_(new QLabel), lbResults_(new QListWidget) {
    ebSearch_->setObjectName("ebSearch");
    ebSearch_->setPlaceholderText("Words, \"exact phrases\", prefix*");
    ebSearch_->setClearButtonEnabled(true);
    lStatus_->setObjectName("lSearchStatus");
    lStatus_->setWordWrap(true);
    lbResults_->setObjectName("lbResults");
    lbResults_->setWordWrap(true);
    lbResults_->setSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ebSearch_);
    layout->addWidget(lStatus_);
    layout->addWidget(lbResults_, 1);
    connect(ebSearch_, &QLineEdit::returnPressed, this,
            [this] { emit searchRequested(ebSearch_->text()); });
    connect(lbResults_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit resultChosen(lbResults_->row(item)); });
    connect(lbResults_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit resultChosen(lbResults_->row(item)); });
    ebSearch_->installEventFilter(this);
    lbResults_->viewport()->installEventFilter(this);
}

// With a viewport 300 pixels wide and a spacing of 2, the rows are 296 wide. The lower limit of 1
// keeps the width positive while the list is very narrow.
void TSearchPanel::fitRows() {
    // A row is the viewport's width less the spacing on both sides.
    const int width = std::max(1, lbResults_->viewport()->width() - 2 * lbResults_->spacing());
    for (int i = 0; i < lbResults_->count(); ++i) {
        QListWidgetItem* item = lbResults_->item(i);
        if (auto* label = qobject_cast<QLabel*>(lbResults_->itemWidget(item)))
            item->setSizeHint(QSize(width, label->heightForWidth(width) + 4));
    }
}

// A change of height alone is ignored, as it does not alter how the text wraps. If new row heights
// bring up a scroll bar, the narrower viewport leads back here for another pass.
bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbResults_->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size().width() !=
            static_cast<QResizeEvent*>(event)->oldSize().width())
        fitRows();
    if (watched == ebSearch_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && lbResults_->count() > 0) {
        // A row chosen earlier stays current; the first is taken only when there is none.
        // Returning true keeps the key from the line edit.
        lbResults_->setFocus();
        if (lbResults_->currentRow() < 0) lbResults_->setCurrentRow(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSearchPanel::showHits(const std::vector<search::SearchHit>& hits,
                            const std::function<QString(const std::string&)>& displayName) {
    // Clearing deletes the old items together with their labels.
    lbResults_->clear();
    // The name function is called only per hit, so an empty one is fine with an empty list.
    for (const auto& hit : hits) {
        auto* item = new QListWidgetItem(lbResults_);
        auto* label = new QLabel(describe(hit, displayName(hit.name)));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setContentsMargins(2, 2, 2, 2);
        // The label fills the row; the list still sees keys and clicks.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        lbResults_->setItemWidget(item, label);
    }
    // The rows are sized in one pass, once the labels are in place.
    fitRows();
    showStatus(hits.empty()       ? "No page found."
               : hits.size() == 1 ? "1 page found."
                                  : QString::number(hits.size()) + " pages found.");
}

void TSearchPanel::showStatus(const QString& text) {
    lStatus_->setText(text);
}

QString TSearchPanel::query() const {
    return ebSearch_->text();
}

void TSearchPanel::focusQuery() {
    // Selecting the old query lets the next typing replace it.
    ebSearch_->setFocus();
    ebSearch_->selectAll();
}

int TSearchPanel::count() const {
    return lbResults_->count();
}

// With no current row, +1 starts at the first and -1 at the last. The ends do not wrap: in a list
// of 5, +1 on row 4 stays there and chooses it again.
void TSearchPanel::step(int delta) {
    const int n = lbResults_->count();
    if (n == 0) return;
    const int row = lbResults_->currentRow() < 0
                        ? (delta > 0 ? 0 : n - 1)
                        : std::clamp(lbResults_->currentRow() + delta, 0, n - 1);
    lbResults_->setCurrentRow(row);
    emit resultChosen(row);
}

} // namespace shell
