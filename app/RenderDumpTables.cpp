// The layout dump of tables and form controls, and --submit.
#include "RenderDump.h"

#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/Section.h"
#include "layout/SectionList.h"

#include "platform/Exception.h"

#include <iostream>

namespace {

// A filler keeps its place in the row and shows its spans and sizes, but its contents are left
// out.
void DumpCellObj(const layout::TCellObj& C, JsonWriter& Json) {
    Json.BeginObject();
    Json.Field("Filler", C.IsFiller());
    Json.Field("ColSpan", std::int64_t{C.ColSpan});
    Json.Field("RowSpan", std::int64_t{C.RowSpan});
    Json.Field("CellWidth", std::int64_t{C.CellWidth});
    Json.Field("CellHeight", std::int64_t{C.CellHeight});
    Json.Field("ValignOffset", std::int64_t{C.ValignOffset});
    if (!C.IsFiller()) DumpSections(C.Cell, Json);
    Json.EndObject();
}

} // namespace

// Writes into the object the caller has open, and writes nothing when S is no table, so
// DumpSections can try it on a class it did not recognise.
bool DumpTable(const layout::TSectionBase& S, JsonWriter& Json) {
    const auto* T = dynamic_cast<const layout::ThtmlTable*>(&S);
    if (!T) return false;
    Json.Field("ColumnCount", std::int64_t{T->ColumnCount});
    Json.BeginArray("Widths");
    // Stops at ColumnSlots even when ColumnCount is larger, so Widths may hold fewer numbers than
    // ColumnCount says.
    for (int J = 0; J < T->ColumnCount && J < layout::ColumnSlots; ++J)
        Json.Field({}, std::int64_t{T->Widths[J]});
    Json.EndArray();
    Json.Field("TableWidth", std::int64_t{T->TableWidth});
    Json.Field("Width", std::int64_t{T->Width});
    Json.Field("CellPadding", std::int64_t{T->CellPadding});
    Json.Field("CellSpacing", std::int64_t{T->CellSpacing});
    Json.Field("CaptionHeight", std::int64_t{T->CaptionHeight});
    Json.Field("TableHeight", std::int64_t{T->TableHeight});
    Json.Field("CaptionAbove", T->CaptionAbove);
    // Caption must not be null, even for a table without a caption text; a caption cell without
    // sections gives an empty array.
    DumpSections(T->Caption->Cell, Json, "Caption");
    Json.BeginArray("Rows");
    for (const auto& Row : T->Rows) {
        Json.BeginObject();
        Json.Field("RowHeight", std::int64_t{Row->RowHeight});
        Json.BeginArray("Cells");
        for (const auto& C : *Row) DumpCellObj(*C, Json);
        Json.EndArray();
        Json.EndObject();
    }
    Json.EndArray();
    return true;
}

// A section that is no paragraph gets no Controls array, while a paragraph without controls gets
// an empty one. Entries that are not TFormControlObj are passed over, so the array can be shorter
// than FormControls.
void DumpControls(const layout::TSectionBase& S, JsonWriter& Json) {
    const auto* P = dynamic_cast<const layout::TSection*>(&S);
    if (!P) return;
    Json.BeginArray("Controls");
    for (const layout::TFormControlBase* B : P->FormControls) {
        const auto* C = dynamic_cast<const layout::TFormControlObj*>(B);
        if (!C) continue;
        Json.BeginObject();
        Json.Field("Class", std::string_view(C->ClassName()));
        Json.Field("Pos", std::int64_t{C->Pos});
        Json.Field("Name", Utf8FromWindows1252(C->Name));
        Json.Field("Value", Utf8FromWindows1252(C->Value));
        Json.Field("WinWidth", std::int64_t{C->WinWidth()});
        Json.Field("WinHeight", std::int64_t{C->WinHeight()});
        Json.EndObject();
    }
    Json.EndArray();
}

int SubmitForm(layout::TSectionList& Doc, int N) {
    // With two forms only 0 and 1 pass. The test for negative numbers also protects the cast to
    // size_t below, which would turn -1 into a huge index.
    if (N < 0 || N >= static_cast<int>(Doc.DocForms.size()))
        throw platform::Exception("--submit " + std::to_string(N) + ": the page has " +
                                  std::to_string(Doc.DocForms.size()) + " forms");
    // A cast to a reference throws std::bad_cast for an object of another class, so Form needs no
    // null test.
    auto& Form = dynamic_cast<layout::ThtmlForm&>(*Doc.DocForms[static_cast<std::size_t>(N)]);
    // Has to be installed before DoSubmit is called, as the printing happens here. It captures
    // nothing, so it can stay in Doc after this function returns. The texts are converted to UTF-8
    // on their way out.
    Doc.SubmitNotify = [](const void*, const std::string& Action, const std::string& Method,
                          std::vector<std::string> Results) {
        std::cout << "Action: " << Utf8FromWindows1252(Action) << "\n"
                  << "Method: " << Utf8FromWindows1252(Method) << "\n";
        for (const std::string& L : Results) std::cout << Utf8FromWindows1252(L) << "\n";
    };
    Form.DoSubmit(std::string());
    return 0;
}
