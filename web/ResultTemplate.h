#pragma once

#include "web/ResultList.h"

#include <string>
#include <string_view>
#include <vector>

namespace web {

// One placeholder's value while a template is filled (UTF-8). Merged values
// are built in a buffer of 64000 characters, so what grows past 63,999 is cut.
class TRepValue {
public:
    static constexpr std::size_t MaxLength = 63999;

    explicit TRepValue(std::string_view Text);
    void Append(std::string_view More);
    const std::string& Text() const { return Text_; }

private:
    std::string Text_;
};

// A results template passes through a text box that holds this many
// characters; what grows past them is cut, never in the middle of one.
constexpr std::size_t TemplateTextLimit = 32759;

// Puts the collected results into the template's placeholders "<!--@Name@-->"
// (any case, every occurrence). A line without "=" has the empty name and is
// all value; lines in a row with the same name (several check boxes, a
// multiple list) give one value with a CR LF between entries.
void FillTemplate(std::vector<std::string>& Lines, const TResults& Collected);

// The lines of a template file or stream: CR LF, LF or CR end a line, and a
// zero byte ends the text.
std::vector<std::string> TemplateLines(std::string_view Text);

} // namespace web
