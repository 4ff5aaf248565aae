// Loads one page into litehtml and lays it out, with fixed font metrics like
// our test canvas, so the figures measure the engine and not a font library.
//
//   litehtml_layout PAGE.htm [--width W]
//
// Prints one line of key=value pairs: parse_ms, render_ms, total_ms,
// height, peak_rss_kb (getrusage of this process) and rss_before_kb.

#include <litehtml/litehtml.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The default style sheet of an HTML 3.2 browser: litehtml ships none, and
// without one every element would be inline text.
const char* const kMasterCss = R"css(
html, body, p, div, dl, dd, dt, pre, blockquote, address, center, form,
h1, h2, h3, h4, h5, h6, ul, ol, menu, dir, hr { display: block; }
head, title, script, style, meta, link, map, area { display: none; }
body { margin: 8px; }
p, dl, pre, blockquote, ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; margin: .67em 0; }
h2 { font-size: 1.5em; margin: .75em 0; }
h3 { font-size: 1.17em; margin: .83em 0; }
h4 { margin: 1.12em 0; }
h5 { font-size: .83em; margin: 1.5em 0; }
h6 { font-size: .75em; margin: 1.67em 0; }
h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
tt, code, kbd, samp, pre { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
u { text-decoration: underline; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset; margin: .5em 0; }
a[href] { color: #0000C0; text-decoration: underline; }
img[align=left] { float: left; }
img[align=right] { float: right; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
big { font-size: larger; }
small { font-size: smaller; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
table[border] { border: 1px outset gray; }
table[border] td, table[border] th { border: 1px inset gray; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: middle; }
)css";

// What a font handle points to. create_font allocates one and litehtml passes the handle back to
// text_width and finally to delete_font, which frees it.
struct FixedFont {
    int size;
    bool bold;
};

// Every character advances the font size in pixels (one more when bold) and
// a line is twice the size high: deterministic and cheap, like TestCanvas.
class FixedContainer final : public litehtml::document_container {
public:
    // width becomes both the client and the media width. main passes the same number to render,
    // and the three should stay equal, or the page would be laid out for a width other than the
    // one it is told.
    explicit FixedContainer(int width) : width_(width) {}

    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style,
                                   unsigned int, litehtml::font_metrics* fm) override {
        // Sizes of zero or less would give empty lines and text without width, so they become the
        // default of 16.
        if (size <= 0) size = get_default_font_size();
        if (fm) {
            // Size 16 gives height 32, descent 8 and ascent 24. Taking the ascent as the remainder
            // keeps the two adding up to the height for odd sizes as well: size 13 gives 26, 6 and
            // 20.
            fm->height = 2 * size;
            fm->descent = size / 2;
            fm->ascent = fm->height - fm->descent;
            fm->x_height = size;
            fm->draw_spaces = false;
        }
        // Weights from 600 up count as bold, which later costs one pixel for each character. The
        // caller owns the new object through its handle until delete_font.
        return reinterpret_cast<litehtml::uint_ptr>(new FixedFont{size, weight >= 600});
    }
    void delete_font(litehtml::uint_ptr font) override {
        delete reinterpret_cast<FixedFont*>(font);
    }
    int text_width(const char* text, litehtml::uint_ptr font) override {
        const auto* f = reinterpret_cast<const FixedFont*>(font);
        int chars = 0;
        for (const char* p = text; *p; ++p)
            if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars; // code points
        return chars * (f->size + (f->bold ? 1 : 0));
    }
    // The drawing methods are empty because main only parses and lays out; they exist since the
    // interface requires them.
    void draw_text(litehtml::uint_ptr, const char*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override {}
    // Multiplies before dividing, as 96 / 72 alone would be cut to 1. 12 pt gives 16 px, and 10 pt
    // gives 13 with the fraction dropped.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    // Opens no file, so the time for reading and decoding pictures stays out of the figures.
    // Layout gets its size from get_image_size instead.
    void load_image(const char*, const char*, bool) override {}
    void get_image_size(const char*, const char*, litehtml::size& sz) override {
        sz.width = 1; // every generated page uses the same 1x1 picture
        sz.height = 1;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                      bool) override {}
    void set_caption(const char*) override {}
    void set_base_url(const char*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    // Reads nothing, so a style sheet named by the page adds neither rules nor file access to the
    // measured time.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool,
                  bool) override {}
    void del_clip() override {}
    // The height is a fixed 600 and only the width can be chosen. get_media_features reports the
    // same two numbers, so media rules and layout see one screen.
    void get_client_rect(litehtml::position& client) const override {
        client.x = 0;
        client.y = 0;
        client.width = width_;
        client.height = 600;
    }
    std::shared_ptr<litehtml::element>
    create_element(const char*, const litehtml::string_map&,
                   const std::shared_ptr<litehtml::document>&) override {
        return nullptr; // litehtml's own elements
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width_;
        media.height = media.device_height = 600;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }

private:
    int width_;
};

// The dialect is 8-bit Windows-1252; the generated pages are ASCII, so
// reading the bytes as Latin-1 is exact for them.
std::string latin1ToUtf8(const std::string& in) {
    std::string out;
    // Room for one byte in sixteen to double: 1600 bytes reserve 1700. More high characters than
    // that only cost another allocation, and the result stays the same.
    out.reserve(in.size() + in.size() / 16);
    // The loop variable has to be unsigned. With a signed char the high bytes would be negative,
    // pass the test below as ASCII and be copied unchanged.
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Splits the eight bits into the top two and the low six. Byte 0xE9 gives 0xC0 | 3 =
            // 0xC3 and 0x80 | 0x29 = 0xA9, which is the UTF-8 form of that letter.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A high-water mark for the whole process: it never falls when memory is freed. Linux counts it in
// kilobytes, the unit the output names. If the call failed, the zeroed structure would give 0.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Milliseconds with their fraction since start. The steady clock cannot jump when the system time
// is set, so a difference is never negative.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Returns the exit status along with printing the text, so that main can leave with "return
// usage()". Status 2 sets a wrong command line apart from an unreadable page, which gives 1.
int usage() {
    std::cerr << "usage: litehtml_layout PAGE.htm [--width W]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* path = nullptr;
    int width = 800;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
            width = std::atoi(argv[++i]);
            // atoi returns 0 for text without a number, so the lower bound refuses that too.
            if (width < 1 || width > 100000) return usage();
        } else if (!path) {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (!path) return usage();

    // Binary mode keeps the bytes as they are on disk, so line ends are not translated before the
    // conversion.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "litehtml_layout: cannot read " << path << "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Reading and converting are finished before the clock starts, and so are not part of
    // parse_ms.
    const std::string html = latin1ToUtf8(bytes.str());

    // The document keeps using the container and gives its fonts back through delete_font when it
    // is destroyed. Both container and context therefore have to be declared before doc, so that
    // they outlive it.
    FixedContainer container(width);
    litehtml::context context;
    // The default sheet is parsed ahead of the timing, as it is the same for each page and would
    // blur the figures of small ones.
    context.load_master_stylesheet(kMasterCss);
    // Taken after the page text and the default sheet are in memory, so the rise to the final peak
    // belongs to the document. As both figures are peaks, the difference shows growth beyond this
    // mark and not the exact size of the document.
    const long rssBefore = peakRssKb();

    const auto start = std::chrono::steady_clock::now();
    litehtml::document::ptr doc =
        litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    // Read right after the document is made, before the render clock starts, so that no time is
    // counted in both figures.
    const double parseMs = msSince(start);
    const auto renderStart = std::chrono::steady_clock::now();
    doc->render(width);
    const double renderMs = msSince(renderStart);
    // Measured from the first start rather than added up, so it also holds the tiny gap between
    // the two phases and can be slightly more than their sum.
    const double totalMs = msSince(start);

    // The height is known only after render, and the peak is read here so that it covers the
    // layout too. Printing after the last clock reading keeps output out of the times.
    std::printf(
        "parse_ms=%.2f render_ms=%.2f total_ms=%.2f height=%d peak_rss_kb=%ld rss_before_kb=%ld\n",
        parseMs, renderMs, totalMs, doc->height(), peakRssKb(), rssBefore);
    return 0;
}
