#include "viewer/PngWriter.h"

#include "platform/Exception.h"

#include <QImage>

#include <png.h>

#include <csetjmp>

namespace viewer {

namespace {

png_structp PngOf(void* P) {
    return static_cast<png_structp>(P);
}

PngWriter* WriterOf(png_structp P) {
    return static_cast<PngWriter*>(png_get_io_ptr(P));
}

// libpng reports errors by jumping back to the setjmp of the call that
// failed; Call keeps that setjmp in a frame without objects to destroy.
template <class F> bool Call(void* P, F&& Work) {
    if (setjmp(png_jmpbuf(PngOf(P)))) return false;
    Work();
    return true;
}

} // namespace

PngWriter::PngWriter(const std::string& APath, int AWidth, int Height)
    : Path(APath), File(APath), Width(AWidth), Left(Height) {
    Png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, this,
        [](png_structp P, png_const_charp Message) {
            static_cast<PngWriter*>(png_get_error_ptr(P))->Error = Message;
            png_longjmp(P, 1);
        },
        [](png_structp, png_const_charp) {});
    if (!Png) throw platform::Exception("cannot write " + Path + ": out of memory");
    Info = png_create_info_struct(PngOf(Png));
    if (!Info) Fail();
    png_set_write_fn(
        PngOf(Png), this,
        [](png_structp P, png_bytep Data, png_size_t Size) {
            // The file's exceptions must not cross libpng's frames.
            bool Failed = false;
            try {
                WriterOf(P)->File.write({Data, Size});
            } catch (const std::exception& E) {
                WriterOf(P)->Error = E.what();
                Failed = true;
            }
            if (Failed) png_longjmp(P, 1);
        },
        [](png_structp) {});
    const bool Ok = Call(Png, [&] {
        // libpng's own limit is a million rows; the format allows 2^31 - 1.
        png_set_user_limits(PngOf(Png), PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // Pages are mostly flat colour: the fastest level costs little size
        // and keeps pictures of a million rows to seconds.
        png_set_compression_level(PngOf(Png), 1);
        png_set_IHDR(PngOf(Png), static_cast<png_infop>(Info), static_cast<png_uint_32>(Width),
                     static_cast<png_uint_32>(Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(PngOf(Png), static_cast<png_infop>(Info));
    });
    if (!Ok) Fail();
}

PngWriter::~PngWriter() {
    png_structp P = PngOf(Png);
    png_infop I = static_cast<png_infop>(Info);
    png_destroy_write_struct(&P, &I);
}

void PngWriter::WriteRows(const QImage& Strip, int Rows) {
    const QImage Rgb = Strip.convertToFormat(QImage::Format_RGB888);
    for (int Y = 0; Y < Rows && Left > 0; ++Y, --Left) {
        png_bytep Row = const_cast<png_bytep>(Rgb.constScanLine(Y));
        if (!Call(Png, [&] { png_write_row(PngOf(Png), Row); })) Fail();
    }
}

void PngWriter::Finish() {
    if (Left > 0) {
        Error = "the picture ended early";
        Fail();
    }
    if (!Call(Png, [&] { png_write_end(PngOf(Png), static_cast<png_infop>(Info)); })) Fail();
    try {
        File.commit();
    } catch (const std::exception& E) {
        Error = E.what();
        Fail();
    }
}

void PngWriter::Fail() const {
    throw platform::Exception("cannot write " + Path + (Error.empty() ? "" : ": " + Error));
}

} // namespace viewer
