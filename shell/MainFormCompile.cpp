// Compiling a web and making security libraries: the window's entries to
// the compiler.
#include "shell/MainForm.h"

namespace shell {

void TMainForm::mCompileClick() {}

void TMainForm::CSecClick() {}

} // namespace shell
