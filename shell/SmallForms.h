#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace shell {

// Help/About in authoring mode.
class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// The borderless picture shown while a web opens.
class TSplashForm : public QWidget {
public:
    // A null picture shows the built-in one with its loading label.
    explicit TSplashForm(const QPixmap& picture);
    QLabel* LoadingLabel() const { return loading_; }

private:
    QLabel* loading_ = nullptr;
};

// Find on this page: searches down, with only the match-case choice.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);
    QString text() const;
    bool matchCase() const;
    QLineEdit* edit() const { return edit_; }
    // The keyboard back in the word to find, all of it selected, so what is
    // typed next replaces it.
    void refocus();

signals:
    void find();

private:
    QLineEdit* edit_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
};

} // namespace shell
