/*
 * Asks for a security level in a small modal form and gives the typed text back as a number
 * through ChosenLevel.
 */
#include "shell/SecurityLevelDialog.h"

#include "web/SecurityLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

TfLevel::TfLevel(QWidget* Parent)
    : QDialog(Parent), Level(new QLineEdit("0")), OkButton(new QPushButton("Ok")),
      CancelButton(new QPushButton("Cancel")) {
    setWindowTitle("Security Level");
    Level->setObjectName("Level");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Enter security level required:"));
    row->addWidget(Level);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);
    // Enter in the level field presses this button and so accepts the dialog.
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(289, 112);
}

// Reads the field at the time of the call, so it works after the dialog has closed. An untouched
// field holds "0" and gives 0.
std::int32_t TfLevel::ChosenLevel() const {
    return web::levelFromText(Level->text().toStdString());
}

} // namespace shell
