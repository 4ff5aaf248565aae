#pragma once

#include "compiler/WorkerSlots.h"
#include "platform/Exception.h"
#include "platform/GifConverter.h"
#include "platform/Stream.h"
#include "store/WebDirectory.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace compiler {

// The texts of the GIF converter's error numbers, and the message shown when
// a GIF is left out of a web.
std::string gifErrorText(int number);
std::string gifFailureMessage(const std::string& gif, int number);

enum class InitialWindow { Normal, Maximized, Clean };
enum class BaseFontSize { Smallest, Small, Medium, Large, Largest };

// What the author chooses for a web: the compile dialog's fields, the main
// window's view settings at the moment of compiling and the viewer's
// defaults. The dialog and the command-line compiler fill the same record,
// so the same choices give the same bytes.
struct CompileOptions {
    std::string WebCaption = "Produced by Quillpost";
    std::string ServerAddr = "localhost";
    bool CopyEnabled = true;
    bool PrintEnabled = true;
    bool PrintAllEnabled = false;
    bool PresentationLocked = false;
    InitialWindow Window = InitialWindow::Normal;
    bool Expires = false;
    double ExpiryDate = 0.0;
    BaseFontSize FontSize = BaseFontSize::Medium;
    bool ToolbarShown = true;
    bool StatusBarShown = true;
    bool PanelOffered = true; // the side panel of contents, index, search, bookmarks
    store::WebOptions Viewer; // colours and typefaces; the other fields are ignored
    // Appended to the portable program, which carries its runtime, instead
    // of the program itself; not stored in the web.
    bool Portable = false;

    bool operator==(const CompileOptions&) const = default;
};

std::uint16_t webFlags(const CompileOptions& options);

// "dd/mm/yyyy" (one or two digits for day and month) as a date value, or
// nothing when the text is no date of the calendar.
std::optional<double> parseExpiryDate(std::string_view text);

// The compile was cancelled; the target is left as it was.
class ECompileCanceled : public platform::Exception {
public:
    ECompileCanceled() : Exception("The compile was cancelled") {}
};

// One file found in a web.
struct WebFile {
    enum Kind { Page, Gif, Other };
    std::string path; // on disk; a string, as a path object costs a string per part
    std::string name; // entry name: upper case, relative, "\" between parts
    Kind kind = Other;
    std::int64_t size = 0;
};

// Whether a file of that name goes into a web: ".HTM" (".HTML" too, as the
// extension counts to four characters), ".MAP", ".GIF", ".JPG", ".BMP",
// ".PNG" or no extension.
std::optional<WebFile::Kind> storedKind(std::string_view fileName);

// Every stored file under root in walk order: each folder's items sorted by
// upper-cased name, a subfolder walked where it falls, folders starting with
// "." skipped.
std::vector<WebFile> listWeb(const std::filesystem::path& root);

// The page a folder of pages opens at: its first page in walk order, else
// the first in its subfolders; none when it holds no page or cannot be read.
std::optional<std::filesystem::path> startPageOf(const std::filesystem::path& folder);

// Something made from a web's pages while they are compressed, such as its
// search index, and stored after them as one more entry. Its own threads
// take turns in the compile's worker slots.
class PageCollector {
public:
    virtual ~PageCollector() = default;
    // What the collector keeps of a page until it takes it in.
    struct Kept {
        virtual ~Kept() = default;
    };
    // Made on the worker that compresses the page, from its bytes and the
    // fields its special comments gave, so the bytes need not wait for the
    // collector; may be called on many threads at once. None: nothing kept.
    virtual std::unique_ptr<Kept> keep(const std::string& name, std::span<const std::uint8_t> bytes,
                                       const store::TCompDef& fields) const = 0;
    // Before the first page: the slots of the compile's workers.
    virtual void start(WorkerSlots& slots) = 0;
    // Every stored page, in walk order, on the compiling thread. It may wait
    // there until the collector has caught up, which bounds its memory.
    virtual void addPage(const std::string& name, std::unique_ptr<Kept> kept) = 0;
    struct Entry {
        std::string name;
        std::function<void(platform::Stream&)> writeBlock; // a block of the store
    };
    // After the last page: the entry to store, or none. `whileWaiting` is
    // called often while the collector finishes.
    virtual std::optional<Entry> finish(const std::function<void()>& whileWaiting) = 0;
};

// The workers of a compile when the request names none: one per core.
unsigned defaultJobs();

struct CompileRequest {
    std::filesystem::path StartFile; // the page shown; its folder is the web's root
    std::filesystem::path Program;   // the program image the web is appended to
    std::filesystem::path Target;
    CompileOptions Options;
    std::int32_t OwnerNumber = 0;
    unsigned Jobs = 0; // workers running at once, the collector's included; 0: every core
    platform::GifConverter* Gifs = nullptr;
    // Each adds an entry after the files (the search index, the contents);
    // none: the web is stored without additions.
    std::vector<PageCollector*> Collectors;
};

struct CompileReport;

// What a long compile reports. Every call comes on the compiling thread.
struct CompileEvents {
    std::function<void(const std::filesystem::path& file)> onFile; // as its block is written
    std::function<void(const std::string& message)> onWarning;     // a GIF left out
    std::function<void(std::int64_t done, std::int64_t total)> onProgress; // bytes read
    // Called often, so a window can process pending events meanwhile; it
    // must not start another compile.
    std::function<void()> onYield;
    const std::atomic<bool>* cancel = nullptr;
    // Sees the whole web just before it replaces the target; throwing here
    // leaves the target as it was.
    std::function<void(const CompileReport& web)> beforeCommit;
};

struct CompileReport {
    store::WebDirectory directory;
    store::WebOptions options;
    std::vector<WebFile> files; // the stored ones, in directory order
    std::vector<std::string> warnings;
    unsigned busiestWorkers = 0; // the most that ran at once
};

// Writes the program image, the web around StartFile, its directory, the
// options record and the trailer into a file beside Target, which replaces
// Target only when all is written; on any error or a cancel, Target is left
// as it was. The bytes do not depend on Jobs.
CompileReport compileWeb(const CompileRequest& request, const CompileEvents& events = {});

} // namespace compiler
