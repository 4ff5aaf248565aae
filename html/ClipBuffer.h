#pragma once

#include <string>
#include <string_view>

namespace html {

// The text collected while a selection is copied. It holds at most 32499
// bytes; what does not fit is silently lost. Marker characters of images and
// form controls are dropped.
class ClipBuffer {
public:
    static constexpr int Size = 32500;

    void AppendText(std::string_view Text);
    void AppendText(const char* Text, int Count) {
        AppendText(std::string_view(Text, Count > 0 ? Count : 0));
    }
    void AppendTextLine(std::string_view Text);
    int Len() const { return static_cast<int>(Buffer.size()); }
    const std::string& Text() const { return Buffer; }

private:
    std::string Buffer;
};

} // namespace html
