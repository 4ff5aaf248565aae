#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

// What poppler's tools read in a PDF we wrote.
namespace pdftools {

inline QString run(const QString& Program, const QStringList& Args) {
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForFinished(30000) || P.exitCode() != 0) return {};
    return QString::fromUtf8(P.readAllStandardOutput());
}

// The page count pdfinfo reads, -1 when it cannot read the file.
inline int pages(const std::string& Pdf) {
    const QRegularExpressionMatch M = QRegularExpression(R"(Pages:\s+(\d+))")
                                          .match(run("pdfinfo", {QString::fromStdString(Pdf)}));
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

// The text of one page (1 for the first), as pdftotext lays it out.
inline std::string text(const std::string& Pdf, int Page) {
    const QString P = QString::number(Page);
    return run("pdftotext", {"-f", P, "-l", P, "-layout", QString::fromStdString(Pdf), "-"})
        .toStdString();
}

// The number of pictures drawn on one page, as pdfimages lists them.
inline int images(const std::string& Pdf, int Page) {
    const QString P = QString::number(Page);
    const QStringList Rows =
        run("pdfimages", {"-list", "-f", P, "-l", P, QString::fromStdString(Pdf)})
            .split('\n', Qt::SkipEmptyParts);
    return static_cast<int>(Rows.size()) - 2; // two heading rows
}

} // namespace pdftools
