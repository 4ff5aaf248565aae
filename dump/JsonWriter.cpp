/*
 * Builds JSON text in one growing string, with First as a stack holding one flag per open
 * container, true until that container gets its first item. Item runs before every value and
 * places the comma, line break, indentation and key. Each Begin call pushes a flag and the
 * matching End call pops it, so the calls must nest.
 */
#include "dump/JsonWriter.h"

#include <cstdio>

namespace dump {

void JsonWriter::Item(std::string_view Key) {
    // The root value has no container around it, so it gets no comma or line break.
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

void JsonWriter::EndObject() {
    // The flag is read before the pop, and the indentation uses the depth after it, so the brace
    // lines up with the line that opened the object. An object without items closes at once, as
    // {}.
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

} // namespace dump
