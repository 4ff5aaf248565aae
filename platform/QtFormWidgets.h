#pragma once

#include "platform/FormWidgets.h"

#include <memory>

class QWidget;

namespace platform {

class RetiredWidgets;

// Form control windows as Qt widgets, children of the viewer's paint panel.
// The Qt window that takes the keyboard for a widget the surface made (the
// inner one of a framed control); none for other widgets.
QWidget* qtWindowOf(const FormWidget& widget);

class QtFormSurface : public FormSurface {
public:
    explicit QtFormSurface(QWidget* panel);
    ~QtFormSurface() override;

    std::unique_ptr<LineEdit> createLineEdit() override;
    std::unique_ptr<PushButton> createPushButton() override;
    std::unique_ptr<CheckButton> createCheckBox() override;
    std::unique_ptr<CheckButton> createRadioButton() override;
    std::unique_ptr<ItemList> createListBox(bool multiple) override;
    std::unique_ptr<ItemList> createComboBox() override;
    std::unique_ptr<TextArea> createTextArea() override;

    Font panelFont() const override;
    Font screenFont() const override;

    QWidget* panel() const { return panel_; }

private:
    QWidget* panel_;
    std::unique_ptr<RetiredWidgets> retired_; // the windows of controls gone
};

} // namespace platform
