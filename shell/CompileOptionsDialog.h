#pragma once

#include "compiler/WebCompiler.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

// "Compiler Options": made once and kept, so a second compile in a run
// starts from the choices of the first.
class TfCompileOpt : public QDialog {
    Q_OBJECT
public:
    explicit TfCompileOpt(QWidget* Parent = nullptr);

    // The dialog's choices over `windowState`, which gives what the main
    // window decides (font size, toolbar and status bar, viewer defaults).
    compiler::CompileOptions Options(compiler::CompileOptions windowState = {}) const;

    // How a date that is no date is reported; a message box by default.
    std::function<void(const QString&)> ShowConvertError;

    QLineEdit* WebCaption;
    QLineEdit* ServerAddr;
    QCheckBox* cbCopy;
    QCheckBox* cbPrint;
    QCheckBox* cbPrintAll;
    QCheckBox* cbPresentation;
    QCheckBox* cbPanel; // the side panel of contents, index, search, bookmarks
    QRadioButton* rbNormal;
    QRadioButton* rbMaximized;
    QRadioButton* rbClean;
    QCheckBox* cbExpires;
    QLineEdit* ebExpDate;
    QCheckBox* cbPortable;
    QPushButton* Button2; // Ok
    QPushButton* Button1; // Cancel

private:
    void Button2Click();

    double ExpiryDate = 0.0;
};

} // namespace shell
