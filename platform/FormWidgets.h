#pragma once

// The live windows of HTML form controls, as the document model sees them.
// Texts are UTF-8, as every string of the model; positions and
// sizes are pixels of the surface the controls live on. The Qt version is
// QtFormSurface; the model works without any surface (then controls have
// sizes but no windows).

#include "platform/Canvas.h"
#include "platform/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FormWidget {
public:
    virtual ~FormWidget() = default;

    virtual void move(Point topLeft) = 0;
    virtual Point position() const = 0;
    // Outer size, frame included.
    virtual void resize(Size size) = 0;
    virtual Size size() const = 0;
    // Size of the inside; the outer size grows by the window's frame.
    virtual void setClientSize(Size size) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setFont(const Font& font) = 0;
    virtual Font font() const = 0;
    virtual void repaint() {}
};

class LineEdit : public FormWidget {
public:
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    // Limits what can be typed; a longer text given by setText stays whole.
    virtual void setMaxLength(int length) = 0;
    virtual void setPassword(bool password) = 0;
    std::function<void()> onEnter; // Enter typed in the field
};

class PushButton : public FormWidget {
public:
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& caption) = 0;
    std::function<void()> onClick;
};

// Check boxes and radio buttons. A radio button lives in its own holder, so
// nothing groups it with its neighbours; a click on it always checks it.
class CheckButton : public FormWidget {
public:
    virtual bool isChecked() const = 0;
    virtual void setChecked(bool checked) = 0;
    std::function<void()> onClick;
};

// List boxes and drop-down lists.
class ItemList : public FormWidget {
public:
    virtual void clear() = 0;
    virtual void addItem(const std::string& text) = 0;
    virtual int count() const = 0;
    virtual std::string item(int index) const = 0;
    virtual bool isSelected(int index) const = 0;
    virtual void setSelected(int index, bool selected) = 0;
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
    virtual void scrollToTop() {}
};

// Multi-line text with both scroll bars.
class TextArea : public FormWidget {
public:
    virtual std::vector<std::string> lines() const = 0;
    virtual void setLines(const std::vector<std::string>& lines) = 0;
};

// Where control windows are made: the viewer's paint panel.
class FormSurface {
public:
    virtual ~FormSurface() = default;

    virtual std::unique_ptr<LineEdit> createLineEdit() = 0;
    virtual std::unique_ptr<PushButton> createPushButton() = 0;
    virtual std::unique_ptr<CheckButton> createCheckBox() = 0;
    virtual std::unique_ptr<CheckButton> createRadioButton() = 0;
    virtual std::unique_ptr<ItemList> createListBox(bool multiple) = 0;
    virtual std::unique_ptr<ItemList> createComboBox() = 0;
    virtual std::unique_ptr<TextArea> createTextArea() = 0;

    // The panel's own font (buttons keep it) and the screen's default font.
    virtual Font panelFont() const = 0;
    virtual Font screenFont() const = 0;
};

} // namespace platform
