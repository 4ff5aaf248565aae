#pragma once

#include <string>
#include <string_view>

namespace web {

// What a form's ACTION asks for with its results.
enum class TActionKind { None, Print, Call, File, Stack, Email };

// A form's ACTION read as a command: prefix, argument and an optional
// "+next page". Prefixes are matched without regard to case.
struct TResultAction {
    TActionKind Kind = TActionKind::None;
    bool Clears = false;  // the "C" prefixes free the stack afterwards
    std::string Text;     // the action before the first "+"
    std::string Argument; // Text after its prefix
    std::string Next;     // the page to show afterwards; empty for none
};

TResultAction ParseResultAction(std::string_view Action);

} // namespace web
