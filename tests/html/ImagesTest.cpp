/*
 * Builds small pictures and GIFs as bytes, stores them in a temporary directory with Write and
 * runs the image loaders on the returned paths, checking the bitmaps, masks and colours that come
 * back. The later tests use no files and drive the built-in pictures, the ageing cache, the path
 * conversion and the image map directly. In the cache and picture tests the order of calls
 * matters, because each step depends on counts or pictures left by the one before.
 */
#include "html/BuiltinPictures.h"
#include "html/ClientMaps.h"
#include "html/ImageCache.h"
#include "platform/QtImage.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace html;
namespace fs = std::filesystem;

namespace {

// Writes the bytes to a file and gives its name.
std::string Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller opens the path for reading.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// The format has to be named, because a buffer has no file suffix from which Qt could tell it.
std::vector<std::uint8_t> Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {bytes.begin(), bytes.end()};
}

// A 1x1 GIF of colour 0 with a two-colour table (red, blue); Extension is
// placed right after the colour table.
std::vector<std::uint8_t> Gif(const char* version, std::vector<std::uint8_t> extension) {
    // clang-format off
    std::vector<std::uint8_t> g = {
        'G', 'I', 'F', '8', static_cast<std::uint8_t>(version[0]), 'a',
        1, 0, 1, 0, 0x80, 0, 0, // 1x1, global table of 2 entries
        255, 0, 0, 0, 0, 255};  // red, blue
    // clang-format on
    for (auto b : extension) g.push_back(b);
    // One image: clear, index 0, end.
    for (auto b : {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B})
        g.push_back(static_cast<std::uint8_t>(b));
    return g;
}

// The fourth byte is the flag whose low bit marks a transparent colour, and the seventh is that
// colour's index: 0, the red entry of Gif's table.
const std::vector<std::uint8_t> TransparentRed = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};

platform::QtImageDecoder QtDecoder;

} // namespace

// Each false case breaks one condition: the version is 87a, the flag bit is clear although an
// index is given, a comment block stands where the control block would be, or the data ends before
// the colour table.
TEST(GIFTransparency, OnlyAGraphicControlBlockRightAfterTheTable) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool found;
    } cases[] = {
        {"89a.gif", Gif("9", TransparentRed), true},
        {"87a.gif", Gif("7", TransparentRed), false},
        {"flag-off.gif", Gif("9", {0x21, 0xF9, 4, 0, 0, 0, 1, 0}), false},
        {"comment-first.gif", Gif("9", {0x21, 0xFE, 1, 'x', 0}), false},
        {"short.gif", {'G', 'I', 'F', '8', '9', 'a', 2, 0}, false},
        {"empty.gif", {}, false},
    };
    for (const auto& c : cases) {
        platform::Colour colour = 0x123456;
        EXPECT_EQ(GetGIFTransparentColor(Write(dir / c.name, c.bytes), colour), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(colour, platform::rgb(255, 0, 0)) << c.name;
        }
    }
    // A file that does not exist gives false, not an exception.
    platform::Colour colour;
    EXPECT_FALSE(GetGIFTransparentColor((dir / "missing.gif").string(), colour));
}

// The extension alone picks the format: photo.JPG loads, while the same bytes as photo.jpeg do
// not. In dir.d/noext the only dot belongs to the directory, so the file has no extension.
TEST(LoadImage, ByLowerCasedExtension) {
    testsupport::TempDir dir;
    QImage pic(4, 3, QImage::Format_RGB32);
    pic.fill(qRgb(200, 100, 50));
    const auto jpg = Encode(pic, "JPEG");
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"photo.JPG", jpg, true},
        {"photo.jpeg", jpg, false},
        {"a.png", Encode(pic, "PNG"), true},
        {"a.bmp", Encode(pic, "BMP"), true},
        {"png-named.gif", Encode(pic, "PNG"), false}, // read by its extension only
        {"a.txt", Encode(pic, "PNG"), false},
        {"broken.png", {1, 2, 3}, false},
        {"dir.d/noext", Encode(pic, "PNG"), false},
    };
    // std::ofstream creates no directories. Without this one the noext case would give null merely
    // because its file was missing.
    fs::create_directories(dir / "dir.d");
    for (const auto& c : cases) {
        auto bitmap = LoadImage(Write(dir / c.name, c.bytes), &QtDecoder);
        EXPECT_EQ(bitmap != nullptr, c.loads) << c.name;
        if (bitmap) {
            EXPECT_EQ(bitmap->width(), 4) << c.name;
        }
    }
    EXPECT_EQ(LoadImage((dir / "none.png").string(), &QtDecoder), nullptr);
    EXPECT_EQ(LoadImage(Write(dir / "b.png", Encode(pic, "PNG")), nullptr), nullptr)
        << "no decoder";
}

