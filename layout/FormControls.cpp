#include "layout/FormControls.h"

#include "layout/DocumentState.h"
#include "platform/TextCase.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>

namespace layout {

using platform::Canvas;
using platform::Font;
using platform::Point;
using platform::Size;

namespace {

// A missing attribute and one with empty text give the same result; callers that must tell them
// apart use Find.
std::string text(const html::TAttributeList& Attrs, html::THtmlSymbol Sym) {
    const html::TAttribute* At = Attrs.Find(Sym);
    return At ? At->Name : std::string();
}

// Lower-cased, so TYPE=Radio and type=radio compare equal to the literals used below.
std::string inputType(const html::TAttributeList& Attrs) {
    return platform::asciiLower(text(Attrs, html::syType).substr(0, 20));
}

// Without a surface, controls keep their state here: the model stays usable
// (and submittable) in test layouts and printing copies.
template <class I> class Detached : public I {
public:
    void move(Point P) override { pos_ = P; }
    Point position() const override { return pos_; }
    void resize(Size Given) override { size_ = Given; }
    Size size() const override { return size_; }
    // There is no frame around a detached control, so its client size is its whole size.
    void setClientSize(Size Given) override { size_ = Given; }
    void setVisible(bool Shown) override { visible_ = Shown; }
    bool isVisible() const override { return visible_; }
    void setFont(const Font& F) override { font_ = F; }
    Font font() const override { return font_; }

private:
    Point pos_;
    Size size_;
    bool visible_ = false;
    Font font_;
};

class DetachedEdit : public Detached<platform::LineEdit> {
public:
    std::string text() const override { return text_; }
    void setText(const std::string& T) override { text_ = T; }
    void setMaxLength(int) override {} // only typing is limited
    void setPassword(bool) override {}

private:
    std::string text_;
};

class DetachedButton : public Detached<platform::PushButton> {
public:
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& C) override { caption_ = C; }

private:
    std::string caption_;
};

class DetachedCheck : public Detached<platform::CheckButton> {
public:
    bool isChecked() const override { return checked_; }
    void setChecked(bool C) override { checked_ = C; }

private:
    bool checked_ = false;
};

class DetachedList : public Detached<platform::ItemList> {
public:
    explicit DetachedList(bool Many, bool DropsDown = false)
        : multiple_(Many), dropDown_(DropsDown) {}
    void clear() override {
        items_.clear();
        selected_.clear();
        current_ = -1;
    }
    // Both vectors grow together, so one check by valid covers an index into either.
    void addItem(const std::string& T) override {
        items_.push_back(T);
        selected_.push_back(false);
    }
    int count() const override { return static_cast<int>(items_.size()); }
    std::string item(int Row) const override { return valid(Row) ? items_[Row] : std::string(); }
    // A drop-down shows one row, so its current row decides; a list box goes by its marks.
    bool isSelected(int Row) const override {
        return valid(Row) && (dropDown_ ? Row == current_ : bool(selected_[Row]));
    }
    void setSelected(int Row, bool On) override {
        if (!valid(Row)) return;
        // In a single-choice list the old mark must go before the new one is set, or two rows
        // would count as selected.
        if (!multiple_ && On) std::fill(selected_.begin(), selected_.end(), false);
        selected_[Row] = On;
        if (dropDown_ && On) current_ = Row;
    }
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int Row) override {
        if (!valid(Row)) return;
        current_ = Row;
        // In a multiple list, moving the current row marks nothing. RestoreDefault relies on this
        // when it makes row 0 current without selecting it.
        if (!multiple_) setSelected(Row, true);
    }

private:
    bool valid(int Row) const { return Row >= 0 && Row < count(); }
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int current_ = -1;
    bool multiple_, dropDown_;
};

class DetachedArea : public Detached<platform::TextArea> {
public:
    std::vector<std::string> lines() const override { return lines_; }
    void setLines(const std::vector<std::string>& L) override { lines_ = L; }

private:
    std::vector<std::string> lines_;
};

// Buttons, check boxes and radio buttons keep the panel's font.
Font panelFont(platform::FormSurface* Given) {
    return Given ? Given->panelFont() : Font{"MS Sans Serif", 8};
}
Font screenFont(platform::FormSurface* Given) {
    return Given ? Given->screenFont() : Font{"System", 10};
}
Font fixedFont(const TDocumentState& Doc) {
    return Font{Doc.FixedFaceName, 10};
}

