#pragma once

#include "shell/PrintAll.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

// The modeless dialog shown while print-all runs. Cancel is read between
// pages: the page being printed is finished, no later one is started.
class TfPrintStatus : public QDialog, public TPrintAllProgress {
public:
    explicit TfPrintStatus(QWidget* Parent = nullptr);

    // Clears the cancel flag and the topic, and shows the dialog.
    void Start();
    bool Cancelled() override;
    void ShowTopic(const std::string& Title) override;

    QLabel* TopicName;
    QPushButton* Button1;

private:
    void Button1Click();

    bool CancelFlag = false;
};

} // namespace shell
