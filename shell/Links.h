#pragma once

#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/QtImage.h"

#include <string>

namespace viewer {
class THTMLViewer;
}

namespace shell {

class TPages;
struct TWindowContext;

// What a page leads to: links followed (pages, documents and programs, the
// browser, server-side maps), the pictures the viewers ask for, and the
// browser and HTML editor the user chose.
class TLinks {
public:
    TLinks(TWindowContext& context, TPages& pages) : context_(context), pages_(pages) {}

    // The viewer's events: a link clicked (`handled` when the viewer is not
    // to follow it itself), a link under the mouse, a picture wanted.
    void HotSpotClick(viewer::THTMLViewer* sender, const std::string& src, bool& handled);
    void HotSpotCovered(const std::string& src);
    void BitmapRequest(viewer::THTMLViewer* sender, const std::string& src,
                       platform::BitmapPtr& bitmap, platform::Colour& color);
    // The target a server-side map gives for "map?x,y"; "" when none.
    std::string MapTarget(const std::string& name);
    void LaunchBrowser(const std::string& url);

    // Help/Visit, File/Define Web Browser, Utilities/Define HTML Editor and
    // Utilities/Edit HTML.
    void VisitProductSite();
    void DefineBrowser();
    void DefineEditor();
    void EditPage();

private:
    void OpenDocument(const std::string& name, const std::string& params);

    TWindowContext& context_;
    TPages& pages_;
    platform::QtImageDecoder decoder_; // reads the pictures supplied
};

} // namespace shell
