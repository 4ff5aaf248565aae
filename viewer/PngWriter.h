#pragma once

#include "platform/Stream.h"

#include <string>

class QImage;

namespace viewer {

// Writes a PNG file row by row, so a picture of any height costs the memory
// of the rows at hand. The file is written whole or not at all: it replaces
// its target only at Finish, and a writer destroyed before that leaves no
// file behind. Failures throw platform::Exception naming the file.
class PngWriter {
public:
    PngWriter(const std::string& Path, int Width, int Height);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The first Rows rows of Strip, which is Width pixels wide.
    void WriteRows(const QImage& Strip, int Rows);
    void Finish();

private:
    [[noreturn]] void Fail() const;

    std::string Path;
    platform::SaveFile File;
    void* Png = nullptr;  // png_structp
    void* Info = nullptr; // png_infop
    std::string Error;    // what libpng or the file reported
    int Width, Left;      // the picture's width, the rows still to come
};

} // namespace viewer
