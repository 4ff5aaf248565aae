#pragma once

// HTML forms and their live controls. A control's window is made on the
// document's PaintPanel when it has one; without one (test layouts, printing
// copies) a control keeps its state and size in a detached stand-in and has
// no window.

#include "layout/FormControlBase.h"

#include "html/Attributes.h"
#include "html/HtmlSymbols.h"
#include "platform/FormWidgets.h"

#include <memory>
#include <string>
#include <vector>

namespace layout {

class TCell;
class TDocumentState;
class ThtmlForm;

// Result lines are cut to this many characters.
inline constexpr std::size_t MaxResultLine = 255;

class TFormControlObj : public TFormControlBase {
public:
    TFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& Attributes);
    ~TFormControlObj() override;

    TDocumentState* OwnerDoc = nullptr;
    ThtmlForm* OwnerForm = nullptr;
    std::string Value;
    std::string Name;

    virtual void RestoreDefault() {}
    // The Index-th value line; false when there is none, true with S empty
    // for an index that contributes nothing.
    virtual bool SubmissionLines(int Index, std::string& S);
    virtual void SizeControl(platform::Canvas& Canvas) { (void)Canvas; }
    virtual const char* ClassName() const = 0;
    virtual bool IsHidden() const { return false; }
    // Buttons do not count as fields for the Enter rule.
    virtual bool IsButton() const { return false; }

    int WinWidth() const override;
    int WinHeight() const override;
    bool OnBaseline() const override { return Baseline; }
    bool HasWindow() const override { return Live; }
    void ShowAt(int X, int Y) override;
    void Hide() override;

    platform::FormWidget* Window() const { return WinControl.get(); }
    // What the control shows now, as lines of text (a printout shows them).
    virtual std::vector<std::string> ShownText() const { return {}; }
    // Check boxes and radio buttons: whether they show a mark.
    virtual bool ShownChecked() const { return false; }

protected:
    // Makes the window on the document's surface, or a detached stand-in.
    template <class W, class D>
    W* MakeWindow(std::unique_ptr<W> (platform::FormSurface::*Create)());
    // The canvas font for sizing: the window's font.
    platform::Font WindowFont() const;
    std::string Line(const std::string& V) const;

    std::unique_ptr<platform::FormWidget> WinControl;
    platform::FormSurface* Surface = nullptr;
    bool Baseline = false;
    bool Live = false;
};

class THiddenFormControlObj : public TFormControlObj {
public:
    THiddenFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    bool SubmissionLines(int Index, std::string& S) override;
    const char* ClassName() const override { return "THiddenFormControlObj"; }
    bool IsHidden() const override { return true; }
    int WinWidth() const override { return 0; }
    int WinHeight() const override { return 0; }
};

class TEditFormControlObj : public TFormControlObj {
public:
    TEditFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    int FieldChars = 20;
    bool Password = false;
    void RestoreDefault() override;
    bool SubmissionLines(int Index, std::string& S) override;
    void SizeControl(platform::Canvas& Canvas) override;
    const char* ClassName() const override { return "TEditFormControlObj"; }
    std::vector<std::string> ShownText() const override;
    platform::LineEdit& Edit() const { return static_cast<platform::LineEdit&>(*WinControl); }
};

// What a button does when clicked.
enum class TButtonKind : std::uint8_t { Submit = 0, Reset = 1 };

class TButtonFormControlObj : public TFormControlObj {
public:
    TButtonFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    TButtonKind Which = TButtonKind::Submit;
    void SizeControl(platform::Canvas& Canvas) override;
    const char* ClassName() const override { return "TButtonFormControlObj"; }
    std::vector<std::string> ShownText() const override { return {Value}; }
    bool IsButton() const override { return true; }
    void Click();
};

class TCheckBoxFormControlObj : public TFormControlObj {
public:
    TCheckBoxFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    bool IsChecked = false;
    void RestoreDefault() override;
    bool SubmissionLines(int Index, std::string& S) override;
    const char* ClassName() const override { return "TCheckBoxFormControlObj"; }
    bool ShownChecked() const override { return Box().isChecked(); }
    platform::CheckButton& Box() const { return static_cast<platform::CheckButton&>(*WinControl); }
};