// Leaves F set on Target. The button's SizeControl depends on that when it measures its caption
// next.
Size extentOfA(Canvas& Target, const Font& F) {
    Target.setFont(F);
    return Target.textExtent(u"A");
}

} // namespace

// ---- TFormControlObj

TFormControlObj::TFormControlObj(TDocumentState& NewOwner, int APos,
                                 const html::TAttributeList& Attributes)
    : OwnerDoc(&NewOwner), Value(text(Attributes, html::syValue)),
      Name(text(Attributes, html::syName)), Surface(NewOwner.PaintPanel) {
    Pos = APos;
}

TFormControlObj::~TFormControlObj() = default;

// Create may yield no window, as may a missing Surface; D then takes its place and Live stays
// false. WinControl is therefore set in both cases, and Live alone tells whether there is
// something to show. Raw stays valid after the move because WinControl now owns the same object.
template <class W, class D>
W* TFormControlObj::MakeWindow(std::unique_ptr<W> (platform::FormSurface::*Create)()) {
    std::unique_ptr<W> Made;
    if (Surface) Made = (Surface->*Create)();
    Live = Made != nullptr;
    if (!Made) Made = std::make_unique<D>();
    W* Raw = Made.get();
    // Keeps the new window out of view above the panel until ShowAt gives it a place.
    Raw->move({0, -400});
    WinControl = std::move(Made);
    return Raw;
}

// False at index 0 means the control has nothing to submit. Buttons rely on this: the line of the
// one clicked is handed to DoSubmit instead.
bool TFormControlObj::SubmissionLines(int, std::string&) {
    return false;
}

// A control without a WinControl takes no room in the line.
int TFormControlObj::WinWidth() const {
    return WinControl ? WinControl->size().cx : 0;
}
int TFormControlObj::WinHeight() const {
    return WinControl ? WinControl->size().cy : 0;
}

void TFormControlObj::ShowAt(int X, int Y) {
    // Set before the test for a window, so a detached control also counts as placed.
    IsDisplayed = true;
    if (!Live) return;
    WinControl->move({X, Y});
    WinControl->setVisible(true);
}

void TFormControlObj::Hide() {
    if (Live) WinControl->setVisible(false);
}

Font TFormControlObj::WindowFont() const {
    return WinControl ? WinControl->font() : Font{};
}

std::string TFormControlObj::Line(const std::string& V) const {
    std::string Result = Name + "=" + V;
    // The limit covers the name and the equals sign as well as the value, so a long name leaves
    // less room for the value.
    Result.resize(platform::utf8Prefix(Result, MaxResultLine).size());
    return Result;
}

// ---- the kinds

THiddenFormControlObj::THiddenFormControlObj(TDocumentState& NewOwner, int APos,
                                             const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A) {}

// Gives one line at index 0; the false at index 1 ends the form's loop.
bool THiddenFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    S = Line(Value);
    return true;
}

TEditFormControlObj::TEditFormControlObj(TDocumentState& NewOwner, int APos,
                                         const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), FieldChars(A.Number(html::sySize, 20, 0, 1000)),
      Password(inputType(A) == "password") {
    auto* E = MakeWindow<platform::LineEdit, DetachedEdit>(&platform::FormSurface::createLineEdit);
    E->resize({120, 20});
    E->setFont(fixedFont(NewOwner));
    // Zero stands for no limit and is not passed on.
    if (const int Max = A.Number(html::syMaxLength, 0, 0, 1 << 20); Max > 0) E->setMaxLength(Max);
    E->setPassword(Password);
    E->setText(Value);
    // The handler keeps a plain pointer to this control, so the control must stay at its address;
    // the form holds it by unique_ptr, which lets its list grow without moving it. OwnerForm is
    // set by CreateFormControl after construction.
    E->onEnter = [this] { OwnerForm->EnterPressed(*this); };
}

// Value keeps the text from the markup and is not changed by typing, so it can serve each reset.
void TEditFormControlObj::RestoreDefault() {
    Edit().setText(Value);
}

bool TEditFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    S = Line(Edit().text());
    return true;
}

