/*
 * Turns a list of page names into one print job and, for a PDF, into a finished file. WritePdf and
 * PrintOnPrinter open the job and run a callback that fills it, for instance through PrintAll; a
 * PDF then gets the outline the callback returned. PrintAll takes its pages one at a time from a
 * loader, so a single document object can be refilled for each name. LoadWebPage does that filling
 * from a web's store, pictures included.
 */
#include "shell/PrintAll.h"

#include "shell/PrintDocument.h"
#include "web/ImageSupply.h"

#include "viewer/Printing.h"

#include "html/ImageCache.h"
#include "platform/DiskSpace.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace shell {

// Doc is held by reference and must outlive the loader. The pointer handed out is good only until
// the next load into Doc, so PrintAll finishes with each page before it asks for another.
TPageLoader DocumentLoader(TPrintDocument& Doc, std::function<bool(const std::string&)> Load) {
    return [&Doc, Load = std::move(Load)](const std::string& Name) -> std::optional<TLoadedPage> {
        if (!Load(Name)) return std::nullopt;
        return TLoadedPage{&Doc.Document(), Doc.PageTitle()};
    };
}

std::vector<web::TOutlineItem> PrintAll(const std::vector<std::string>& Names,
                                        const TPageLoader& Load, viewer::TPrintJob& Job,
                                        TPrintAllProgress* Progress) {
    // An entry's sheet is the number of sheets printed before its page: with 7 sheets in the job
    // after a page of 3, it is 7 - 3 = 4.
    std::vector<web::TOutlineItem> Outline;
    for (const std::string& Name : Names) {
        if ((Progress && Progress->Cancelled()) || Job.PastRange()) break;
        const std::optional<TLoadedPage> Page = Load(Name);
        if (!Page || !Page->Document) continue;
        const std::string& Title = Page->Title.empty() ? Name : Page->Title;
        if (Progress) Progress->ShowTopic(Title);
        // A page wholly before the job's range reaches no sheet.
        if (const int Printed = viewer::PrintRange(*Page->Document, Job, 1, 9999); Printed > 0)
            Outline.push_back({Title, Job.Sheets() - Printed});
    }
    return Outline;
}

bool LoadWebPage(store::WebReader& Web, const std::string& Name, const web::PageGuard& Guard,
                 TPrintDocument& Doc) {
    platform::MemoryStream Page;
    const std::string File = web::SplitAnchor(Name).file;
    if (File.empty() || !web::ExtractPage(Web, File, {}, Guard, Page)) return false;
    Page.seek(0);
    // Set before LoadStream, which lays the page out. The hook stays in Doc after this returns, so
    // it copies the local File, while Web is only referred to and must live as long as Doc may
    // ask. A picture not in the store leaves Bitmap and Color as they came.
    Doc.ImageRequest = [&Web, &Doc, File](const std::string& Source, platform::BitmapPtr& Bitmap,
                                          platform::Colour& Color) {
        const std::string Written = html::WebToDosPath(Source);
        const int Index =
            web::StoredNames(Web.directory()).image(web::WebImageName(Written, {}, File), Written);
        if (Index < 0) return;
        web::SuppliedImage Image = web::ImageFromStore(Web, Index, Doc.Document().Decoder);
        Bitmap = std::move(Image.bitmap);
        Color = Image.color;
    };
    Doc.LoadStream(Page);
    return true;
}

namespace {

// The mode a PDF gets: an existing file keeps its own; a new one gets what
// the user's umask leaves, as when the printer writes it from the window.
std::filesystem::perms pdfPermissions(const std::string& OutFile) {
    std::error_code Missing;
    const std::filesystem::file_status Old = std::filesystem::status(OutFile, Missing);
    if (!Missing && std::filesystem::is_regular_file(Old)) return Old.permissions();
    // The mask can be read only by setting it, so it is put back at once. With 022 a new file gets
    // 0666 & ~022 = 0644.
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return static_cast<std::filesystem::perms>(0666 & ~Mask);
}

} // namespace

void WritePdf(const std::string& OutFile,
              const std::function<std::vector<web::TOutlineItem>(viewer::TPrintJob&)>& Print,
              const QPrinter* Like) {
    const QFileInfo Target(QString::fromStdString(OutFile));
    // The temporary file lies in the target's own folder so that the final rename stays within one
    // file system. If a step before it fails, OutFile is left as it was and Temp's destructor
    // removes the partial file.
    QTemporaryFile Temp(Target.absolutePath() + "/." + Target.fileName() + ".XXXXXX");
    if (!Temp.open()) throw platform::EStreamError("Cannot write " + OutFile);
    Temp.close();
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    if (Like) Printer.setPageLayout(Like->pageLayout());
    Printer.setOutputFileName(Temp.fileName());
    Printer.setDocName(Target.completeBaseName());
    try {
        std::vector<web::TOutlineItem> Outline;
        {
            // The job is finished and destroyed before the outline is added, since that step works
            // on the written file.
            viewer::TPrintJob Job(Printer);
            Outline = Print(Job);
            Job.Finish();
        }
        if (!Outline.empty()) web::AddPdfOutline(Temp.fileName().toStdString(), Outline);
    } catch (const platform::Exception&) {
        // What a full disk cut short reads as damage to the PDF tools.
        if (platform::diskFull(OutFile))
            throw platform::EStreamError(platform::diskFullMessage(OutFile));
        throw;
    }
    std::error_code Failed;
    // QTemporaryFile creates its file for the owner alone. The mode is set before the rename,
    // while the old OutFile can still be asked for its own.
    std::filesystem::permissions(Temp.fileName().toStdString(), pdfPermissions(OutFile), Failed);
    std::filesystem::rename(Temp.fileName().toStdString(), OutFile, Failed);
    if (Failed) throw platform::EStreamError("Cannot write " + OutFile + ": " + Failed.message());
    Temp.setAutoRemove(false);
}

void PrintOnPrinter(
    const std::function<std::vector<web::TOutlineItem>(viewer::TPrintJob&)>& Print) {
    QPrinter& Printer = viewer::Printer();
    if (Printer.outputFormat() == QPrinter::PdfFormat && !Printer.outputFileName().isEmpty())
        return WritePdf(Printer.outputFileName().toStdString(), Print, &Printer);
    viewer::TPrintJob Job(Printer);
    Print(Job);
    Job.Finish();
}

} // namespace shell
