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

std::string text(const html::TAttributeList& a, html::THtmlSymbol sym) {
    const html::TAttribute* at = a.Find(sym);
    return at ? at->Name : std::string();
}

std::string inputType(const html::TAttributeList& a) {
    return platform::asciiLower(text(a, html::syType).substr(0, 20));
}

// Without a surface, controls keep their state here: the model stays usable
// (and submittable) in test layouts and printing copies.
template <class I> class Detached : public I {
public:
    void move(Point p) override { pos_ = p; }
    Point position() const override { return pos_; }
    void resize(Size s) override { size_ = s; }
    Size size() const override { return size_; }
    void setClientSize(Size s) override { size_ = s; }
    void setVisible(bool v) override { visible_ = v; }
    bool isVisible() const override { return visible_; }
    void setFont(const Font& f) override { font_ = f; }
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
    void setText(const std::string& t) override { text_ = t; }
    void setMaxLength(int) override {} // only typing is limited
    void setPassword(bool) override {}

private:
    std::string text_;
};

class DetachedButton : public Detached<platform::PushButton> {
public:
    std::string caption() const override { return caption_; }
    void setCaption(const std::string& c) override { caption_ = c; }

private:
    std::string caption_;
};

class DetachedCheck : public Detached<platform::CheckButton> {
public:
    bool isChecked() const override { return checked_; }
    void setChecked(bool c) override { checked_ = c; }

private:
    bool checked_ = false;
};

class DetachedList : public Detached<platform::ItemList> {
public:
    explicit DetachedList(bool multiple, bool dropDown = false)
        : multiple_(multiple), dropDown_(dropDown) {}
    void clear() override {
        items_.clear();
        selected_.clear();
        current_ = -1;
    }
    void addItem(const std::string& t) override {
        items_.push_back(t);
        selected_.push_back(false);
    }
    int count() const override { return static_cast<int>(items_.size()); }
    std::string item(int i) const override { return valid(i) ? items_[i] : std::string(); }
    bool isSelected(int i) const override {
        return valid(i) && (dropDown_ ? i == current_ : bool(selected_[i]));
    }
    void setSelected(int i, bool on) override {
        if (!valid(i)) return;
        if (!multiple_ && on) std::fill(selected_.begin(), selected_.end(), false);
        selected_[i] = on;
        if (dropDown_ && on) current_ = i;
    }
    int currentIndex() const override { return current_; }
    void setCurrentIndex(int i) override {
        if (!valid(i)) return;
        current_ = i;
        if (!multiple_) setSelected(i, true);
    }

private:
    bool valid(int i) const { return i >= 0 && i < count(); }
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int current_ = -1;
    bool multiple_, dropDown_;
};

class DetachedArea : public Detached<platform::TextArea> {
public:
    std::vector<std::string> lines() const override { return lines_; }
    void setLines(const std::vector<std::string>& l) override { lines_ = l; }

private:
    std::vector<std::string> lines_;
};

// Buttons, check boxes and radio buttons keep the panel's font.
Font panelFont(platform::FormSurface* s) {
    return s ? s->panelFont() : Font{"MS Sans Serif", 8};
}
Font screenFont(platform::FormSurface* s) {
    return s ? s->screenFont() : Font{"System", 10};
}
Font fixedFont(const TDocumentState& doc) {
    return Font{doc.FixedFaceName, 10};
}

Size extentOfA(Canvas& canvas, const Font& f) {
    canvas.setFont(f);
    return canvas.textExtent(u"A");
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

template <class W, class D>
W* TFormControlObj::MakeWindow(std::unique_ptr<W> (platform::FormSurface::*Create)()) {
    std::unique_ptr<W> w;
    if (Surface) w = (Surface->*Create)();
    Live = w != nullptr;
    if (!w) w = std::make_unique<D>();
    W* raw = w.get();
    raw->move({0, -400});
    WinControl = std::move(w);
    return raw;
}

bool TFormControlObj::SubmissionLines(int, std::string&) {
    return false;
}

int TFormControlObj::WinWidth() const {
    return WinControl ? WinControl->size().cx : 0;
}
int TFormControlObj::WinHeight() const {
    return WinControl ? WinControl->size().cy : 0;
}

void TFormControlObj::ShowAt(int X, int Y) {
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
    std::string s = Name + "=" + V;
    s.resize(platform::utf8Prefix(s, MaxResultLine).size());
    return s;
}

// ---- the kinds

THiddenFormControlObj::THiddenFormControlObj(TDocumentState& NewOwner, int APos,
                                             const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A) {}

bool THiddenFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    S = Line(Value);
    return true;
}

