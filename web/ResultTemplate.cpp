#include "web/ResultTemplate.h"
#include "platform/TextCase.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <utility>

namespace web {

namespace {

std::size_t findNoCase(const std::string& Text, const std::string& Pattern, std::size_t From) {
    const auto It = std::search(Text.begin() + static_cast<std::ptrdiff_t>(From), Text.end(),
                                Pattern.begin(), Pattern.end(), [](char A, char B) {
                                    return platform::asciiUpper(A) == platform::asciiUpper(B);
                                });
    return It == Text.end() ? std::string::npos : static_cast<std::size_t>(It - Text.begin());
}

void cut(std::string& Text) {
    Text.resize(platform::utf8Prefix(Text, TemplateTextLimit).size());
}

std::vector<std::pair<std::string, TRepValue>> replacements(const TResults& Collected) {
    std::vector<std::pair<std::string, TRepValue>> Pairs;
    for (const std::string& Line : Collected) {
        const std::size_t Eq = Line.find('=');
        std::string Name = Eq == std::string::npos ? std::string() : Line.substr(0, Eq);
        const std::string_view Value = Eq == std::string::npos
                                           ? std::string_view(Line)
                                           : std::string_view(Line).substr(Eq + 1);
        if (!Pairs.empty() && Pairs.back().first == Name) {
            Pairs.back().second.Append("\r\n");
            Pairs.back().second.Append(Value);
        } else {
            Pairs.emplace_back(std::move(Name), TRepValue(Value));
        }
    }
    return Pairs;
}

} // namespace

TRepValue::TRepValue(std::string_view Text) : Text_(platform::utf8Prefix(Text, MaxLength)) {}

void TRepValue::Append(std::string_view More) {
    Text_.append(More);
    Text_.resize(platform::utf8Prefix(Text_, MaxLength).size());
}

void FillTemplate(std::vector<std::string>& Lines, const TResults& Collected) {
    std::string Text;
    for (const std::string& Line : Lines) Text += Line + "\r\n";
    cut(Text);
    for (const auto& [Name, Value] : replacements(Collected)) {
        const std::string Placeholder = "<!--@" + Name + "@-->";
        // The search goes on after the value put in, so a value that holds its
        // own placeholder cannot make the replacement endless.
        std::size_t At = findNoCase(Text, Placeholder, 0);
        while (At != std::string::npos) {
            Text.replace(At, Placeholder.size(), Value.Text());
            cut(Text);
            At = findNoCase(Text, Placeholder, std::min(At + Value.Text().size(), Text.size()));
        }
    }
    Lines = TemplateLines(Text);
}

std::vector<std::string> TemplateLines(std::string_view Text) {
    Text = Text.substr(0, Text.find('\0'));
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        const std::size_t End = Text.find_first_of("\r\n", Start);
        if (End == std::string_view::npos) {
            Lines.emplace_back(Text.substr(Start));
            break;
        }
        Lines.emplace_back(Text.substr(Start, End - Start));
        Start = End + (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? 2 : 1);
    }
    return Lines;
}

} // namespace web
