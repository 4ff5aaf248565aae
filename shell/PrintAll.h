#pragma once

#include "shell/PageLookup.h"
#include "shell/PdfOutline.h"

#include "store/WebReader.h"

#include <functional>
#include <string>
#include <vector>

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

// Loads each named page into Doc (Load answers false for a page that cannot
// be found or is refused; it is skipped) and prints all of it into the job,
// one after the other. Returns the outline of what was printed: each page's
// title (its name when it has none) at its first sheet.
std::vector<TOutlineItem> PrintAll(const std::vector<std::string>& Names,
                                   const std::function<bool(const std::string&)>& Load,
                                   TPrintDocument& Doc, viewer::TPrintJob& Job,
                                   TPrintAllProgress* Progress = nullptr);

// Loads a page of a compiled web into Doc with the store's fall-backs and the
// guard's protection, its images from the store. False when there is none.
bool LoadWebPage(store::WebReader& Web, const std::string& Name, const PageGuard& Guard,
                 TPrintDocument& Doc);

// Runs Print on a PDF printer and writes OutFile whole or not at all, with
// the outline Print returns. Errors raise platform::Exception.
void WritePdf(const std::string& OutFile,
              const std::function<std::vector<TOutlineItem>(viewer::TPrintJob&)>& Print);

} // namespace shell
