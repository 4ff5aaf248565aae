#pragma once

#include "compiler/WebCompiler.h"

#include <string>
#include <vector>

namespace web {

// Something in a compiled web that will not work for its readers.
struct CheckFinding {
    std::string entry; // the stored file it was found in
    int line = 0;      // 1 for the first line; 0 when it concerns the whole file
    std::string message;

    bool operator==(const CheckFinding&) const = default;
};

// "ENTRY:LINE: message", as compilers report.
std::string describe(const CheckFinding& finding);

// Every link, picture and map target inside the web that no entry serves,
// every map file line the viewer cannot read, every protected page whose
// alternate is missing, and every file hidden by another whose name differs
// only in case. Targets are looked up as the viewer looks them up,
// fall-backs included; addresses of other sites and mail are not checked.
std::vector<CheckFinding> checkWeb(const compiler::CompileReport& web);

} // namespace web
