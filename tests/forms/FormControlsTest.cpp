#include "layout/FormControls.h"
#include "layout/PrintedControls.h"
#include "layout/Section.h"
#include "layout/SectionList.h"

#include "html/HtmlScanner.h"
#include "platform/TestCanvas.h"
#include "tests/support/Attributes.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace layout;
using html::THtmlSymbol;

namespace {

using testsupport::attributes;

// One call of SubmitNotify, with the result lines as the form passed them.
struct Submission {
    std::string action, method;
    std::vector<std::string> results;
};

// A document whose submissions are recorded.
class Forms : public ::testing::Test {
public:
    // Records the submissions.
    struct Host : TDocumentHost {
        Forms& owner;
        explicit Host(Forms& f) : owner(f) {}
        void Submit(const std::string& action, const std::string& method,
                    std::vector<std::string> results) override {
            owner.submitted.push_back({action, method, std::move(results)});
        }
    };
    ThtmlForm& form(std::initializer_list<std::pair<THtmlSymbol, const char*>> a = {}) {
        OpenForm = &ThtmlForm::Create(doc, attributes(a));
        return *OpenForm;
    }
    template <class T = TFormControlObj>
    T& control(THtmlSymbol sym, std::initializer_list<std::pair<THtmlSymbol, const char*>> a) {
        auto& c = CreateFormControl(sym, doc, OpenForm, pos++, attributes(a));
        c.RestoreDefault();
        return dynamic_cast<T&>(c);
    }
    TEditFormControlObj& edit(const char* name, const char* value) {
        return control<TEditFormControlObj>(html::syInput,
                                            {{html::syName, name}, {html::syValue, value}});
    }
    TListBoxFormControlObj& select(std::initializer_list<std::pair<THtmlSymbol, const char*>> a,
                                   std::vector<std::tuple<const char*, bool, const char*>> opts) {
        auto& c = dynamic_cast<TListBoxFormControlObj&>(
            CreateFormControl(html::sySelect, doc, OpenForm, pos++, attributes(a)));
        for (auto& [value, selected, text] : opts) c.AppendOption(value, selected, text);
        c.RestoreDefault();
        return c;
    }
    std::vector<std::string> lastResults() const {
        return submitted.empty() ? std::vector<std::string>{"<nothing>"} : submitted.back().results;
    }

