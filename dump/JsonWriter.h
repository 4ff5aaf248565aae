#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dump {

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

} // namespace dump