void TEditFormControlObj::SizeControl(Canvas& Canvas) {
    // An "A" 8 wide and 20 characters give 8 * 20 + 5 = 165. The height stays as the constructor
    // set it.
    const int Made = extentOfA(Canvas, WindowFont()).cx * FieldChars + 5;
    WinControl->resize({Made, WinHeight()});
}

TButtonFormControlObj::TButtonFormControlObj(TDocumentState& NewOwner, int APos,
                                             const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A),
      Which(inputType(A) == "submit" ? TButtonKind::Submit : TButtonKind::Reset) {
    // The default is both caption and submitted value: a button named "go" without a VALUE sends
    // "go=Submit".
    if (Which == TButtonKind::Submit && Value.empty()) Value = "Submit";
    auto* B =
        MakeWindow<platform::PushButton, DetachedButton>(&platform::FormSurface::createPushButton);
    B->resize({75, 25});
    B->setFont(panelFont(Surface));
    B->setCaption(Value);
    B->onClick = [this] { Click(); };
}

void TButtonFormControlObj::SizeControl(Canvas& Canvas) {
    // Must come before the caption is measured, since it sets the window's font on Canvas. A
    // caption 40 wide and an "A" 13 high make a button of 60 by 21.
    const Size Em = extentOfA(Canvas, WindowFont());
    const int Made = Canvas.textExtent(platform::utf16FromUtf8(Value)).cx + 20;
    WinControl->resize({Made, Em.cy + 8});
}

void TButtonFormControlObj::Click() {
    if (Which == TButtonKind::Reset) {
        OwnerForm->ResetForm();
        return;
    }
    // A button without a name still submits the form but adds no line of its own.
    OwnerForm->DoSubmit(Name.empty() ? std::string() : Name + "=" + Value);
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                                 const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), IsChecked(A.Find(html::syChecked) != nullptr) {
    // Set before the early return so that radio buttons get it too.
    Baseline = true;
    // A radio button builds its own window (a holder with the button).
    if (inputType(A) == "radio") return;
    if (Value.empty()) Value = "On";
    auto* C =
        MakeWindow<platform::CheckButton, DetachedCheck>(&platform::FormSurface::createCheckBox);
    C->resize({13, 13});
    C->setFont(panelFont(Surface));
    C->setChecked(IsChecked);
}

void TCheckBoxFormControlObj::RestoreDefault() {
    // IsChecked is the state the markup asked for, not the present one, which lives in the window.
    Box().setChecked(IsChecked);
}

bool TCheckBoxFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    // An unchecked box answers true with an empty line, which SubmissionResults leaves out.
    S = Box().isChecked() ? Line(Value) : std::string();
    return true;
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TDocumentState& NewOwner, int APos,
                                                       const html::TAttributeList& A)
    : TCheckBoxFormControlObj(NewOwner, APos, A) {
    // The base constructor has returned early for this type, so this is the only window made for
    // the control.
    auto* R =
        MakeWindow<platform::CheckButton, DetachedCheck>(&platform::FormSurface::createRadioButton);
    R->resize({13, 14});
    R->setFont(panelFont(Surface));
    R->setChecked(IsChecked);
    R->onClick = [this] { Click(); };
}

void TRadioButtonFormControlObj::ShowAt(int X, int Y) {
    TFormControlObj::ShowAt(X, Y);
    if (Live) WinControl->repaint();
}

void TRadioButtonFormControlObj::Click() {
    // Checked explicitly, so a click on the chosen button leaves it on. The others of its group
    // are cleared afterwards, with this one passed as the exception.
    Box().setChecked(true);
    OwnerForm->UncheckGroup(*this);
}

// The part shared by list boxes and drop-downs: it reads the attributes and makes no window, so
// that each kind can create its own.
TListBoxFormControlObj::TListBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                               const html::TAttributeList& A, DropDown)
    : TFormControlObj(NewOwner, APos, A), VisibleRows(A.Number(html::sySize, -1, -1, 1000)),
      Multiple(A.Find(html::syMultiple) != nullptr) {}

