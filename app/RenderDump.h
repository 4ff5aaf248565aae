#pragma once

#include "layout/Cell.h"
#include "layout/SectionBase.h"

namespace layout {
class TSectionList;
}

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A small JSON writer for the layout dump: objects and arrays with fields
// written in order, two-space indented.
class JsonWriter {
public:
    void BeginObject(std::string_view Key = {});
    void EndObject();
    void BeginArray(std::string_view Key = {});
    void EndArray();
    void Field(std::string_view Key, std::int64_t Value);
    void Field(std::string_view Key, bool Value);
    // Value is UTF-8; control characters are escaped.
    void Field(std::string_view Key, std::string_view Value);
    const std::string& Text() const { return Out; }

private:
    void Item(std::string_view Key);
    std::string Out;
    std::vector<bool> First;
};

// Windows-1252 text as UTF-8.
std::string Utf8FromWindows1252(std::string_view Text);

// Writes every section of Cell in order, as one array named Key.
void DumpSections(const layout::TCell& Cell, JsonWriter& Json, std::string_view Key = "Sections");

// The table fields of S when it is a table; answers whether it was one.
bool DumpTable(const layout::TSectionBase& S, JsonWriter& Json);

// The form controls of a paragraph.
void DumpControls(const layout::TSectionBase& S, JsonWriter& Json);

// --submit N: submits form N (0 is the first) with its initial values and
// prints Action, Method and the result lines; defined with the table dump.
int SubmitForm(layout::TSectionList& Doc, int N);