class TRadioButtonFormControlObj : public TCheckBoxFormControlObj {
public:
    TRadioButtonFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    const char* ClassName() const override { return "TRadioButtonFormControlObj"; }
    bool PrintsAsEllipse() const override { return true; }
    void ShowAt(int X, int Y) override;
    // The click: checks it and unchecks the rest of its group.
    void Click();
};

class TOptionObj {
public:
    std::string Value;
    bool Selected = false;
};

class TListBoxFormControlObj : public TFormControlObj {
public:
    TListBoxFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    int VisibleRows = -1;
    int Longest = 3;
    bool Multiple = false;
    struct Option {
        std::string Text;
        TOptionObj Obj;
    };
    std::vector<Option> OptionList;

    void AppendOption(const std::string& AValue, bool ASelected, const std::string& Text);
    void RestoreDefault() override;
    bool SubmissionLines(int Index, std::string& S) override;
    void SizeControl(platform::Canvas& Canvas) override;
    const char* ClassName() const override { return "TListBoxFormControlObj"; }
    std::vector<std::string> ShownText() const override;
    platform::ItemList& List() const { return static_cast<platform::ItemList&>(*WinControl); }

protected:
    struct DropDown {};
    TListBoxFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A,
                           DropDown);
    std::string OptionValue(int Index) const;
};

class TComboFormControlObj : public TListBoxFormControlObj {
public:
    TComboFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    bool SubmissionLines(int Index, std::string& S) override;
    void SizeControl(platform::Canvas& Canvas) override;
    const char* ClassName() const override { return "TComboFormControlObj"; }
};

class TTextAreaFormControlObj : public TFormControlObj {
public:
    TTextAreaFormControlObj(TDocumentState& NewOwner, int APos, const html::TAttributeList& A);
    int Rows = 5;
    int Cols = 30;
    std::vector<std::string> InitialText;

    void AppendLine(const std::string& S);
    void RestoreDefault() override;
    bool SubmissionLines(int Index, std::string& S) override;
    void SizeControl(platform::Canvas& Canvas) override;
    const char* ClassName() const override { return "TTextAreaFormControlObj"; }
    std::vector<std::string> ShownText() const override { return Area().lines(); }
    platform::TextArea& Area() const { return static_cast<platform::TextArea&>(*WinControl); }

private:
    // Submission reads the lines once per submission, not once per index.
    std::vector<std::string> submitted_;
};

class ThtmlForm : public ThtmlFormBase {
public:
    // Makes a form, lists it in the document's DocForms and returns it.
    static ThtmlForm& Create(TDocumentState& NewOwner, const html::TAttributeList& Attributes);

    TDocumentState* OwnerDoc = nullptr;
    std::string Method = "Get";
    std::string Action;
    std::vector<std::unique_ptr<TFormControlObj>> MemberControls;
    int VisibleControlCount = 0;

    void MeasureControls(platform::Canvas& Canvas) override;
    std::vector<TFormControlBase*> Controls() const override;
    void ResetForm();
    // Collects the value lines and hands them with Action and Method to the
    // document's host; ButtonSubmission (when not empty) comes last.
    void DoSubmit(const std::string& ButtonSubmission);
    void UncheckGroup(const TRadioButtonFormControlObj& Sender);
    // Enter in an edit submits when it is the form's only field (hidden
    // controls and buttons are not fields).
    void EnterPressed(const TEditFormControlObj& Sender);
    // The lines DoSubmit would hand over, without the button's.
    std::vector<std::string> SubmissionResults() const;

private:
    ThtmlForm() = default;
};

// Makes the control for INPUT, SELECT or TEXTAREA at text position Pos,
// hidden inputs included, in OpenForm, the form the builder has open. A
// control made while there is none (or while it belongs to another
// document) makes an implicit form of NewOwner, which OpenForm then names.
// The form owns the control.
TFormControlObj& CreateFormControl(html::THtmlSymbol Which, TDocumentState& NewOwner,
                                   ThtmlForm*& OpenForm, int Pos,
                                   const html::TAttributeList& Attributes);

} // namespace layout