    Host host{*this};
    TSectionList doc{&host};
    // After doc.Clear() the tests call form() again before adding controls, so that this points to
    // a form of the current contents.
    ThtmlForm* OpenForm = nullptr; // as the builder keeps it
    std::vector<Submission> submitted;
    int pos = 0;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(Forms, SubmissionLinesOfEveryKind) {
    struct Case {
        const char* name;
        // Adds the case's controls to the form that the loop has just opened.
        std::function<void(Forms&)> build;
        Lines expected;
    };
    // The expected lines are name=value in document order. In the case of the long line, "n="
    // takes two of the 255 characters, so 253 of the 300 letters remain.
    const std::vector<Case> cases = {
        {"text field", [](Forms& f) { f.edit("q", "cats"); }, {"q=cats"}},
        {"password field submits as typed",
         [](Forms& f) {
             // The type is matched without regard to case, and the typed text is submitted as it
             // is, not as the stars used for display.
             f.control<TEditFormControlObj>(html::syInput,
                                            {{html::syType, "PassWord"}, {html::syName, "pw"}})
                 .Edit()
                 .setText("secret");
         },
         {"pw=secret"}},
        {"hidden field",
         [](Forms& f) {
             f.control(html::syInput,
                       {{html::syType, "hidden"}, {html::syName, "h"}, {html::syValue, "1"}});
         },
         {"h=1"}},
        {"checked box without VALUE",
         [](Forms& f) {
             // Without a VALUE the line reads "On"; an unchecked box, as in the next case, gives
             // no line at all.
             f.control(
                 html::syInput,
                 {{html::syType, "checkbox"}, {html::syName, "x"}, {html::syChecked, nullptr}});
         },
         {"x=On"}},
        {"unchecked box",
         [](Forms& f) {
             f.control(html::syInput, {{html::syType, "checkbox"}, {html::syName, "x"}});
         },
         {}},
        {"radio group gives the checked one",
         [](Forms& f) {
             f.control(html::syInput,
                       {{html::syType, "radio"}, {html::syName, "r"}, {html::syValue, "a"}});
             f.control(html::syInput, {{html::syType, "radio"},
                                       {html::syName, "r"},
                                       {html::syValue, "b"},
                                       {html::syChecked, nullptr}});
         },
         {"r=b"}},
        {"multiple list: selected items in item order",
         [](Forms& f) {
             // An option with an empty value submits its text, so the second gives l=two, whereas
             // the fourth has a value and gives l=4 and not l=four.
             f.select({{html::syName, "l"}, {html::syMultiple, nullptr}}, {{"", false, "one"},
                                                                           {"", true, "two"},
                                                                           {"", false, "three"},
                                                                           {"4", true, "four"}});
         },
         {"l=two", "l=4"}},
        {"single list without SELECTED submits the first",
         [](Forms& f) {
             // A single-choice list of three rows falls back to its first item when no option is
             // marked.
             f.select({{html::syName, "s"}, {html::sySize, "3"}},
                      {{"", false, "one"}, {"", false, "two"}});
         },
         {"s=one"}},
        {"drop-down: the last marked option",
         [](Forms& f) {
             // A drop-down holds one choice, so of the two marked options the later one wins and
             // its value v3 is submitted.
             f.select({{html::syName, "c"}},
                      {{"", true, "one"}, {"", false, "two"}, {"v3", true, "three"}});
         },
         {"c=v3"}},
        {"empty drop-down",
         [](Forms& f) {
             f.select({{html::syName, "c"}}, {});
         },
         {}},
        {"text area lines share the name",
         [](Forms& f) {
             auto& t = f.control<TTextAreaFormControlObj>(html::syTextArea, {{html::syName, "t"}});
             for (const char* l : {"a", "", "c"}) t.AppendLine(l);
             // control() has already restored the defaults, but at that time the area had no
             // lines. This second call takes over the appended ones, and the empty line in the
             // middle still submits "t=".
             t.RestoreDefault();
         },
         {"t=a", "t=", "t=c"}},
        {"empty text area",
         [](Forms& f) {
             f.control(html::syTextArea, {{html::syName, "t"}});
         },
         {}},
        {"buttons add nothing by themselves",
         [](Forms& f) {
             // The loop submits with an empty argument, without a click on a button, so even the
             // named button leaves no line.
             f.control(html::syInput, {{html::syType, "submit"}, {html::syName, "go"}});
             f.control(html::syInput, {{html::syType, "reset"}});
         },
         {}},
        {"MAXLENGTH limits typing, not the page's value",
         [](Forms& f) {
             // The page's value has six letters and a limit of 3, and is submitted whole.
             f.control(html::syInput,
                       {{html::syName, "q"}, {html::syValue, "abcdef"}, {html::syMaxLength, "3"}});
         },
         {"q=abcdef"}},
        {"long lines are cut to 255",
         [](Forms& f) { f.edit("n", std::string(300, 'v').c_str()); },
         {"n=" + std::string(253, 'v')}},
        {"names and values unencoded, in document order",
         [](Forms& f) {
             // The & and = in the value stay as they are, and the second control of the same name
             // adds a line of its own and does not replace the first.
             f.edit("a b", "x&y=z");
             f.control(html::syInput,
                       {{html::syType, "hidden"}, {html::syName, "a b"}, {html::syValue, "2"}});
         },
         {"a b=x&y=z", "a b=2"}},
    };
    for (const auto& c : cases) {
        doc.Clear();
        submitted.clear();
        form({{html::syAction, "PRINT"}, {html::syMethod, "POST-IT"}});
        c.build(*this);
        // The form opened for this case is the last in DocForms. The empty argument means that no
        // button's line is added.
        dynamic_cast<ThtmlForm&>(*doc.DocForms.back()).DoSubmit("");
        // This has to be an ASSERT, since the lines below read submitted[0].
        ASSERT_EQ(submitted.size(), 1u) << c.name;
        EXPECT_EQ(submitted[0].action, "PRINT") << c.name;
        // The form was given "POST-IT" as its method and must report "POST", while the action is
        // passed on unchanged.
        EXPECT_EQ(submitted[0].method, "POST") << c.name;
        EXPECT_EQ(submitted[0].results, c.expected) << c.name;
    }
}

// Enter submits when the text field is the sole visible control apart from submit buttons. A
// hidden field does not count against it, but a second text field or a check box does.
TEST_F(Forms, EnterAndButtons) {
    struct Case {
        const char* name;
        std::function<void(Forms&)> build;
        std::optional<Lines> onEnter; // nullopt: Enter submits nothing
    };
    // Returns a builder for the table. The name and value are captured by value because the
    // builder runs later, in the loop; null pointers become empty attributes in attrs().
    auto submit = [](const char* name, const char* value) {
        return [=](Forms& f) {
            f.control(html::syInput,
                      {{html::syType, "submit"}, {html::syName, name}, {html::syValue, value}});
        };
    };
    const std::vector<Case> cases = {
        {"lone field", [](Forms&) {}, Lines{"q=cats"}},
        {"field and submit button", submit(nullptr, nullptr), Lines{"q=cats"}},
        {"field and named button", submit("go", "Search"), Lines{"q=cats"}},
        {"two text fields", [](Forms& f) { f.edit("r", ""); }, std::nullopt},
        {"field and hidden field",
         [](Forms& f) {
             f.control(html::syInput,
                       {{html::syType, "hidden"}, {html::syName, "h"}, {html::syValue, "1"}});
         },
         Lines{"q=cats", "h=1"}},
        {"field and check box",
         [](Forms& f) {
             f.control(html::syInput, {{html::syType, "checkbox"}, {html::syName, "x"}});
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        doc.Clear();
        submitted.clear();
        form();
        auto& q = edit("q", "cats");
        c.build(*this);
        // Calls the handler directly in place of a key press.
        q.Edit().onEnter();
        if (c.onEnter)
            EXPECT_EQ(lastResults(), *c.onEnter) << c.name;
        else
            EXPECT_TRUE(submitted.empty()) << c.name;
    }
    // The button's own line comes last, only when it has a name.
    doc.Clear();
    submitted.clear();
    form();
    edit("q", "cats");
    // Both buttons stand in one form, so the two clicks differ only in whether the button has a
    // name.
    auto& named = control<TButtonFormControlObj>(
        html::syInput, {{html::syType, "submit"}, {html::syName, "go"}, {html::syValue, "Search"}});
    auto& plain = control<TButtonFormControlObj>(html::syInput, {{html::syType, "submit"}});
    named.Click();
    EXPECT_EQ(lastResults(), (Lines{"q=cats", "go=Search"}));
    plain.Click();
    EXPECT_EQ(lastResults(), (Lines{"q=cats"}));
    // A submit button without a VALUE gets this caption, while a reset button in the same state
    // keeps an empty one.
    EXPECT_EQ(plain.Value, "Submit");
}

TEST_F(Forms, NoHostNoSubmission) {
    doc.Host = nullptr;
    form();
    edit("q", "cats").Edit().onEnter();
    EXPECT_TRUE(submitted.empty());
}

// The names "C" and "c" make one group, so case does not count. The button named "d" and the "C"
// of the second form belong to other groups and must keep their state.
TEST_F(Forms, RadioGroupsByNameWithinAForm) {
    form();
    auto& a = control<TRadioButtonFormControlObj>(
        html::syInput, {{html::syType, "radio"}, {html::syName, "C"}, {html::syChecked, nullptr}});
    auto& b = control<TRadioButtonFormControlObj>(html::syInput,
                                                  {{html::syType, "radio"}, {html::syName, "c"}});
    auto& other = control<TRadioButtonFormControlObj>(
        html::syInput, {{html::syType, "radio"}, {html::syName, "d"}, {html::syChecked, nullptr}});
    // From here on controls join a second form, which gives the next "C" a group of its own.
    form();
    auto& far = control<TRadioButtonFormControlObj>(
        html::syInput, {{html::syType, "radio"}, {html::syName, "C"}, {html::syChecked, nullptr}});
    // Checking b clears a, its partner in the group, and leaves the other two checked.
    b.Click();
    EXPECT_FALSE(a.Box().isChecked());
    EXPECT_TRUE(b.Box().isChecked());
    EXPECT_TRUE(other.Box().isChecked());
    EXPECT_TRUE(far.Box().isChecked());
    // A click in the second form must not clear b in the first.
    far.Click();
    EXPECT_TRUE(b.Box().isChecked());
    a.Click();
    EXPECT_FALSE(b.Box().isChecked());
    EXPECT_TRUE(far.Box().isChecked());
}

TEST_F(Forms, ResetRestoresThePageValues) {
    form();
    auto& e = edit("q", "cats");
    auto& box = control<TCheckBoxFormControlObj>(
        html::syInput,
        {{html::syType, "checkbox"}, {html::syName, "x"}, {html::syChecked, nullptr}});
    auto& list = select({{html::syName, "l"}, {html::syMultiple, nullptr}},
                        {{"", true, "one"}, {"", false, "two"}});
    auto& area = control<TTextAreaFormControlObj>(html::syTextArea, {{html::syName, "t"}});
    area.AppendLine("line");
    // The line was appended after control() had restored the defaults, so they are restored again
    // to bring it into the area.
    area.RestoreDefault();
    auto& reset = control<TButtonFormControlObj>(html::syInput, {{html::syType, "reset"}});
    EXPECT_EQ(reset.Value, "");

    // Each of the four controls is moved away from its page value, so that the reset has something
    // to undo in every kind.
    e.Edit().setText("dogs");
    box.Box().setChecked(false);
    list.List().setSelected(0, false);
    list.List().setSelected(1, true);
    area.Area().setLines({"changed", "more"});
    OpenForm->DoSubmit("");
    // The unchecked box gives no line, the list gives its newly selected item and the area one
    // line for each of its two.
    EXPECT_EQ(lastResults(), (Lines{"q=dogs", "l=two", "t=changed", "t=more"}));
    reset.Click();
    OpenForm->DoSubmit("");
    // After the reset the box is back with "On", the list with its first item and the area with
    // its single line.
    EXPECT_EQ(lastResults(), (Lines{"q=cats", "x=On", "l=one", "t=line"}));
}

TEST_F(Forms, ControlsOutsideAFormJoinAnImplicitOne) {
    auto& e = edit("q", "x");
    ASSERT_NE(e.OwnerForm, nullptr);
    EXPECT_EQ(e.OwnerForm->Method, "Get");
    EXPECT_EQ(e.OwnerForm->Action, "");
    auto& again = edit("r", "y");
    EXPECT_EQ(again.OwnerForm, e.OwnerForm);
    EXPECT_EQ(doc.DocForms.size(), 1u);
    EXPECT_EQ(e.OwnerForm->VisibleControlCount, 2);
    EXPECT_EQ(OpenForm, e.OwnerForm) << "the implicit form stays open";
    // A form open in another document is not joined.
    TSectionList other;
    auto& stranger = CreateFormControl(html::syInput, other, OpenForm, 0, attributes({}));
    EXPECT_NE(stranger.OwnerForm, e.OwnerForm);
    EXPECT_EQ(stranger.OwnerForm->OwnerDoc, &other);
    EXPECT_EQ(other.DocForms.size(), 1u);
    EXPECT_EQ(doc.DocForms.size(), 1u);
}

TEST_F(Forms, KindsAndSizesWithTestMetrics) {
    struct Case {
        const char* name;
        THtmlSymbol sym;
        std::vector<std::pair<THtmlSymbol, const char*>> a;
        const char* className;
        platform::Size size;
        bool baseline;
    };
    // The fixed face is 10 points ("A" is 10 wide, 20 high), the panel font 8.
    const std::vector<Case> cases = {
        {"edit", html::syInput, {{html::syName, "q"}}, "TEditFormControlObj", {205, 20}, false},
        {"edit SIZE 10",
         html::syInput,
         {{html::sySize, "10"}},
         "TEditFormControlObj",
         {105, 20},
         false},
        {"unknown type is an edit",
         html::syInput,
         {{html::syType, "colour"}},
         "TEditFormControlObj",
         {205, 20},
         false},
        {"submit",
         html::syInput,
         {{html::syType, "SUBMIT"}},
         "TButtonFormControlObj",
         {68, 24},
         false},
        {"reset without caption",
         html::syInput,
         {{html::syType, "reset"}},
         "TButtonFormControlObj",
         {20, 24},
         false},
        {"check box",
         html::syInput,
         {{html::syType, "checkbox"}},
         "TCheckBoxFormControlObj",
         {13, 13},
         true},
        {"radio",
         html::syInput,
         {{html::syType, "radio"}},
         "TRadioButtonFormControlObj",
         {13, 14},
         true},
        {"hidden",
         html::syInput,
         {{html::syType, "hidden"}},
         "THiddenFormControlObj",
         {0, 0},
         false},
        {"drop-down", html::sySelect, {}, "TComboFormControlObj", {60, 28}, false},
        {"SIZE 2 is a list",
         html::sySelect,
         {{html::sySize, "2"}},
         "TListBoxFormControlObj",
         {45, 40},
         false},
        {"MULTIPLE is a list",
         html::sySelect,
         {{html::syMultiple, nullptr}},
         "TListBoxFormControlObj",
         {45, 20},
         false},
        {"text area",
         html::syTextArea,
         {{html::syRows, "2"}, {html::syCols, "4"}},
         "TTextAreaFormControlObj",
         {45, 45},
         false},
        {"huge SIZE is bounded",
         html::syInput,
         {{html::sySize, "99999999"}},
         "TEditFormControlObj",
         {10005, 20},
         false},
    };
    platform::TestCanvas canvas;
    for (const auto& c : cases) {
        doc.Clear();
        form();
        auto& ctl = CreateFormControl(c.sym, doc, OpenForm, 0, attributes(c.a));
        ctl.RestoreDefault();
        OpenForm->MeasureControls(canvas);
        EXPECT_STREQ(ctl.ClassName(), c.className) << c.name;
        EXPECT_EQ((platform::Size{ctl.WinWidth(), ctl.WinHeight()}), c.size) << c.name;
        EXPECT_EQ(ctl.OnBaseline(), c.baseline) << c.name;
        EXPECT_FALSE(ctl.HasWindow()) << c.name;
        EXPECT_EQ(OpenForm->VisibleControlCount,
                  c.sym == html::syInput && std::string(c.className) == "THiddenFormControlObj" ? 0
                                                                                                : 1)
            << c.name;
    }
}

TEST_F(Forms, PrintingCopiesShowTheEnteredValues) {
    TMyFont font;
    font.SetNominalSize(doc, 12);
    form();
    auto p = std::make_unique<TSection>(doc, 0, font, "", TJustify::Left);
    p->AppendText("a");
    auto* e = dynamic_cast<TEditFormControlObj*>(
        p->InsertControl(html::syInput, doc, OpenForm, attributes({{html::syName, "q"}})));
    auto* pw = dynamic_cast<TEditFormControlObj*>(
        p->InsertControl(html::syInput, doc, OpenForm, attributes({{html::syType, "password"}})));
    p->InsertControl(html::syInput, doc, OpenForm,
                     attributes({{html::syType, "radio"}, {html::syChecked, nullptr}}));
    p->InsertControl(html::syInput, doc, OpenForm,
                     attributes({{html::syType, "checkbox"}, {html::syChecked, nullptr}}));
    p->InsertControl(html::syInput, doc, OpenForm, attributes({{html::syType, "checkbox"}}));
    doc.Add(std::move(p));
    e->Edit().setText("typed");
    pw->Edit().setText("secret");
    platform::TestCanvas canvas;
    int sw = 0;
    std::int32_t next = 0;
    doc.Reflow(canvas, 0, 2000, sw, next);

    auto copy = TSectionList::Duplicate(doc);
    CopyControlsForPrinting(doc, *copy, *copy);
    next = 0;
    copy->Reflow(canvas, 0, 2000, sw, next);
    canvas.clearOps();
    copy->Draw(canvas, testsupport::Window(2000, 1000, 0, true));
    std::vector<std::string> texts;
    int frames = 0, ellipses = 0, lines = 0;
    for (const auto& op : canvas.ops()) {
        using K = platform::TestCanvas::Op::Kind;
        if (op.kind == K::Text) texts.push_back(op.text);
        frames += op.kind == K::FrameRect;
        ellipses += op.kind == K::Ellipse;
        lines += op.kind == K::Line;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "typed", "******"}));
    EXPECT_EQ(frames, 4);   // two edits and two check boxes
    EXPECT_EQ(ellipses, 2); // the radio's outline and its dot
    EXPECT_EQ(lines, 2);    // the cross of the checked box
    // The live document keeps its own controls and windows.
    EXPECT_EQ(dynamic_cast<TSection&>(doc[0]).FormControls.size(), 5u);
    EXPECT_EQ(copy->DocForms.size(), 1u);
}
