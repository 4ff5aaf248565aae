/*
 * Checks how names in links reach real files and pictures: ShortPathName on disk, WebImageName for
 * the directory in front of a picture, and ImageFromStore and ImageFromDisk for the decoded bitmap
 * with its transparent colour. Temporary directories and a small web built in memory supply the
 * data, so no sample files are needed.
 */
#include "web/ImageSupply.h"
#include "web/PageLookup.h"
#include "web/ShortPathName.h"

#include "WebFixture.h"
#include "platform/QtImage.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace web;
namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(ShortPathName, FindsExistingFilesWhateverTheCaseAndSeparators) {
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    touch(root / "Web" / "Pics" / "Logo.gif");
    touch(root / "Web" / "page.html");
    // The results are compared as text, so a temporary directory reached through a symbolic link
    // has to be resolved first.
    const std::string base = fs::canonical(root).string();
    EXPECT_EQ(ShortPathName(base + "\\WEB\\PICS\\LOGO.GIF"), base + "/Web/Pics/Logo.gif");
    // Asked for ".htm", the lookup also accepts the ".html" that exists.
    EXPECT_EQ(ShortPathName(base + "/web/page.htm"), base + "/Web/page.html");
    EXPECT_EQ(ShortPathName(base + "/web/missing.htm"), "");
    EXPECT_EQ(ShortPathName(base + "/Web"), ""); // a directory is no file
    EXPECT_EQ(ShortPathName(""), "");
}

TEST(WebImageName, DirectoryOfTheFollowedLinkGoesInFront) {
    EXPECT_EQ(WebImageName("pic.gif", "docs/a.htm", "index.htm"), "docs\\pic.gif");
    // With no link followed, the directory comes from the current page instead.
    EXPECT_EQ(WebImageName("pic.gif", "", "guide\\b.htm"), "guide\\pic.gif");
    EXPECT_EQ(WebImageName("pic.gif", "top.htm", "index.htm"), "pic.gif");
}

std::string encoded(const char* format, QColor colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

class StoreImages : public ::testing::Test {
protected:
    platform::QtImageDecoder decoder;
};

TEST_F(StoreImages, DecodedFromTheExpandedBytesWithTheEntrysColour) {
    store::TCompDef green;
    green.TransparentColor = 0x00FF00;
    // LOGO.GIF holds BMP data on purpose: the content decides how it is decoded, not the name.
    webtest::Web web({
        {"PICS\\LOGO.GIF", encoded("BMP", Qt::red), green},
        {"PICS\\PHOTO.PNG", encoded("PNG", Qt::blue)},
        {"PICS\\BROKEN.PNG", "not an image"},
    });
    const int logo = StoredNames(web.directory()).image("docs\\..\\pics\\logo.gif");
    ASSERT_GE(logo, 0);
    const SuppliedImage gif = ImageFromStore(web.reader(), logo, &decoder);
    ASSERT_TRUE(gif.bitmap);
    EXPECT_EQ(gif.bitmap->width(), 4);
    // Red lies in the lowest byte of a pixel, so pure red reads 0x0000FF.
    EXPECT_EQ(gif.bitmap->pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(gif.color, 0x00FF00);

    const int photo = StoredNames(web.directory()).image("\\pics\\photo.png");
    ASSERT_GE(photo, 0);
    // An entry without a transparent colour gives -1, which no real colour equals.
    EXPECT_EQ(ImageFromStore(web.reader(), photo, &decoder).color, -1);
    EXPECT_TRUE(ImageFromStore(web.reader(), photo, &decoder).bitmap);

    // The name is found, so the missing bitmap below comes from decoding and not from the lookup.
    const int broken = StoredNames(web.directory()).image("pics\\broken.png");
    ASSERT_GE(broken, 0);
    EXPECT_FALSE(ImageFromStore(web.reader(), broken, &decoder).bitmap);
    EXPECT_EQ(StoredNames(web.directory()).image("none.gif"), -1);
}

TEST_F(StoreImages, DiskBitmapsHaveNoTransparentColour) {
    QTemporaryDir tmp;
    const std::string file = (tmp.path() + "/a.bmp").toStdString();
    // Binary mode and a string that knows its length keep the zero bytes of the bitmap intact.
    std::ofstream(file, std::ios::binary) << encoded("BMP", Qt::green);
    const SuppliedImage image = ImageFromDisk(file, &decoder);
    EXPECT_TRUE(image.bitmap);
    EXPECT_EQ(image.color, -1);
    EXPECT_FALSE(ImageFromDisk((tmp.path() + "/none.gif").toStdString(), &decoder).bitmap);
}

} // namespace
