// qp-make-icon DIR: the program's icon for the desktop's hicolor theme, as
// DIR/scalable/apps/quillpost.svg and DIR/NxN/apps/quillpost.png, drawn
// by the same code as the program's own pictures.
#include "shell/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cstdio>

// Paints one icon first into an SVG file and then into seven square images from 16 to 256 pixels,
// each in a folder it makes below DIR. The first PNG that cannot be saved ends the run with status
// 1 and leaves the files written before it.
int main(int argc, char** argv) {
    // QGuiApplication picks its platform when constructed, so this must come first; a value the
    // user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qp-make-icon DIR\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir + "/scalable/apps");
    QSvgGenerator svg;
    svg.setFileName(dir + "/scalable/apps/quillpost.svg");
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle("Quillpost");
    {
        QPainter p(&svg);
        shell::PaintProgramIcon(p, 256);
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter must end, with this block, before the image is saved.
            QPainter p(&image);
            shell::PaintProgramIcon(p, size);
        }
        const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
        QDir().mkpath(folder);
        if (!image.save(folder + "/quillpost.png")) {
            std::fprintf(stderr, "qp-make-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
