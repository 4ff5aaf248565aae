#pragma once

#include "search/SearchIndex.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace shell {

// The panel of Search Web beside the page: the query field, a status line
// and the ranked pages with title, page name and a snippet whose matches
// stand out. Enter in the field asks for a search; Down moves into the
// list; Enter or a click there chooses a page.
class TSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSearchPanel(QWidget* parent = nullptr);

    // Shows the hits, the page names as `displayName` gives them.
    void showHits(const std::vector<search::SearchHit>& hits,
                  const std::function<QString(const std::string&)>& displayName);
    void showStatus(const QString& text);
    QString query() const;
    void focusQuery();
    // Moves to the next (+1) or previous (-1) result and chooses it.
    void step(int delta);
    int count() const;

signals:
    void searchRequested(const QString& query);
    void resultChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each row as high as its text needs at the width the list gives it,
    // again whenever that width changes (the panel dragged, a scroll bar).
    void fitRows();

    QLineEdit* ebSearch_;
    QLabel* lStatus_;
    QListWidget* lbResults_;
};

} // namespace shell