// The mode goes in as what the caller asks for and comes back as what was found; the mask is white
// where the picture is transparent and black elsewhere.
TEST(LoadImageFile, MasksForTransparency) {
    testsupport::TempDir dir;
    // TRANSP on a BMP: the bottom-left pixel's colour becomes transparent.
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(qRgb(0, 255, 0));
    // Only the top-right pixel is red. The bottom-left one, (0,1), is green, so green is
    // transparent and the mask is black at (1,0).
    pic.setPixel(1, 0, qRgb(255, 0, 0));
    const std::string bmp = Write(dir / "t.bmp", Encode(pic, "BMP"));

    std::uint8_t mode = tmNone;
    platform::BitmapPtr mask;
    ASSERT_TRUE(LoadImageFile(bmp, &QtDecoder, mode, mask));
    EXPECT_EQ(mask, nullptr);

    mode = tmRequested;
    ASSERT_TRUE(LoadImageFile(bmp, &QtDecoder, mode, mask));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mode, tmRequested);
    EXPECT_EQ(mask->pixel(0, 1), 0xFFFFFF);
    EXPECT_EQ(mask->pixel(1, 0), 0);

    // A transparent GIF needs no TRANSP.
    mode = tmNone;
    auto gif =
        LoadImageFile(Write(dir / "t.GIF", Gif("9", TransparentRed)), &QtDecoder, mode, mask);
    EXPECT_EQ(mode, tmKnown);
    ASSERT_TRUE(gif);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixel(0, 0), 0xFFFFFF);
    // The mask still holds the GIF's bitmap here, so the null checked below shows that a failed
    // load clears it.
    mode = tmRequested;
    EXPECT_EQ(LoadImageFile((dir / "gone.bmp").string(), &QtDecoder, mode, mask), nullptr);
    EXPECT_EQ(mask, nullptr);
}

TEST(BuiltinImages, HaveTheirSizes) {
    html::TBuiltinPictures pictures;
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (platform::ImageDecoder* decoder : {static_cast<platform::ImageDecoder*>(&QtDecoder),
                                            static_cast<platform::ImageDecoder*>(nullptr)}) {
        EXPECT_EQ(pictures.Placeholder(decoder)->width(), 32);
        EXPECT_EQ(pictures.Placeholder(decoder)->height(), 32);
        EXPECT_EQ(pictures.Broken(decoder)->width(), 27);
        EXPECT_EQ(pictures.Broken(decoder)->height(), 30);
    }
    // Decoded from the embedded file, not the stand-in: the frame is grey, and
    // the picture is the same until another decoder is asked for.
    const platform::BitmapPtr broken = pictures.Broken(&QtDecoder);
    EXPECT_EQ(broken->pixel(0, 0), platform::rgb(128, 128, 128));
    EXPECT_EQ(pictures.Broken(&QtDecoder), broken);
    // Asking with null replaces the kept picture by one with a lighter grey corner. The next
    // request with the Qt decoder therefore makes a new bitmap, so these calls must stay in this
    // order.
    EXPECT_EQ(pictures.Broken(nullptr)->pixel(0, 0), platform::rgb(192, 192, 192));
    EXPECT_NE(pictures.Broken(&QtDecoder), broken);
}

// KeyFor upper-cases the name and strips blanks and control characters from both ends; a name made
// of nothing else gives an empty key.
TEST(ImageCache, AgesOutUnusedImages) {
    TStringBitmapList cache;
    auto pic = std::make_shared<platform::PixelBitmap>(1, 1);
    const std::string key = TStringBitmapList::KeyFor("  Pics/A.gif ");
    EXPECT_EQ(key, "PICS/A.GIF");
    EXPECT_EQ(TStringBitmapList::KeyFor("\x01\tpics/a.gif\x1f"), "PICS/A.GIF"); // all controls
    EXPECT_EQ(TStringBitmapList::KeyFor("\x01 \x02"), "");
    cache.AddObject(key, {0, tmNone, pic, nullptr});
    cache.AddObject("KEPT", {0, tmNone, pic, nullptr});
    EXPECT_EQ(cache.CacheLimit(), 4);

    // KEPT is used in every document; the other only in the first.
    for (int load = 1; load <= 4; ++load) {
        // AgeAndTrim raises the counts and drops images whose count is over the limit, while
        // ImageAt sets a count back. IndexOf does not count as a use: it is called for the first
        // image in each round, yet its count goes from 1 to 4 here and reaches 5, over the limit
        // of 4, in the call after the loop.
        cache.AgeAndTrim();
        cache.ImageAt(cache.IndexOf("KEPT"));
        EXPECT_GE(cache.IndexOf(key), 0) << "load " << load;
    }
    cache.AgeAndTrim(); // the fifth load after its last use
    EXPECT_EQ(cache.IndexOf(key), -1);
    ASSERT_GE(cache.IndexOf("KEPT"), 0);
    EXPECT_EQ(cache.ImageAt(cache.IndexOf("KEPT")), pic);

    cache.AddObject("OLD", {0, tmNone, pic, nullptr});
    cache.AgeAndTrim();
    cache.AgeAndTrim();
    // A lower limit trims at once, without waiting for the next AgeAndTrim.
    cache.SetCacheLimit(1); // OLD's count of 2 already exceeds it
    EXPECT_EQ(cache.IndexOf("OLD"), -1);
    EXPECT_EQ(cache.CacheLimit(), 1);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

// In these cases a path with slashes is lower-cased as a whole, fragment included, while a bare
// name keeps its case. Only the first .html is shortened, as a.html.html shows, and the match is
// by case, so Index.HTML stays.
TEST(WebToDosPath, Conversions) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"FILE:///C|/WEB/A.HTM", "c:\\web\\a.htm"},
        {"Index.html", "Index.htm"},
        {"Index.HTML", "Index.HTML"},
        {"file://host/Dir/x.html", "host\\dir\\x.htm"},
        {"Sub/Page.htm#Top", "sub\\page.htm#top"},
        {"a.html.html", "a.htm.html"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebToDosPath(c.in), c.out) << c.in;
}

