#pragma once

#include <string>
#include <string_view>

namespace html {

// The text collected while a selection is copied, in UTF-16. It holds at
// most 32499 code units; what does not fit is silently lost. Marker
// characters of images and form controls are dropped.
class ClipBuffer {
public:
    static constexpr int Size = 32500;

    void AppendText(std::u16string_view Text);
    void AppendTextLine(std::u16string_view Text);
    int Len() const { return static_cast<int>(Buffer.size()); }
    const std::u16string& Text() const { return Buffer; }

private:
    std::u16string Buffer;
};

} // namespace html
