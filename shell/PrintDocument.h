#pragma once

#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/Stream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewer {
class TPrintJob;
}

namespace shell {

// Hands over the picture a page's SRC names and its transparent colour
// (-1 none); no bitmap: the picture cannot be had.
using TImageRequest = std::function<void(const std::string& Source, platform::BitmapPtr& Bitmap,
                                         platform::Colour& Color)>;

// A page held only to be printed: the never-shown viewer of print-all and of
// printed form results. Loading replaces the page; what a damaged page
// built before its error is kept and printed.
class TPrintDocument {
public:
    TPrintDocument();
    ~TPrintDocument();

    // The base font size, as the visible viewer has it.
    int DefFontSize = 12;
    std::string FontName = "Times New Roman";
    std::string FixedFaceName = "Courier New";
    // Where the page's images come from; unset: files in BaseFolder (for
    // lines and streams) or beside the file loaded.
    TImageRequest ImageRequest;
    std::string BaseFolder = ".";
    // Told of a part of the page that cannot be laid out and is left out
    // (the viewer's message box); unset: left out silently.
    std::function<void(const std::string& Message)> ErrorMessage;

    void LoadLines(const std::vector<std::string>& Lines);
    void LoadStream(platform::Stream& Stream);
    // A file that cannot be read raises platform::EStreamError.
    void LoadFile(const std::string& FileName);

    const std::string& PageTitle() const { return Title; }
    const layout::TSectionList& Document() const { return *Doc; }

    // Pages FromPage to ToPage (9999 for all) into the job; the pages printed.
    int PrintRange(viewer::TPrintJob& Job, int FromPage, int ToPage) const;

private:
    class THost;
    template <class Parse> void Load(const std::string& Folder, Parse&& P);

    std::unique_ptr<THost> Host;
    std::unique_ptr<layout::TSectionList> Doc;
    parser::TAnchorNames Anchors;
    std::string Title;
};

} // namespace shell
