#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace web {

// One entry of a PDF's outline (its bookmarks): a title shown to the reader
// and the page it opens, 0 for the first.
struct TOutlineItem {
    std::string Title; // UTF-8
    int Page = 0;

    bool operator==(const TOutlineItem&) const = default;
    friend std::ostream& operator<<(std::ostream& Out, const TOutlineItem& Item) {
        return Out << '"' << Item.Title << "\" page " << Item.Page;
    }
};

// Gives the PDF file an outline of the items in their order, replacing any
// it had. The file is rewritten whole or left as it was; a file that is no
// PDF, or an item past the last page, raises platform::EStreamError.
void AddPdfOutline(const std::string& PdfFile, const std::vector<TOutlineItem>& Items);

// The top level of a PDF's outline, as AddPdfOutline wrote it.
std::vector<TOutlineItem> ReadPdfOutline(const std::string& PdfFile);

} // namespace web
