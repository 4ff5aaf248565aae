/*
 * Gathers the settings of a compile in a fixed-size dialog and turns them into a
 * compiler::CompileOptions. The constructor makes the controls, sets their first choices and wires
 * the two buttons. Ok runs Button2Click, which closes the dialog only once a wanted expiry date
 * has been parsed, while Cancel closes it as it stands. Options reads the controls whenever it is
 * called and lays them over the options passed in; the parsed date is the one value it takes from
 * a member instead, so it relies on Ok having run.
 */
#include "shell/CompileOptionsDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// The stretch takes the spare height below the items, so boxes of unequal length placed side by
// side keep their items at the top. Adding an item to the layout also makes the box its parent and
// owner.
QGroupBox* group(const char* title, std::initializer_list<QWidget*> items) {
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : items) layout->addWidget(w);
    layout->addStretch();
    return box;
}

} // namespace

// The controls start without a parent and get one when a layout of the dialog takes them in. A
// control added here must also be placed below, or it is neither shown nor deleted with the
// dialog.
TfCompileOpt::TfCompileOpt(QWidget* Parent)
    : QDialog(Parent), WebCaption(new QLineEdit("Produced by Quillpost")),
      ServerAddr(new QLineEdit(QString::fromStdString(compiler::CompileOptions().ServerAddr))),
      cbCopy(new QCheckBox("Copy Enabled")), cbPrint(new QCheckBox("Print Enabled")),
      cbPrintAll(new QCheckBox("Print All Enabled")),
      cbPresentation(new QCheckBox("Presentation Style Locked")),
      cbPanel(new QCheckBox("Side Panel Enabled")), rbNormal(new QRadioButton("Normal")),
      rbMaximized(new QRadioButton("Maximized")), rbClean(new QRadioButton("CleanScreen Mode")),
      cbExpires(new QCheckBox("Expires?")), ebExpDate(new QLineEdit),
      cbPortable(new QCheckBox("Runs where Quillpost is not installed")),
      Button2(new QPushButton("Ok")), Button1(new QPushButton("Cancel")) {
    setWindowTitle("Compiler Options");
    cbCopy->setChecked(true);
    cbPrint->setChecked(true);
    cbPanel->setChecked(true);
    rbNormal->setChecked(true);
    for (auto [w, name] : {std::pair<QWidget*, const char*>{WebCaption, "WebCaption"},
                           {ServerAddr, "ServerAddr"},
                           {cbCopy, "cbCopy"},
                           {cbPrint, "cbPrint"},
                           {cbPrintAll, "cbPrintAll"},
                           {cbPresentation, "cbPresentation"},
                           {cbPanel, "cbPanel"},
                           {rbNormal, "rbNormal"},
                           {rbMaximized, "rbMaximized"},
                           {rbClean, "rbClean"},
                           {cbExpires, "cbExpires"},
                           {ebExpDate, "ebExpDate"},
                           {cbPortable, "cbPortable"},
                           {Button2, "Button2"},
                           {Button1, "Button1"}})
        w->setObjectName(name);

    auto* fields = new QFormLayout;
    fields->addRow("Web Caption", WebCaption);
    fields->addRow("Mail Server", ServerAddr);
    auto* expiry = new QGroupBox("Expiry Options");
    auto* date = new QHBoxLayout(expiry);
    date->addWidget(cbExpires);
    date->addStretch();
    date->addWidget(new QLabel("Date (DD/MM/YYYY)"));
    date->addWidget(ebExpDate);
    auto* groups = new QHBoxLayout;
    groups->addWidget(group("Controls", {cbCopy, cbPrint, cbPrintAll, cbPresentation, cbPanel}));
    // Radio buttons exclude each other among the children of one parent, so these three have to
    // share a box.
    groups->addWidget(group("Initial Window", {rbNormal, rbMaximized, rbClean}));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(groups);
    layout->addWidget(expiry);
    layout->addWidget(cbPortable);
    layout->addStretch();
    layout->addLayout(buttons);

    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Kept as a replaceable function, so a caller can report a bad date without a modal box that
    // waits for a click.
    ShowConvertError = [this](const QString& m) { QMessageBox::critical(this, "Error", m); };
    setFixedSize(460, 320);
}

void TfCompileOpt::Button2Click() {
    // Text left in the date field does not hold up Ok while the box is unticked.
    if (cbExpires->isChecked()) {
        auto date = compiler::parseExpiryDate(ebExpDate->text().trimmed().toStdString());
        if (!date) {
            ShowConvertError("'" + ebExpDate->text() + "' is not a valid date");
            // Returning without accept leaves the dialog open with the text as typed, and
            // ExpiryDate keeps its earlier value.
            return;
        }
        ExpiryDate = *date;
    }
    accept();
}

compiler::CompileOptions TfCompileOpt::Options(compiler::CompileOptions o) const {
    o.WebCaption = WebCaption->text().toStdString();
    o.ServerAddr = ServerAddr->text().toStdString();
    o.CopyEnabled = cbCopy->isChecked();
    o.PrintEnabled = cbPrint->isChecked();
    o.PrintAllEnabled = cbPrintAll->isChecked();
    o.PresentationLocked = cbPresentation->isChecked();
    o.PanelOffered = cbPanel->isChecked();
    o.Window = rbClean->isChecked()       ? compiler::InitialWindow::Clean
               : rbMaximized->isChecked() ? compiler::InitialWindow::Maximized
                                          : compiler::InitialWindow::Normal;
    o.Expires = cbExpires->isChecked();
    // ExpiryDate outlives an earlier Ok even when the box is unticked later, so it is passed on
    // only while expiry is chosen.
    o.ExpiryDate = o.Expires ? ExpiryDate : 0.0;
    o.Portable = cbPortable->isChecked();
    return o;
}

} // namespace shell
