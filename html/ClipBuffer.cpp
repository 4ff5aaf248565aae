/*
 * Appends filtered text up to the cap; skipped markers use no room, and a nearly full buffer can
 * keep the CR without the LF.
 */
#include "html/ClipBuffer.h"

namespace html {

void ClipBuffer::AppendText(std::u16string_view Text) {
    int Room = Size - 1 - Len();
    for (char16_t C : Text) {
        if (Room <= 0) return;
        if (C == 2 || C == 4) continue; // form control and image markers
        Buffer.push_back(C);
        --Room;
    }
}

void ClipBuffer::AppendTextLine(std::u16string_view Text) {
    AppendText(Text);
    AppendText(u"\r\n");
}

} // namespace html
