#pragma once

#include "web/ResultList.h"

#include <string>

namespace web {

// The outcome of handing results to a program. Code is 0 when the program
// started, otherwise the number users of the old shell call know: 2 no such
// file, 3 no such folder, 5 not allowed to run, 11 not a program.
struct TCallOutcome {
    int Code = 0;
    std::string ResultFile; // left for the program; never deleted
};

// Writes the results into a new private temporary file ("qp" prefix, CR LF
// lines) and starts Program with that file's full name as its one argument,
// ProgramDir as working directory. A name with a folder part is taken
// relative to ProgramDir; a bare name is looked for in ProgramDir, then on
// the PATH. Nothing goes through a shell. A temporary file that cannot be
// written raises platform::EStreamError.
TCallOutcome CallProgram(const std::string& Program, const TResults& All,
                         const std::string& ProgramDir);

// "Call to X failed code N".
std::string CallFailedMessage(const std::string& Program, int Code);

} // namespace web
