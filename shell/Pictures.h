#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace shell {

// The program's own pictures, drawn rather than shipped.
enum class Glyph { Back, Home, Print, Font };
// A monochrome toolbar glyph.
QIcon ToolGlyph(Glyph glyph);
// The product emblem at the toolbar's right end (48 x 44).
QPixmap Emblem();
// The splash picture of webs without their own.
QPixmap SplashPicture();
// The program's icon, the emblem's quill on a tile, filling a square of
// `size` at the painter's origin (a desktop's menu shows it).
void PaintProgramIcon(QPainter& p, double size);

} // namespace shell
