// libFuzzer entry: any bytes as a page, parsed, laid out and painted.
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/TestCanvas.h"
#include "tests/support/Window.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    layout::TSectionList doc;
    parser::TAnchorNames anchors;
    platform::MemoryStream stream(std::vector<std::uint8_t>(Data, Data + Size));
    // A parse error is an accepted outcome: what the document holds by then is still laid out and
    // drawn. An exception of another type escapes and counts as a finding.
    try {
        parser::ParseHtmlStream(doc, anchors, stream);
    } catch (const html::EParseError&) {
    }
    platform::TestCanvas canvas;
    canvas.recording = false;
    int scrollWidth = 0;
    std::int32_t next = 0;
    // Layout must precede Draw, which paints its result.
    doc.Reflow(canvas, 0, 600, scrollWidth, next);
    doc.Draw(canvas, testsupport::Window(600, 800));
    return 0;
}