TEditFormControlObj::TEditFormControlObj(TDocumentState& NewOwner, int APos,
                                         const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), FieldChars(A.Number(html::sySize, 20, 0, 1000)),
      Password(inputType(A) == "password") {
    auto* e = MakeWindow<platform::LineEdit, DetachedEdit>(&platform::FormSurface::createLineEdit);
    e->resize({120, 20});
    e->setFont(fixedFont(NewOwner));
    if (const int Max = A.Number(html::syMaxLength, 0, 0, 1 << 20); Max > 0) e->setMaxLength(Max);
    e->setPassword(Password);
    e->setText(Value);
    e->onEnter = [this] { OwnerForm->EnterPressed(*this); };
}

void TEditFormControlObj::RestoreDefault() {
    Edit().setText(Value);
}

bool TEditFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    S = Line(Edit().text());
    return true;
}

void TEditFormControlObj::SizeControl(Canvas& Canvas) {
    const int w = extentOfA(Canvas, WindowFont()).cx * FieldChars + 5;
    WinControl->resize({w, WinHeight()});
}

TButtonFormControlObj::TButtonFormControlObj(TDocumentState& NewOwner, int APos,
                                             const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A),
      Which(inputType(A) == "submit" ? TButtonKind::Submit : TButtonKind::Reset) {
    if (Which == TButtonKind::Submit && Value.empty()) Value = "Submit";
    auto* b =
        MakeWindow<platform::PushButton, DetachedButton>(&platform::FormSurface::createPushButton);
    b->resize({75, 25});
    b->setFont(panelFont(Surface));
    b->setCaption(Value);
    b->onClick = [this] { Click(); };
}

void TButtonFormControlObj::SizeControl(Canvas& Canvas) {
    const Size a = extentOfA(Canvas, WindowFont());
    const int w = Canvas.textExtent(platform::utf16FromUtf8(Value)).cx + 20;
    WinControl->resize({w, a.cy + 8});
}

void TButtonFormControlObj::Click() {
    if (Which == TButtonKind::Reset) {
        OwnerForm->ResetForm();
        return;
    }
    OwnerForm->DoSubmit(Name.empty() ? std::string() : Name + "=" + Value);
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                                 const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), IsChecked(A.Find(html::syChecked) != nullptr) {
    Baseline = true;
    // A radio button builds its own window (a holder with the button).
    if (inputType(A) == "radio") return;
    if (Value.empty()) Value = "On";
    auto* c =
        MakeWindow<platform::CheckButton, DetachedCheck>(&platform::FormSurface::createCheckBox);
    c->resize({13, 13});
    c->setFont(panelFont(Surface));
    c->setChecked(IsChecked);
}

void TCheckBoxFormControlObj::RestoreDefault() {
    Box().setChecked(IsChecked);
}

bool TCheckBoxFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index != 0) return false;
    S = Box().isChecked() ? Line(Value) : std::string();
    return true;
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TDocumentState& NewOwner, int APos,
                                                       const html::TAttributeList& A)
    : TCheckBoxFormControlObj(NewOwner, APos, A) {
    auto* r =
        MakeWindow<platform::CheckButton, DetachedCheck>(&platform::FormSurface::createRadioButton);
    r->resize({13, 14});
    r->setFont(panelFont(Surface));
    r->setChecked(IsChecked);
    r->onClick = [this] { Click(); };
}

void TRadioButtonFormControlObj::ShowAt(int X, int Y) {
    TFormControlObj::ShowAt(X, Y);
    if (Live) WinControl->repaint();
}

void TRadioButtonFormControlObj::Click() {
    Box().setChecked(true);
    OwnerForm->UncheckGroup(*this);
}

TListBoxFormControlObj::TListBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                               const html::TAttributeList& A, DropDown)
    : TFormControlObj(NewOwner, APos, A), VisibleRows(A.Number(html::sySize, -1, -1, 1000)),
      Multiple(A.Find(html::syMultiple) != nullptr) {}

