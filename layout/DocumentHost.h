#pragma once

#include "platform/Bitmap.h"
#include "platform/Colour.h"

#include <optional>
#include <string>
#include <vector>

namespace layout {

// What a document asks of the program that shows it: pictures, a place for
// its errors, its form submissions and the news that its background colour
// changed. Each call has a default, so a host overrides only what it serves;
// a document without a host reads its pictures from its BaseFolder and keeps
// the rest to itself.
class TDocumentHost {
public:
    struct TImage {
        platform::BitmapPtr Bitmap;        // none: read File instead
        platform::Colour Transparent = -1; // the colour drawn transparent; -1 none
        std::string File;                  // the picture file; empty with no bitmap: none
    };

    virtual ~TDocumentHost() = default;

    // The picture Source (the SRC as written) names; nothing: a file of that
    // name in the document's BaseFolder.
    virtual std::optional<TImage> ImageFor(const std::string& Source) {
        (void)Source;
        return std::nullopt;
    }
    // A layout error the reader should see (one OK button).
    virtual void ShowError(const std::string& Message) { (void)Message; }
    // A form's ACTION and METHOD and its "name=value" lines.
    virtual void Submit(const std::string& Action, const std::string& Method,
                        std::vector<std::string> Results) {
        (void)Action;
        (void)Method;
        (void)Results;
    }
    virtual void BackgroundChanged(platform::Colour Colour) { (void)Colour; }
};

} // namespace layout
