// Form submissions: the window's entry to the form results dispatch.
#include "shell/MainForm.h"

namespace shell {

void TMainForm::ViewerFormSubmit(viewer::THTMLViewer*, const std::string&, const std::string&,
                                 std::vector<std::string>) {}

} // namespace shell
