#pragma once

#include "web/PageLookup.h"
#include "web/PdfOutline.h"

#include "store/WebReader.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace layout {
class TSectionList;
}
namespace viewer {
class TPrintJob;
}

namespace shell {

class TPrintDocument;

// What a long print run shows and whom it asks whether to go on.
class TPrintAllProgress {
public:
    virtual ~TPrintAllProgress() = default;
    // Read between pages: the page being printed is always finished.
    virtual bool Cancelled() = 0;
    virtual void ShowTopic(const std::string& Title) = 0;
};

// A page ready to print: its laid-out document and its title.
struct TLoadedPage {
    const layout::TSectionList* Document = nullptr;
    std::string Title;
};
// Loads a page for printing (the hidden viewer or a print document); none for
// a page that cannot be found or is refused.
using TPageLoader = std::function<std::optional<TLoadedPage>(const std::string& Name)>;

// A loader that loads into Doc with Load, false meaning none.
TPageLoader DocumentLoader(TPrintDocument& Doc, std::function<bool(const std::string&)> Load);

// Loads each named page and prints all of it into the job, one after the
// other; pages that do not load are skipped. Returns the outline of what was
// printed: each page's title (its name when it has none) at its first sheet.
std::vector<web::TOutlineItem> PrintAll(const std::vector<std::string>& Names,
                                        const TPageLoader& Load, viewer::TPrintJob& Job,
                                        TPrintAllProgress* Progress = nullptr);

// Loads a page of a compiled web into Doc with the store's fall-backs and the
// guard's protection, its images from the store. False when there is none.
bool LoadWebPage(store::WebReader& Web, const std::string& Name, const web::PageGuard& Guard,
                 TPrintDocument& Doc);

// Runs Print on a PDF printer and writes OutFile whole or not at all, with
// the outline Print returns; the page set-up is Like's when given. Errors
// raise platform::Exception; a full disk says so.
void WritePdf(const std::string& OutFile,
              const std::function<std::vector<web::TOutlineItem>(viewer::TPrintJob&)>& Print,
              const QPrinter* Like = nullptr);

// Runs Print as one job on the program's printer; a PDF file it prints into
// is written as WritePdf writes it (whole or not at all, the user's mode, a
// full disk named as such).
void PrintOnPrinter(const std::function<std::vector<web::TOutlineItem>(viewer::TPrintJob&)>& Print);

} // namespace shell