TListBoxFormControlObj::TListBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                               const html::TAttributeList& A)
    : TListBoxFormControlObj(NewOwner, APos, A, DropDown{}) {
    const bool Many = Multiple;
    platform::ItemList* L = nullptr;
    // MakeWindow cannot be used here, because createListBox takes an argument and MakeWindow calls
    // its creator without one. The steps and their outcome are the same.
    if (Surface) {
        WinControl = Surface->createListBox(Many);
        Live = WinControl != nullptr;
    }
    if (!WinControl) WinControl = std::make_unique<DetachedList>(Many);
    L = &List();
    L->move({0, -400});
    L->setFont(fixedFont(NewOwner));
}

// Only records the option; the window gets it at the next RestoreDefault. Longest counts
// characters, not bytes, and sets the width in SizeControl.
void TListBoxFormControlObj::AppendOption(const std::string& AValue, bool ASelected,
                                          const std::string& Text) {
    OptionList.push_back({Text, TOptionObj{AValue, ASelected}});
    Longest = std::max(Longest,
                       static_cast<int>(std::min<std::size_t>(platform::utf8Length(Text), 32767)));
}

// An option without a value submits its text. Index is not checked here, so callers must have
// tested it against OptionList.
std::string TListBoxFormControlObj::OptionValue(int Index) const {
    const Option& O = OptionList[static_cast<std::size_t>(Index)];
    return O.Obj.Value.empty() ? O.Text : O.Obj.Value;
}

void TListBoxFormControlObj::RestoreDefault() {
    platform::ItemList& L = List();
    // The rows are added again below, so without this each reset would double them.
    L.clear();
    int Current = -1;
    for (int Row = 0; Row < static_cast<int>(OptionList.size()); ++Row) {
        L.addItem(OptionList[Row].Text);
        if (!OptionList[Row].Obj.Selected) continue;
        if (Multiple) L.setSelected(Row, true);
        // In a single-choice list the last option marked selected wins: with rows 1 and 2 both
        // marked, Current ends at 2. With none marked, row 0 becomes current.
        Current = Row;
    }
    if (Multiple) Current = -1; // selection is the marked set; the first is current
    if (L.count() > 0) L.setCurrentIndex(Current >= 0 ? Current : 0);
    L.scrollToTop();
}

bool TListBoxFormControlObj::SubmissionLines(int Index, std::string& S) {
    const platform::ItemList& L = List();
    // The window is filled only by RestoreDefault and may hold fewer rows than OptionList, so the
    // index must fit both.
    if (Index < 0 || Index >= L.count() || Index >= static_cast<int>(OptionList.size()))
        return false;
    // An unselected row must answer true with an empty line; false would end the form's loop and
    // lose the selected rows after it.
    S = L.isSelected(Index) ? Line(OptionValue(Index)) : std::string();
    return true;
}

void TListBoxFormControlObj::SizeControl(Canvas& Canvas) {
    const Size Em = extentOfA(Canvas, WindowFont());
    int VisibleLines = VisibleRows;
    // Without a given size the box follows its options within limits: none gives 1 line, 3 give 3
    // and 12 give 8. With an "A" of 8 by 16 and a longest option of 10 characters, 3 options make
    // 95 by 48.
    if (VisibleLines == -1) VisibleLines = std::clamp(static_cast<int>(OptionList.size()), 1, 8);
    WinControl->setClientSize({Em.cx * Longest + 15, VisibleLines * Em.cy});
}

TComboFormControlObj::TComboFormControlObj(TDocumentState& NewOwner, int APos,
                                           const html::TAttributeList& A)
    : TListBoxFormControlObj(NewOwner, APos, A, DropDown{}) {
    if (Surface) {
        WinControl = Surface->createComboBox();
        Live = WinControl != nullptr;
    }
    if (!WinControl) WinControl = std::make_unique<DetachedList>(false, true);
    List().move({0, -400});
    List().setFont(fixedFont(NewOwner));
}

bool TComboFormControlObj::SubmissionLines(int Index, std::string& S) {
    const platform::ItemList& L = List();
    if (Index < 0 || Index >= L.count() || Index >= static_cast<int>(OptionList.size()))
        return false;
    // At most one row matches the current index, so a drop-down submits at most one line.
    S = Index == L.currentIndex() ? Line(OptionValue(Index)) : std::string();
    return true;
}

