/*
 * Turns laid-out sections into indented JSON text. DumpSections walks a cell's sections, writes
 * the fields they share, then picks the fields of the concrete class by dynamic_cast. Paragraphs
 * go on to DumpControls, and whatever is no paragraph, rule or heading space goes to DumpTable,
 * which calls DumpSections again for the caption and the cells, so nested tables come out nested.
 * All of them append to one JsonWriter, whose stack First stays balanced only if each Begin call
 * has its End call.
 */
#include "RenderDump.h"

#include "layout/ListItems.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/Spaces.h"

#include "platform/QtCanvas.h"

#include <cstdio>

// First has one entry per open container, true until that container gets its first item. Its size
// is the nesting depth, so an item inside two containers is indented by 4 spaces. With no
// container open the value starts the text directly. Key is written unescaped, so callers pass
// plain names; array elements pass an empty one.
void JsonWriter::Item(std::string_view Key) {
    if (!First.empty()) {
        if (!First.back()) Out += ",";
        First.back() = false;
        Out += "\n";
        Out.append(2 * First.size(), ' ');
    }
    if (!Key.empty()) {
        Out += "\"";
        Out += Key;
        Out += "\": ";
    }
}

void JsonWriter::BeginObject(std::string_view Key) {
    Item(Key);
    Out += "{";
    First.push_back(true);
}

// Needs an open container, since back() on an empty First is undefined. The entry is popped before
// indenting, which lines the brace up with the line that opened the object; an object without
// items stays {}.
void JsonWriter::EndObject() {
    const bool Empty = First.back();
    First.pop_back();
    if (!Empty) {
        Out += "\n";
        Out.append(2 * First.size(), ' ');
    }
    Out += "}";
}

void JsonWriter::BeginArray(std::string_view Key) {
    Item(Key);
    Out += "[";
    First.push_back(true);
}

void JsonWriter::EndArray() {
    const bool Empty = First.back();
    First.pop_back();
    if (!Empty) {
        Out += "\n";
        Out.append(2 * First.size(), ' ');
    }
    Out += "]";
}

void JsonWriter::Field(std::string_view Key, std::int64_t Value) {
    Item(Key);
    Out += std::to_string(Value);
}

void JsonWriter::Field(std::string_view Key, bool Value) {
    Item(Key);
    Out += Value ? "true" : "false";
}

void JsonWriter::Field(std::string_view Key, std::string_view Value) {
    Item(Key);
    Out += "\"";
    // C must be unsigned: bytes from 0x80 belong to UTF-8 sequences and pass unchanged, while as
    // negative chars they would land in the control character branch.
    for (unsigned char C : Value) {
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += static_cast<char>(C);
        } else if (C < 0x20) {
            char Buf[8];
            std::snprintf(Buf, sizeof Buf, "\\u%04x", C);
            Out += Buf;
        } else {
            Out += static_cast<char>(C);
        }
    }
    Out += "\"";
}

// A char16_t ends at 0xFFFF, so three bytes are enough. Byte 0xE9 is U+00E9 and becomes C3 A9;
// byte 0x80, the euro sign U+20AC, takes the last branch and becomes E2 82 AC.
std::string Utf8FromWindows1252(std::string_view Text) {
    std::string R;
    R.reserve(Text.size());
    for (unsigned char B : Text) {
        const char16_t U = platform::windows1252ToUnicode(B);
        if (U < 0x80) {
            R += static_cast<char>(U);
        } else if (U < 0x800) {
            R += static_cast<char>(0xC0 | (U >> 6));
            R += static_cast<char>(0x80 | (U & 0x3F));
        } else {
            R += static_cast<char>(0xE0 | (U >> 12));
            R += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
            R += static_cast<char>(0x80 | (U & 0x3F));
        }
    }
    return R;
}

namespace {

// Adds to the object DumpSections has open, so it opens none for itself.
void DumpParagraph(const layout::TSection& S, JsonWriter& Json) {
    Json.Field("Chars", Utf8FromWindows1252(S.Chars));
    Json.Field("Level", std::int64_t{S.Level});
    Json.Field("Justify", std::int64_t{S.Justify});
    Json.Field("ListKind", std::int64_t{S.ListKind});
    Json.Field("ItemNumber", std::int64_t{S.ItemNumber});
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
        } else if (const auto* H = dynamic_cast<const layout::THeadingSpace*>(&S)) {
            Json.Field("HeadingLevel", std::int64_t{H->HeadingLevel});
        } else {
            // The answer is ignored: a section of some other class ends after the shared fields.
            DumpTable(S, Json);
        }
        Json.EndObject();
    }
    Json.EndArray();
}
