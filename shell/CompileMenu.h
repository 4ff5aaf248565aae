#pragma once

#include "shell/ViewSettings.h"

namespace shell {

class TFormSubmissions;
class TPages;
struct TWindowContext;

// File/Compile and Utilities/Create Security DLL of authoring mode. A
// compile starts from the page shown and the view set now; the dialogs are
// kept, so a second compile of a run starts from the choices of the first.
class TCompileMenu {
public:
    TCompileMenu(TWindowContext& context, TPages& pages, TFormSubmissions& submissions,
                 const TViewWidgets& view)
        : context_(context), pages_(pages), submissions_(submissions), view_(view) {}

    void Compile();
    void CreateSecurityLibrary();

private:
    TWindowContext& context_;
    TPages& pages_;
    TFormSubmissions& submissions_;
    TViewWidgets view_;
};

} // namespace shell