namespace {

TAttributeList Area(std::initializer_list<TAttribute> attrs) {
    TAttributeList list;
    for (const auto& a : attrs) list.Add(a);
    return list;
}

} // namespace

// Areas are tried in the order they were added. The circle has its centre at 10,10 and radius 50,
// edge included: 60,10 is exactly 50 away and hits it, while 61,10 falls through to the rectangle.
// The point 201,99 lies in the box around the triangle but outside its sides.
TEST(ClientMap, AreasAndHitTests) {
    TMapItem map;
    map.AppendArea(Area({{syShape, 0, "rect"}, {syCoords, 0, "10,10,50"}, {syHref, 0, "no"}}));
    EXPECT_TRUE(map.Areas.empty()); // a rectangle needs four numbers
    map.AppendArea(Area({{syShape, 0, "circle"}, {syCoords, 0, "10,10,50"}, {syHref, 0, "c"}}));
    map.AppendArea(Area({{syHref, 0, "r"}, {syCoords, 0, "0,0,99,99"}}));
    map.AppendArea(
        Area({{syShape, 0, "POLYGON"}, {syCoords, 0, "200,0,300,0,250,100"}, {syHref, 0, "p"}}));
    // An area with NOHREF is stored like the others, but a hit on it reports no link although it
    // has an HREF.
    map.AppendArea(Area({{syHref, 0, "x"}, {syNoHref, 0, ""}, {syCoords, 0, "400,0,499,99"}}));
    ASSERT_EQ(map.Areas.size(), 4u);

    struct Hit {
        int x, y;
        bool found;
        const char* url;
    } hits[] = {
        {10, 10, true, "c"},  {60, 10, true, "c"},  {61, 10, true, "r"}, // circle first
        {10, 60, true, "c"},  {99, 99, true, "r"},  {100, 99, false, ""},
        {250, 50, true, "p"}, {201, 99, false, ""}, {450, 50, false, ""}, // NOHREF covers
        {-45, 10, false, ""}, {-40, 10, true, "c"},
    };
    for (const auto& h : hits) {
        std::string url;
        EXPECT_EQ(map.LinkAt(h.x, h.y, url), h.found) << h.x << "," << h.y;
        if (h.found) {
            EXPECT_EQ(url, h.url) << h.x << "," << h.y;
        }
    }
}

// An empty piece ends the reading, so 1,,3,4,5 supplies one number and is refused. Letters still
// count as pieces of value 0, so a,b,c,d makes a rectangle.
TEST(ClientMap, CoordinateReading) {
    struct Case {
        const char* coords;
        bool added;
    } cases[] = {{"1,2,3,4", true},    {"1,,3,4,5", false}, {"a,b,c,d", true},
                 {"1, 2, 3, 4", true}, {"", false},         {"1,2,3,", false}};
    for (const auto& c : cases) {
        TMapItem map;
        map.AppendArea(Area({{syCoords, 0, c.coords}, {syHref, 0, "t"}}));
        EXPECT_EQ(map.Areas.size(), c.added ? 1u : 0u) << c.coords;
    }
    // Each piece is one decimal number; a piece that does not convert is 0.
    struct Value {
        const char* coords;
        int x;
        bool inside;
    } values[] = {{"-5,0,10,10", -3, true},  {"+-5,0,10,10", -3, false}, {"--5,0,10,10", -3, false},
                  {"+5,0,10,10", 3, false},  {"+5,0,10,10", 6, true},    {"5x,0,10,10", 3, true},
                  {" -5 ,0,10,10", -3, true}};
    // Each rectangle covers y 5, so x alone decides. A left edge of +-5 becomes 0, which puts -3
    // outside; -5 with blanks around it is still -5 and takes -3 in.
    for (const auto& v : values) {
        TMapItem map;
        map.AppendArea(Area({{syCoords, 0, v.coords}, {syHref, 0, "t"}}));
        std::string url;
        EXPECT_EQ(map.LinkAt(v.x, 5, url), v.inside) << v.coords << " at " << v.x;
    }

    // A self-crossing star: winding fill includes the centre.
    TMapItem star;
    // The outline passes around the centre twice, so an even-odd rule would put 50,50 outside.
    star.AppendArea(Area(
        {{syShape, 0, "poly"}, {syCoords, 0, "50,0,79,90,2,35,97,35,21,90"}, {syHref, 0, "s"}}));
    std::string url;
    EXPECT_TRUE(star.LinkAt(50, 50, url));
}
