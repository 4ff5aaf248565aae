#pragma once

// A small web on disk, a program image to append it to, and the means to
// read a compiled result back.

#include "platform/Stream.h"
#include "store/WebReader.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

using testsupport::slurp;
using testsupport::spit;

// A GIF89a of `width` x 2 pixels (4 by default) whose colour 0, (10, 20,
// 30), is transparent: the rows run 0 1 2 3 0 ... and 3 2 1 0 3 .... The
// coder sends a clear code after every two pixels so the code width never
// grows.
inline std::string transparentGif(int width = 4) {
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(row == 0 ? x % 4 : 3 - x % 4));
    std::vector<std::uint8_t> coded;
    std::uint32_t acc = 0;
    int bits = 0;
    auto emit = [&](int code) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, acc >>= 8) coded.push_back(acc & 0xFF);
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0) emit(4);
        emit(pixels[i]);
    }
    emit(5);
    if (bits) coded.push_back(acc & 0xFF);
    const char w = static_cast<char>(width);
    std::string gif = "GIF89a";
    gif += std::string{w} + std::string("\x00\x02\x00\xF1\x00\x00", 6);
    gif += std::string("\x0A\x14\x1E\xC8\x00\x00\x00\xC8\x00\x00\x00\xC8", 12);
    gif += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    gif += std::string("\x2C\x00\x00\x00\x00", 5) + w + std::string("\x00\x02\x00\x00\x02", 5);
    gif += static_cast<char>(coded.size());
    gif.append(coded.begin(), coded.end());
    gif += std::string("\x00\x3B", 2);
    return gif;
}

class WebTest : public testing::Test {
protected:
    // A fixture that overrides SetUp must call this one, or there is no program image to compile
    // onto. The image is plain text that cannot be run.
    void SetUp() override { spit(program(), "MZ program image"); }

    fs::path web() const { return dir_ / "web"; }
    fs::path program() const { return dir_ / "program"; }
    fs::path path(const std::string& name) const { return dir_ / name; }

    void writeSampleWeb() {
        spit(web() / "index.htm",
             "<html><!--PrintSequence=12--><!--HelpContext=7--><a href=\"sub/page.html\">x</a>");
        // The start page links to this file as sub/page.html, so the link holds only when names
        // are compared without regard to case.
        spit(web() / "Sub" / "Page.html", "<!--SecurityDLL=secure--><!--SecurityLevel=5-->"
                                          "<!--SecurityAlternate=index.htm-->protected");
        spit(web() / "pics" / "logo.gif", transparentGif());
        spit(web() / "pics" / "photo.jpg", std::string(3000, 'j'));
        spit(web() / "map.map", "RECT index.htm 0,0 10,10\r\n");
        spit(web() / "README", "<!--helpcontext=3-->no extension");
        spit(web() / "notes.txt", "skipped");
        spit(web() / "page.htm.bak", "skipped");
        spit(web() / ".git" / "config", "skipped");
    }

    testsupport::TempDir dir_{"qp-compile"};
};

// The stream is closed on return, and callers go on reading the options and the directory of the
// returned value.
inline store::LoadedWeb load(const fs::path& file) {
    platform::FileStream in(file.string(), platform::FileStream::Mode::Read);
    return store::LoadWebDirectory(in);
}

inline std::string expand(const fs::path& file, const std::string& name) {
    platform::FileStream in(file.string(), platform::FileStream::Mode::Read);
    store::WebReader reader(in);
    int index = reader.FindEntry(name);
    // A missing entry comes back as a marker with its name, so a failed comparison shows what was
    // not found.
    if (index < 0) return "<missing " + name + ">";
    platform::MemoryStream out;
    reader.ExpandEntry(index, out);
    return out.str();
}

} // namespace fixture
