#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

// The command-line printing of the program, done without a window:
//   --print-all OUT.pdf   a compiled web's print-all sequence as one PDF with
//                         an outline of the page titles
//   --print PAGE OUT.pdf  one page (a page of the web, or a file in
//                         authoring mode)
// ExeFile is the program's own file, which may carry a web. None when the
// arguments ask for no printing; otherwise the exit status: 0 done, 1 with
// the reason on standard error (the web's rights refuse it, no such page,
// a file that cannot be written). Protected pages are judged by their
// security libraries as on screen.
std::optional<int> RunPrintCommand(const std::vector<std::string>& Args,
                                   const std::string& ExeFile);

// True when the arguments ask for printing, which needs no screen.
bool IsPrintCommand(const std::vector<std::string>& Args);

// The viewer's base font size that a web's font flags choose: the largest
// size flag set wins, Medium when none is.
int WebFontSize(unsigned WebFlags);

} // namespace shell
