#include "web/ResultAction.h"

#include "platform/TextCase.h"
#include "store/WebDirectory.h"

#include <array>

namespace web {

namespace {

struct Prefix {
    std::string_view Text;
    TActionKind Kind;
    bool Clears;
};

// In the order they are tested; no text starts with two of them.
constexpr std::array<Prefix, 9> Prefixes{{
    {"PRINT?", TActionKind::Print, false},
    {"PRINTC?", TActionKind::Print, true},
    {"CALL?", TActionKind::Call, false},
    {"CALLC?", TActionKind::Call, true},
    {"FILE?", TActionKind::File, false},
    {"FILEC?", TActionKind::File, true},
    {"STACK?", TActionKind::Stack, false},
    {"EMAIL?", TActionKind::Email, false},
    {"EMAILC?", TActionKind::Email, true},
}};

} // namespace

TResultAction ParseResultAction(std::string_view Action) {
    TResultAction R;
    const std::size_t Plus = Action.find('+');
    R.Text = Action.substr(0, Plus);
    if (Plus != std::string_view::npos) R.Next = Action.substr(Plus + 1);
    const std::string Upper = platform::asciiUpper(R.Text);
    for (const Prefix& P : Prefixes) {
        if (!Upper.starts_with(P.Text)) continue;
        R.Kind = P.Kind;
        R.Clears = P.Clears;
        R.Argument = R.Text.substr(P.Text.size());
        break;
    }
    return R;
}

} // namespace web