TListBoxFormControlObj::TListBoxFormControlObj(TDocumentState& NewOwner, int APos,
                                               const html::TAttributeList& A)
    : TListBoxFormControlObj(NewOwner, APos, A, DropDown{}) {
    const bool multiple = Multiple;
    platform::ItemList* l = nullptr;
    if (Surface) {
        WinControl = Surface->createListBox(multiple);
        Live = WinControl != nullptr;
    }
    if (!WinControl) WinControl = std::make_unique<DetachedList>(multiple);
    l = &List();
    l->move({0, -400});
    l->setFont(fixedFont(NewOwner));
}

void TListBoxFormControlObj::AppendOption(const std::string& AValue, bool ASelected,
                                          const std::string& Text) {
    OptionList.push_back({Text, TOptionObj{AValue, ASelected}});
    Longest = std::max(Longest,
                       static_cast<int>(std::min<std::size_t>(platform::utf8Length(Text), 32767)));
}

std::string TListBoxFormControlObj::OptionValue(int Index) const {
    const Option& o = OptionList[static_cast<std::size_t>(Index)];
    return o.Obj.Value.empty() ? o.Text : o.Obj.Value;
}

void TListBoxFormControlObj::RestoreDefault() {
    platform::ItemList& l = List();
    l.clear();
    int current = -1;
    for (int i = 0; i < static_cast<int>(OptionList.size()); ++i) {
        l.addItem(OptionList[i].Text);
        if (!OptionList[i].Obj.Selected) continue;
        if (Multiple) l.setSelected(i, true);
        current = i;
    }
    if (Multiple) current = -1; // selection is the marked set; the first is current
    if (l.count() > 0) l.setCurrentIndex(current >= 0 ? current : 0);
    l.scrollToTop();
}

bool TListBoxFormControlObj::SubmissionLines(int Index, std::string& S) {
    const platform::ItemList& l = List();
    if (Index < 0 || Index >= l.count() || Index >= static_cast<int>(OptionList.size()))
        return false;
    S = l.isSelected(Index) ? Line(OptionValue(Index)) : std::string();
    return true;
}

void TListBoxFormControlObj::SizeControl(Canvas& Canvas) {
    const Size a = extentOfA(Canvas, WindowFont());
    int rows = VisibleRows;
    if (rows == -1) rows = std::clamp(static_cast<int>(OptionList.size()), 1, 8);
    WinControl->setClientSize({a.cx * Longest + 15, rows * a.cy});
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
    const platform::ItemList& l = List();
    if (Index < 0 || Index >= l.count() || Index >= static_cast<int>(OptionList.size()))
        return false;
    S = Index == l.currentIndex() ? Line(OptionValue(Index)) : std::string();
    return true;
}

void TComboFormControlObj::SizeControl(Canvas& Canvas) {
    const int w = extentOfA(Canvas, screenFont(Surface)).cx * Longest + 30;
    const int h = extentOfA(Canvas, WindowFont()).cy + 8;
    WinControl->setClientSize({w, h});
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TDocumentState& NewOwner, int APos,
                                                 const html::TAttributeList& A)
    : TFormControlObj(NewOwner, APos, A), Rows(A.Number(html::syRows, 5, 0, 1000)),
      Cols(A.Number(html::syCols, 30, 0, 1000)) {
    auto* t = MakeWindow<platform::TextArea, DetachedArea>(&platform::FormSurface::createTextArea);
    t->setFont(fixedFont(NewOwner));
}

void TTextAreaFormControlObj::AppendLine(const std::string& S) {
    InitialText.push_back(S);
}

void TTextAreaFormControlObj::RestoreDefault() {
    Area().setLines(InitialText);
}

bool TTextAreaFormControlObj::SubmissionLines(int Index, std::string& S) {
    if (Index == 0) submitted_ = Area().lines();
    if (Index < 0 || Index >= static_cast<int>(submitted_.size())) {
        submitted_.clear();
        return false;
    }
    S = Line(submitted_[static_cast<std::size_t>(Index)]);
    return true;
}

void TTextAreaFormControlObj::SizeControl(Canvas& Canvas) {
    const Size a = extentOfA(Canvas, WindowFont());
    WinControl->setClientSize({a.cx * Cols + 5, a.cy * Rows + 5});
}

// ---- ThtmlForm

ThtmlForm& ThtmlForm::Create(TDocumentState& NewOwner, const html::TAttributeList& Attributes) {
    std::unique_ptr<ThtmlForm> form(new ThtmlForm());
    form->OwnerDoc = &NewOwner;
    if (const html::TAttribute* m = Attributes.Find(html::syMethod))
        form->Method = m->Name.substr(0, 4);
    if (const html::TAttribute* a = Attributes.Find(html::syAction)) form->Action = a->Name;
    ThtmlForm& ref = *form;
    NewOwner.DocForms.push_back(std::move(form));
    return ref;
}

