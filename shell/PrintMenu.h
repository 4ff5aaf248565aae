#pragma once

namespace shell {

class TPages;
struct TWindowContext;

// File/Print, Print Setup and Print All as the window offers them: within
// the rights of the web, the pages of Print All loaded into the hidden
// viewer one by one. The printing itself lives with the printing code.
class TPrintMenu {
public:
    TPrintMenu(TWindowContext& context, TPages& pages) : context_(context), pages_(pages) {}

    void Print();
    void PrintSetup();
    void PrintAll();

private:
    TWindowContext& context_;
    TPages& pages_;
};

} // namespace shell
