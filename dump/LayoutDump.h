#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace layout {
class TCell;
class TSectionList;
} // namespace layout

// The laid-out model as JSON, the form tests and tools compare: every section
// with its place and size, paragraphs with their text, lines, images and
// controls, tables with their grid and cells.
namespace dump {

class JsonWriter;

// The whole document: Title, MaxVert, MaxHorz and its Sections, with a
// closing newline.
std::string DumpLayout(const layout::TSectionList& Doc, std::string_view Title,
                       std::int32_t MaxVert, int MaxHorz);

// Writes every section of Cell in order, as one array named Key.
void DumpSections(const layout::TCell& Cell, JsonWriter& Json, std::string_view Key = "Sections");

} // namespace dump