void ThtmlForm::MeasureControls(Canvas& Canvas) {
    for (auto& c : MemberControls) c->SizeControl(Canvas);
}

std::vector<TFormControlBase*> ThtmlForm::Controls() const {
    std::vector<TFormControlBase*> out;
    for (const auto& c : MemberControls) out.push_back(c.get());
    return out;
}

void ThtmlForm::ResetForm() {
    for (auto& c : MemberControls) c->RestoreDefault();
}

std::vector<std::string> ThtmlForm::SubmissionResults() const {
    std::vector<std::string> results;
    for (const auto& c : MemberControls) {
        std::string s;
        for (int i = 0; c->SubmissionLines(i, s); ++i, s.clear())
            if (!s.empty()) results.push_back(s);
    }
    return results;
}

void ThtmlForm::DoSubmit(const std::string& ButtonSubmission) {
    TDocumentHost* host = OwnerDoc->Host;
    if (!host) return;
    std::vector<std::string> results = SubmissionResults();
    if (!ButtonSubmission.empty())
        results.push_back(std::string(platform::utf8Prefix(ButtonSubmission, MaxResultLine)));
    // The host may clear the document (and this form): it gets copies.
    host->Submit(std::string(Action), std::string(Method), std::move(results));
}

void ThtmlForm::UncheckGroup(const TRadioButtonFormControlObj& Sender) {
    for (auto& c : MemberControls)
        if (auto* r = dynamic_cast<TRadioButtonFormControlObj*>(c.get());
            r && r != &Sender && platform::asciiEqualNoCase(r->Name, Sender.Name))
            r->Box().setChecked(false);
}

void ThtmlForm::EnterPressed(const TEditFormControlObj&) {
    const auto fields =
        std::count_if(MemberControls.begin(), MemberControls.end(),
                      [](const auto& c) { return !c->IsHidden() && !c->IsButton(); });
    if (fields == 1) DoSubmit(std::string());
}

// ---- what the controls show

std::vector<std::string> TEditFormControlObj::ShownText() const {
    const std::string t = Edit().text();
    return {Password ? std::string(platform::utf8Length(t), '*') : t};
}

std::vector<std::string> TListBoxFormControlObj::ShownText() const {
    std::vector<std::string> out;
    const platform::ItemList& l = List();
    for (int i = 0; i < l.count(); ++i)
        if (l.isSelected(i)) out.push_back(l.item(i));
    return out;
}

// ---- construction from the builder

TFormControlObj& CreateFormControl(html::THtmlSymbol Which, TDocumentState& NewOwner,
                                   ThtmlForm*& OpenForm, int Pos, const html::TAttributeList& A) {
    std::unique_ptr<TFormControlObj> c;
    if (Which == html::sySelect) {
        if (A.Find(html::syMultiple) || A.Number(html::sySize, 0, -1, 1000) > 1)
            c = std::make_unique<TListBoxFormControlObj>(NewOwner, Pos, A);
        else
            c = std::make_unique<TComboFormControlObj>(NewOwner, Pos, A);
    } else if (Which == html::syTextArea) {
        c = std::make_unique<TTextAreaFormControlObj>(NewOwner, Pos, A);
    } else {
        const std::string type = inputType(A);
        if (type == "submit" || type == "reset")
            c = std::make_unique<TButtonFormControlObj>(NewOwner, Pos, A);
        else if (type == "radio")
            c = std::make_unique<TRadioButtonFormControlObj>(NewOwner, Pos, A);
        else if (type == "checkbox")
            c = std::make_unique<TCheckBoxFormControlObj>(NewOwner, Pos, A);
        else if (type == "hidden")
            c = std::make_unique<THiddenFormControlObj>(NewOwner, Pos, A);
        else
            c = std::make_unique<TEditFormControlObj>(NewOwner, Pos, A);
    }
    if (!OpenForm || OpenForm->OwnerDoc != &NewOwner)
        OpenForm = &ThtmlForm::Create(NewOwner, html::TAttributeList());
    ThtmlForm& form = *OpenForm;
    c->OwnerForm = &form;
    if (!c->IsHidden()) ++form.VisibleControlCount;
    form.MemberControls.push_back(std::move(c));
    return *form.MemberControls.back();
}

} // namespace layout
