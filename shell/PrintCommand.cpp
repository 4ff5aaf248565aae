/*
 * Carries the two print switches from arguments to exit status. The program's own file decides the
 * path: with a web attached, pages come from its store, otherwise the page is a file on disk. Both
 * paths make their checks before WritePdf starts, then print through PrintAll and a loader.
 * Failures travel as exceptions to RunPrintCommand, which turns them into status 1, while messages
 * raised by the document only set a flag that the final status reads.
 */
#include "shell/PrintCommand.h"

#include "shell/PrintAll.h"
#include "shell/PrintDocument.h"
#include "web/PageAccess.h"
#include "web/PrintAllList.h"

#include "viewer/Printing.h"

#include "html/ImageCache.h"
#include "platform/Exception.h"
#include "store/WebReader.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

namespace shell {

namespace {

struct Request {
    bool All = false;
    std::string Page;
    std::string Out;
};

// The first switch found wins, and the arguments after it are taken as they stand. For --print at
// index 0 the list must reach index 2: three arguments pass, two raise.
std::optional<Request> parse(const std::vector<std::string>& Args) {
    for (std::size_t I = 0; I < Args.size(); ++I) {
        if (Args[I] == "--print-all") {
            if (I + 1 >= Args.size()) throw platform::Exception("--print-all needs OUT.pdf");
            return Request{true, {}, Args[I + 1]};
        }
        if (Args[I] == "--print") {
            if (I + 2 >= Args.size()) throw platform::Exception("--print needs PAGE and OUT.pdf");
            return Request{false, Args[I + 1], Args[I + 2]};
        }
    }
    return std::nullopt;
}

// What the window shows in a message box (a part of a page left out) goes to
// standard error here, and the run ends with status 1.
std::function<void(const std::string&)> toStandardError(bool& Reported) {
    // Reported is held by reference, so it must outlive the document that keeps this function.
    return [&Reported](const std::string& Message) {
        std::cerr << "quillpost: " << Message << "\n";
        Reported = true;
    };
}

// Keeps an open web and the document its pages are loaded into. The order of the members matters:
// Web reads File, and Guard is built from Web's options, so each follows what it uses. Destruction
// runs backwards, so Doc goes before the Web its picture hook refers to. The hooks point into this
// object, so it must stay where it was built.
class WebSession {
public:
    explicit WebSession(const std::string& ExeFile)
        : File(ExeFile, platform::FileStream::Mode::Read), Web(File),
          Guard(web::pageGuard(Web.options().OwnerNumber, web::securityLibraryFolders(), [] {
              std::cerr << "quillpost: a protected page is refused and not printed\n";
          })) {
        Doc.DefFontSize = WebFontSize(Web.options().WebFlags);
        Doc.FontName = Web.options().DefFontName;
        Doc.FixedFaceName = Web.options().DefPreFontName;
        Doc.ErrorMessage = toStandardError(Reported);
    }
    // Every bit asked for must be set: Print All asks for two rights, and one alone fails.
    bool Allows(std::uint16_t Flags) const { return (Web.options().WebFlags & Flags) == Flags; }
    // Names as links write them ("guide/a.htm") find the stored "GUIDE\A.HTM".
    bool Load(const std::string& Name) {
        return LoadWebPage(Web, html::WebToDosPath(Name), Guard, Doc);
    }

    platform::FileStream File;
    store::WebReader Web;
    web::PageGuard Guard;
    TPrintDocument Doc;
    bool Reported = false;
};

int printWeb(const Request& R, const std::string& ExeFile) {
    WebSession S(ExeFile);
    if (S.Web.expired()) throw platform::Exception("This web has expired; nothing is printed");
    const std::uint16_t Needed =
        R.All ? store::WebFlags::PrintEnabled | store::WebFlags::PrintAllEnabled
              : store::WebFlags::PrintEnabled;
    if (!S.Allows(Needed))
        throw platform::Exception(R.All ? "This web does not allow Print All"
                                        : "This web does not allow printing");
    const std::vector<std::string> Names =
        R.All ? web::PrintAllList(S.Web.directory()) : std::vector<std::string>{R.Page};
    // A single page is loaded here, before any output is made, so that a missing or refused one is
    // an error rather than an empty PDF. The loader below then just answers true, as Doc already
    // holds the page.
    if (!R.All && !S.Load(R.Page))
        throw platform::Exception("Cannot print " + R.Page + " from this web");
    std::size_t Topics = 0;
    WritePdf(R.Out, [&](viewer::TPrintJob& Job) {
        std::vector<web::TOutlineItem> Outline = PrintAll(
            Names,
            DocumentLoader(S.Doc, [&](const std::string& N) { return R.All ? S.Load(N) : true; }),
            Job);
        // Counts the pages that reached a sheet, so skipped ones show in the message, as in 3 of 5
        // pages.
        Topics = Outline.size();
        return Outline;
    });
    std::cout << "Printed " << Topics << " of " << Names.size() << " pages to " << R.Out << "\n";
    return S.Reported ? 1 : 0;
}

int printFile(const Request& R) {
    if (R.All) throw platform::Exception("Print All needs a compiled web");
    if (!std::filesystem::is_regular_file(R.Page))
        throw platform::Exception("Can't locate file: " + R.Page);
    TPrintDocument Doc;
    Doc.DefFontSize = WebFontSize(0);
    bool Reported = false;
    Doc.ErrorMessage = toStandardError(Reported);
    WritePdf(R.Out, [&](viewer::TPrintJob& Job) {
        // LoadFile returns no result, so the loader answers true once it comes back without an
        // exception.
        return PrintAll(
            {R.Page},
            DocumentLoader(Doc, [&](const std::string& N) { return Doc.LoadFile(N), true; }), Job);
    });
    std::cout << "Printed " << R.Page << " to " << R.Out << "\n";
    return Reported ? 1 : 0;
}

bool carriesWeb(const std::string& ExeFile) {
    platform::FileStream File(ExeFile, platform::FileStream::Mode::Read);
    return store::hasWebTrailer(File);
}

} // namespace

bool IsPrintCommand(const std::vector<std::string>& Args) {
    return std::any_of(Args.begin(), Args.end(),
                       [](const std::string& A) { return A == "--print" || A == "--print-all"; });
}

int WebFontSize(unsigned WebFlags) {
    int Size = 10;
    const std::pair<unsigned, int> Sizes[] = {
        {store::WebFlags::FontSmallest, 7}, {store::WebFlags::FontSmall, 8},
        {store::WebFlags::FontMedium, 10},  {store::WebFlags::FontLarge, 13},
        {store::WebFlags::FontLargest, 15},
    };
    // The sizes ascend and the loop does not stop at a match, so the last flag set counts: Small
    // and Large together give 8, then 13.
    for (const auto& [Flag, S] : Sizes)
        if (WebFlags & Flag) Size = S;
    return Size;
}

std::optional<int> RunPrintCommand(const std::vector<std::string>& Args,
                                   const std::string& ExeFile) {
    // Parsing is inside the try block so that a switch without its operands also ends as a message
    // and status 1.
    try {
        const std::optional<Request> R = parse(Args);
        if (!R) return std::nullopt;
        return carriesWeb(ExeFile) ? printWeb(*R, ExeFile) : printFile(*R);
    } catch (const std::exception& E) {
        std::cerr << "quillpost: " << E.what() << "\n";
        return 1;
    }
}

} // namespace shell
