/*
 * Builds three small windows entirely in code: an about box, a splash picture and a find dialog.
 * Each constructor sets up its widgets once, and Qt's parent links then own them, so nothing is
 * deleted by hand. The find dialog does no searching itself: it emits a signal, and the receiver
 * reads the word and the case choice through its accessors.
 */
#include "shell/SmallForms.h"

#include "shell/Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Quillpost V1.34");
    auto* icon = new QLabel;
    icon->setPixmap(Emblem());
    auto* text =
        new QLabel("<b>Quillpost V1.34</b><p>Shows a web of pages, pictures and image maps, and "
                   "compiles it into one self-executing program file.</p>");
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setIcon(QIcon()); // buttons show text only
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setFixedWidth(360);
}

TSplashForm::TSplashForm(const QPixmap& picture)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(498, 166);
    auto* image = new QLabel(this);
    // The label fills the form and stretches the picture to 498 by 166, whatever its own shape.
    image->setGeometry(rect());
    image->setScaledContents(true);
    image->setPixmap(picture.isNull() ? SplashPicture() : picture);
    loading_ = new QLabel("Quillpost Loading......", this);
    QFont font("Arial");
    font.setPixelSize(33);
    font.setBold(true);
    loading_->setFont(font);
    loading_->setStyleSheet("color: yellow; background: transparent;");
    loading_->move(68, 52);
    // The size is measured with the font and text in force, so this has to follow setFont.
    loading_->adjustSize();
    loading_->setVisible(picture.isNull());
    // On a 1920 by 1080 screen at the origin, (959, 539) less (248, 82) puts the corner at (711,
    // 457).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find");
    edit_ = new QLineEdit;
    matchCase_ = new QCheckBox("Match &case");
    auto* next = new QPushButton("&Find Next");
    // Enter presses this button; it is not tied to accept, so the dialog stays open for further
    // searches.
    next->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    connect(next, &QPushButton::clicked, this, &TFindDialog::find);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel("Fi&nd what:");
    label->setBuddy(edit_); // else the "&" shows instead of marking Alt+N
    layout->addWidget(label, 0, 0);
    layout->addWidget(edit_, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(matchCase_, 1, 0, 1, 2);
    layout->addWidget(cancel, 1, 2);
}

void TFindDialog::refocus() {
    raise();
    activateWindow();
    // A line edit selects its own text only for certain focus reasons, such as Tab, hence the
    // selectAll after it.
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

QString TFindDialog::text() const {
    return edit_->text();
}
bool TFindDialog::matchCase() const {
    return matchCase_->isChecked();
}

} // namespace shell