void TComboFormControlObj::SizeControl(Canvas& Canvas) {
    // The two measurements use different fonts: the screen font for the width, the control's own
    // for the height. The height is that of one row, however many options there are.
    const int Made = extentOfA(Canvas, screenFont(Surface)).cx * Longest + 30;
    const int H = extentOfA(Canvas, WindowFont()).cy + 8;
    WinControl->setClientSize({Made, H});
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TDocumentState& NewOwner, int APos,
                                                 const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), Rows(A.Number(html::syRows, 5, 0, 1000)),
      Cols(A.Number(html::syCols, 30, 0, 1000)) {
    auto* T = MakeWindow<platform::TextArea, DetachedArea>(&platform::FormSurface::createTextArea);
    T->setFont(fixedFont(NewOwner));
}

// Collected while the document is built; RestoreDefault puts the lines into the window.
void TTextAreaFormControlObj::AppendLine(const std::string& S) {
    InitialText.push_back(S);
}

void TTextAreaFormControlObj::RestoreDefault() {
    Area().setLines(InitialText);
}

bool TTextAreaFormControlObj::SubmissionLines(int Index, std::string& S) {
    // The text is copied at index 0 and later calls read the copy, so a caller must start at 0 and
    // count upwards. Each line of text becomes its own result: "a" and "b" in an area named "note"
    // give "note=a" and "note=b". The copy is dropped once the index runs past its end.
    if (Index == 0) submitted_ = Area().lines();
    if (Index < 0 || Index >= static_cast<int>(submitted_.size())) {
        submitted_.clear();
        return false;
    }
    S = Line(submitted_[static_cast<std::size_t>(Index)]);
    return true;
}

void TTextAreaFormControlObj::SizeControl(Canvas& Canvas) {
    const Size Em = extentOfA(Canvas, WindowFont());
    // With an "A" of 8 by 16, 30 columns and 5 rows make 245 by 85.
    WinControl->setClientSize({Em.cx * Cols + 5, Em.cy * Rows + 5});
}

// ---- ThtmlForm

ThtmlForm& ThtmlForm::Create(TDocumentState& NewOwner, const html::TAttributeList& Attributes) {
    std::unique_ptr<ThtmlForm> Form(new ThtmlForm());
    Form->OwnerDoc = &NewOwner;
    if (const html::TAttribute* M = Attributes.Find(html::syMethod))
        Form->Method = M->Name.substr(0, 4);
    if (const html::TAttribute* Found = Attributes.Find(html::syAction)) Form->Action = Found->Name;
    // Taken before the move, which empties Form. The document owns the form from then on, and the
    // reference holds while DocForms grows, since only the pointers are moved.
    ThtmlForm& Ref = *Form;
    NewOwner.DocForms.push_back(std::move(Form));
    return Ref;
}

void ThtmlForm::MeasureControls(Canvas& Canvas) {
    for (auto& C : MemberControls) C->SizeControl(Canvas);
}

// The pointers are borrowed: the form keeps ownership, and they are good only as long as it lives.
std::vector<TFormControlBase*> ThtmlForm::Controls() const {
    std::vector<TFormControlBase*> Out;
    for (const auto& C : MemberControls) Out.push_back(C.get());
    return Out;
}

void ThtmlForm::ResetForm() {
    for (auto& C : MemberControls) C->RestoreDefault();
}

std::vector<std::string> ThtmlForm::SubmissionResults() const {
    std::vector<std::string> Results;
    for (const auto& C : MemberControls) {
        std::string Given;
        // A false answer ends a control's turn, while an empty line is just skipped. The results
        // keep the order in which the controls were added.
        for (int Row = 0; C->SubmissionLines(Row, Given); ++Row, Given.clear())
            if (!Given.empty()) Results.push_back(Given);
    }
    return Results;
}

void ThtmlForm::DoSubmit(const std::string& ButtonSubmission) {
    TDocumentHost* Receiver = OwnerDoc->Host;
    // Without a host there is nobody to receive the results, so nothing is gathered.
    if (!Receiver) return;
    std::vector<std::string> Results = SubmissionResults();
    // The clicked button's line comes last, after those of the controls, and is cut to the same
    // limit.
    if (!ButtonSubmission.empty())
        Results.push_back(std::string(platform::utf8Prefix(ButtonSubmission, MaxResultLine)));
    // The host may clear the document (and this form): it gets copies.
    Receiver->Submit(std::string(Action), std::string(Method), std::move(Results));
}

