/*
 * Walks the laid-out document depth first and writes it through a single JsonWriter that is handed
 * down by reference. DumpSections writes the fields shared by all sections, then picks the
 * specific ones by the section's runtime type. Tables lead back into it through their caption and
 * their cells, so nested tables come out nested to the same depth in the JSON. The order of the
 * calls is the order of the output, so moving a line changes the text that dumps are compared by.
 */
#include "dump/LayoutDump.h"

#include "dump/JsonWriter.h"

#include "layout/FormControls.h"
#include "layout/HtmlTable.h"
#include "layout/ListItems.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"

#include "platform/Unicode.h"

namespace dump {

namespace {

// Writes one grid slot of a table row. A filler still gets its spans and sizes, which keeps the
// slot visible in the row, but no Sections array.
void DumpCellObj(const layout::TCellObj& C, JsonWriter& Json) {
    Json.BeginObject();
    Json.Field("Filler", C.IsFiller());
    // The braces choose the integer overload of Field: a plain int would convert equally well to
    // int64_t and to bool, and the call would be ambiguous. They also refuse a narrowing
    // conversion at compile time.
    Json.Field("ColSpan", std::int64_t{C.ColSpan});
    Json.Field("RowSpan", std::int64_t{C.RowSpan});
    Json.Field("CellWidth", std::int64_t{C.CellWidth});
    Json.Field("CellHeight", std::int64_t{C.CellHeight});
    Json.Field("ValignOffset", std::int64_t{C.ValignOffset});
    // Present only when true, so a missing NoWrap reads as false.
    if (C.NoWrap) Json.Field("NoWrap", true);
    if (!C.IsFiller()) DumpSections(C.Cell, Json);
    Json.EndObject();
}

// The table fields of S when it is a table; answers whether it was one.
bool DumpTable(const layout::TSectionBase& S, JsonWriter& Json) {
    const auto* T = dynamic_cast<const layout::ThtmlTable*>(&S);
    if (!T) return false;
    Json.Field("ColumnCount", std::int64_t{T->ColumnCount});
    Json.BeginArray("Widths");
    // Bounded by both the column count and ColumnSlots, so Widths can have fewer entries than the
    // ColumnCount written above it says.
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
    // Caption is dereferenced without a test, so a table must have one by the time it is dumped. A
    // caption cell without sections gives an empty array.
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

void DumpControls(const layout::TSectionBase& S, JsonWriter& Json) {
    const auto* P = dynamic_cast<const layout::TSection*>(&S);
    if (!P) return;
    Json.BeginArray("Controls");
    for (const layout::TFormControlBase* B : P->FormControls) {
        // Entries of any other control type are passed over, so the array can be shorter than
        // FormControls and its positions need not match the indexes there.
        const auto* C = dynamic_cast<const layout::TFormControlObj*>(B);
        if (!C) continue;
        Json.BeginObject();
        // The explicit string_view selects the text overload. A bare const char* would prefer the
        // built-in conversion to bool and come out as true.
        Json.Field("Class", std::string_view(C->ClassName()));
        Json.Field("Pos", std::int64_t{C->Pos});
        Json.Field("Name", C->Name);
        Json.Field("Value", C->Value);
        Json.Field("WinWidth", std::int64_t{C->WinWidth()});
        Json.Field("WinHeight", std::int64_t{C->WinHeight()});
        Json.EndObject();
    }
    Json.EndArray();
}

// Adds the paragraph's own fields to the section object that DumpSections has already opened, so
// it neither begins nor ends an object for the paragraph itself. Lines, Images and Controls are
// written even when empty, as [].
void DumpParagraph(const layout::TSection& S, JsonWriter& Json) {
    // The model holds UTF-16 while the writer takes UTF-8, so the text is converted first.
    Json.Field("Chars", platform::utf8FromUtf16(S.Chars));
    Json.Field("Level", std::int64_t{S.Level});
    // Enumerations go out as their numbers, so reordering the enumerators changes the dumps though
    // the layout is the same.
    Json.Field("Justify", static_cast<std::int64_t>(S.Justify));
    Json.Field("ListKind", static_cast<std::int64_t>(S.ListKind));
    Json.Field("ItemNumber", std::int64_t{S.ItemNumber});
    // Written only where set, so dumps of pages without them stay as they were.
    if (S.ListStyle != layout::TListStyle::Default)
        Json.Field("ListStyle", static_cast<std::int64_t>(S.ListStyle));
    if (S.RightToLeft) Json.Field("RightToLeft", true);
    Json.BeginArray("Lines");
    for (const layout::LineRec& L : S.Lines) {
        Json.BeginObject();
        Json.Field("Start", std::int64_t{L.Start});
        Json.Field("CharCount", std::int64_t{L.CharCount});
        Json.Field("LineIndent", std::int64_t{L.LineIndent});
        Json.Field("LineHeight", std::int64_t{L.LineHeight});
        Json.Field("SpaceBefore", std::int64_t{L.SpaceBefore});
        Json.Field("SpaceAfter", std::int64_t{L.SpaceAfter});
        Json.Field("Descent", std::int64_t{L.Descent});
        Json.EndObject();
    }
    Json.EndArray();
    Json.BeginArray("Images");
    for (const auto& Img : S.Images.Items) {
        Json.BeginObject();
        Json.Field("Pos", std::int64_t{Img->Pos});
        Json.Field("ImageWidth", std::int64_t{Img->ImageWidth});
        Json.Field("ImageHeight", std::int64_t{Img->ImageHeight});
        Json.Field("Placement", std::int64_t{Img->Placement});
        Json.Field("Indent", std::int64_t{Img->Indent});
        Json.EndObject();
    }
    Json.EndArray();
    DumpControls(S, Json);
}

} // namespace

// Each section becomes one object: the six common fields first, then those of its kind, as the
// first matching cast decides. A new section type with fields of its own needs a branch here.
void DumpSections(const layout::TCell& Cell, JsonWriter& Json, std::string_view Key) {
    Json.BeginArray(Key);
    for (const auto& Ptr : Cell.Sections) {
        const layout::TSectionBase& S = *Ptr;
        Json.BeginObject();
        Json.Field("Class", std::string_view(S.ClassName()));
        Json.Field("LaidTop", std::int64_t{S.LaidTop});
        Json.Field("BlockHeight", std::int64_t{S.BlockHeight});
        Json.Field("PaintHeight", std::int64_t{S.PaintHeight});
        Json.Field("FirstCursor", std::int64_t{S.FirstCursor});
        Json.Field("Len", std::int64_t{S.Len});
        if (const auto* P = dynamic_cast<const layout::TSection*>(&S)) {
            DumpParagraph(*P, Json);
        } else if (const auto* R = dynamic_cast<const layout::THorzLine*>(&S)) {
            Json.Field("ContentHeight", std::int64_t{R->ContentHeight});
            Json.Field("RuleWidth", std::int64_t{R->RuleWidth});
            // Left out for a centred rule, so a missing Align means Centre.
            if (R->Align != layout::TJustify::Centre)
                Json.Field("Align", static_cast<std::int64_t>(R->Align));
        } else if (const auto* H = dynamic_cast<const layout::THeadingSpace*>(&S)) {
            Json.Field("HeadingLevel", std::int64_t{H->HeadingLevel});
        } else {
            // The answer is not needed: for a section that is no table nothing is added, and its
            // object ends after the common fields.
            DumpTable(S, Json);
        }
        Json.EndObject();
    }
    Json.EndArray();
}

// The document is itself passed as a cell, so its top level goes through the same walk as a table
// cell, under the default key Sections. With no sections and both extents 0, the object holds
// Title, then MaxVert 0, MaxHorz 0 and Sections as [].
std::string DumpLayout(const layout::TSectionList& Doc, std::string_view Title,
                       std::int32_t MaxVert, int MaxHorz) {
    JsonWriter Json;
    Json.BeginObject();
    Json.Field("Title", Title);
    Json.Field("MaxVert", std::int64_t{MaxVert});
    Json.Field("MaxHorz", std::int64_t{MaxHorz});
    DumpSections(Doc, Json);
    Json.EndObject();
    return Json.Text() + "\n";
}

} // namespace dump
