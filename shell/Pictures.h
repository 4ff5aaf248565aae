#pragma once

#include <QIcon>
#include <QPixmap>

namespace shell {

// The program's own pictures, drawn rather than shipped.
enum class Glyph { Back, Home, Print, Font };
// A monochrome toolbar glyph.
QIcon ToolGlyph(Glyph glyph);
// The product emblem at the toolbar's right end (48 x 44).
QPixmap Emblem();
// The splash picture of webs without their own.
QPixmap SplashPicture();

} // namespace shell