// A group is the radio buttons of one form whose names match regardless of ASCII case; equal names
// in another form are not touched.
void ThtmlForm::UncheckGroup(const TRadioButtonFormControlObj& Sender) {
    for (auto& C : MemberControls)
        if (auto* R = dynamic_cast<TRadioButtonFormControlObj*>(C.get());
            R && R != &Sender && platform::asciiEqualNoCase(R->Name, Sender.Name))
            R->Box().setChecked(false);
}

// Enter submits only when the form has a single control that is neither hidden nor a button. One
// edit field with a hidden field and a submit button counts 1 and submits; an added check box
// makes it 2, and Enter does nothing. No button was clicked, so no button line is sent.
void ThtmlForm::EnterPressed(const TEditFormControlObj&) {
    const auto Fields =
        std::count_if(MemberControls.begin(), MemberControls.end(),
                      [](const auto& C) { return !C->IsHidden() && !C->IsButton(); });
    if (Fields == 1) DoSubmit(std::string());
}

// ---- what the controls show

std::vector<std::string> TEditFormControlObj::ShownText() const {
    const std::string T = Edit().text();
    // One star per character, not per byte, so accented letters do not lengthen the row.
    return {Password ? std::string(platform::utf8Length(T), '*') : T};
}

// Reads the rows from the window, so it shows the reader's present choice; with nothing selected
// the result is empty.
std::vector<std::string> TListBoxFormControlObj::ShownText() const {
    std::vector<std::string> Out;
    const platform::ItemList& L = List();
    for (int Row = 0; Row < L.count(); ++Row)
        if (L.isSelected(Row)) Out.push_back(L.item(Row));
    return Out;
}

// ---- construction from the builder

TFormControlObj& CreateFormControl(html::THtmlSymbol Which, TDocumentState& NewOwner,
                                   ThtmlForm*& OpenForm, int Pos, const html::TAttributeList& A) {
    std::unique_ptr<TFormControlObj> C;
    if (Which == html::sySelect) {
        // SELECT becomes a list box with MULTIPLE or a SIZE above 1; SIZE=1 or no SIZE gives a
        // drop-down.
        if (A.Find(html::syMultiple) || A.Number(html::sySize, 0, -1, 1000) > 1)
            C = std::make_unique<TListBoxFormControlObj>(NewOwner, Pos, A);
        else
            C = std::make_unique<TComboFormControlObj>(NewOwner, Pos, A);
    } else if (Which == html::syTextArea) {
        C = std::make_unique<TTextAreaFormControlObj>(NewOwner, Pos, A);
    } else {
        // Text, password, missing and unknown types all end in the last branch as an edit field.
        const std::string Type = inputType(A);
        if (Type == "submit" || Type == "reset")
            C = std::make_unique<TButtonFormControlObj>(NewOwner, Pos, A);
        else if (Type == "radio")
            C = std::make_unique<TRadioButtonFormControlObj>(NewOwner, Pos, A);
        else if (Type == "checkbox")
            C = std::make_unique<TCheckBoxFormControlObj>(NewOwner, Pos, A);
        else if (Type == "hidden")
            C = std::make_unique<THiddenFormControlObj>(NewOwner, Pos, A);
        else
            C = std::make_unique<TEditFormControlObj>(NewOwner, Pos, A);
    }
    // A control outside a form, or with a form of another document, gets a new form without
    // attributes. OpenForm is a reference, so the caller's pointer changes too and the controls
    // that follow join the same form.
    if (!OpenForm || OpenForm->OwnerDoc != &NewOwner)
        OpenForm = &ThtmlForm::Create(NewOwner, html::TAttributeList());
    ThtmlForm& Form = *OpenForm;
    // The click and Enter handlers reach the form through this pointer, so it must be set before
    // the control can be used.
    C->OwnerForm = &Form;
    // Has to precede the move below, after which C is empty.
    if (!C->IsHidden()) ++Form.VisibleControlCount;
    Form.MemberControls.push_back(std::move(C));
    return *Form.MemberControls.back();
}

} // namespace layout
