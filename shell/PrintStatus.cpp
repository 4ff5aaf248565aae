/*
 * Shows print progress in a modeless dialog that has no event loop of its own. The printing code
 * calls it between pages, and those calls handle Qt's waiting events, so the dialog repaints and a
 * click on Cancel arrives. The click only sets a flag and closes the dialog; the run ends when the
 * flag is next polled.
 */
#include "shell/PrintStatus.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace shell {

TfPrintStatus::TfPrintStatus(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle("Quillpost Print Status");
    setFixedSize(512, 126);
    setModal(false);
    auto* Group = new QGroupBox(" Printing Topic ", this);
    Group->setGeometry(12, 20, 489, 49);
    TopicName = new QLabel(Group);
    TopicName->setGeometry(10, 20, 469, 20);
    QFont Bold = TopicName->font();
    Bold.setBold(true);
    TopicName->setFont(Bold);
    Button1 = new QPushButton("Cancel", this);
    Button1->setGeometry(412, 80, 89, 33);
    connect(Button1, &QPushButton::clicked, this, &TfPrintStatus::Button1Click);
}

void TfPrintStatus::Start() {
    CancelFlag = false;
    TopicName->clear();
    const QWidget* Over = parentWidget();
    const QRect Area = Over ? Over->geometry() : screen()->availableGeometry();
    // Subtracting the dialog's own centre, (255, 62) for its 512 by 126 size, turns the centre of
    // the area into the top-left corner that move() expects.
    move(Area.center() - rect().center());
    show();
    QApplication::processEvents();
}

bool TfPrintStatus::Cancelled() {
    // Waiting events are handled first, so a click still in the queue counts in this answer.
    QApplication::processEvents();
    return CancelFlag;
}

void TfPrintStatus::ShowTopic(const std::string& Title) {
    TopicName->setText(QString::fromStdString(Title));
    QApplication::processEvents();
}

void TfPrintStatus::Button1Click() {
    CancelFlag = true;
    close();
}

} // namespace shell
