/*
 * Turns a folder of pages and pictures into one output: a copy of the program image, a compressed
 * block per file, the collectors' entries, a directory and an options record. compileWeb lists the
 * folder, refuses impossible targets and sizes, then takes finished blocks in walk order and hands
 * them to the writer. BlockMaker makes one file's block; with several jobs, BlockPipeline runs it
 * on worker threads that share a queue position, a byte budget and a map of finished blocks under
 * one mutex. Writing and event calls stay on the calling thread, so the order of the output does
 * not depend on which worker finishes first.
 */
#include "compiler/WebCompiler.h"

#include "compiler/SpecialComments.h"
#include "html/ImageCache.h"
#include "platform/Stream.h"
#include "platform/TextCase.h"
#include "store/Compress.h"
#include "store/StoreError.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace compiler {

std::string gifErrorText(int number) {
    static const char* const texts[] = {"Unsupported file feature.",
                                        "Input file read error.",
                                        "Insufficient memory.",
                                        "Bad palette.",
                                        "Color reduction error.",
                                        "Invalid file structure.",
                                        "Output file write error - out of disk space?",
                                        "Temporary file error - out of disk space?",
                                        "Could not open input file.",
                                        "Could not create output file.",
                                        "Can't dither bitmap."};
    // Numbers count from 1, so 11 reads texts[10], the last entry. Zero, which means success to
    // BlockMaker, gets the unknown text here.
    if (number < 1 || number > 11) return "Unknown processing error";
    return texts[number - 1];
}

std::string gifFailureMessage(const std::string& gif, int number) {
    return "Gif conversion of " + gif + " failed\r\n" + gifErrorText(number);
}

// The two tables are indexed by the enum values, so their order must follow BaseFontSize and
// InitialWindow: Medium is 2 and picks FontMedium. A new enumerator needs a table entry at the
// same place, or the index runs past the end.
std::uint16_t webFlags(const CompileOptions& o) {
    using namespace store::WebFlags;
    static constexpr std::uint16_t fonts[] = {FontSmallest, FontSmall, FontMedium, FontLarge,
                                              FontLargest};
    static constexpr std::uint16_t windows[] = {WindowNormal, WindowMaximized, CleanScreen};
    std::uint16_t flags = fonts[static_cast<int>(o.FontSize)] | windows[static_cast<int>(o.Window)];
    // The panel is the odd one out: its bit means absence, so PanelOffered = false sets NoPanel.
    for (auto [on, bit] : {std::pair{o.CopyEnabled, CopyEnabled},
                           {o.PrintEnabled, PrintEnabled},
                           {o.PrintAllEnabled, PrintAllEnabled},
                           {o.Expires, Expires},
                           {o.PresentationLocked, PresentationLocked},
                           {o.ToolbarShown, ToolbarShown},
                           {o.StatusBarShown, StatusBarShown},
                           {!o.PanelOffered, NoPanel}}) {
        if (on) flags |= bit;
    }
    return flags;
}

// Reads three numbers with slashes between them, then checks them against the calendar.
// "29/2/1900" parses to 29, 2 and 1900 but is refused, since 1900 divides by 100 and not by 400;
// "29/2/2000" passes. Spaces or other text around the numbers give nothing.
std::optional<double> parseExpiryDate(std::string_view text) {
    int parts[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    static constexpr int maxDigits[] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        // from_chars accepts a leading minus, so signs are refused by hand. The error test comes
        // first: after it, p is known to point at a character.
        if (ec != std::errc() || next - p > maxDigits[i] || *p == '-' || *p == '+')
            return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != '/') return std::nullopt;
            ++p;
        }
    }
    if (p != end) return std::nullopt;
    auto [day, month, year] = parts;
    if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > days[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
    return store::dateValue(year, month, day);
}

std::optional<WebFile::Kind> storedKind(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return WebFile::Page;
    std::string ext = platform::asciiUpper(fileName.substr(dot, 4));
    if (ext == ".HTM") return WebFile::Page;
    if (ext == ".GIF") return WebFile::Gif;
    if (ext == ".MAP" || ext == ".JPG" || ext == ".BMP" || ext == ".PNG") return WebFile::Other;
    return std::nullopt;
}

namespace {

struct Listing {
    std::set<fs::path> visited; // folders, so a link back up ends the walk
    std::vector<WebFile> files;
};

void walk(const fs::path& dir, const std::string& prefix, Listing& listing) {
    // The canonical path resolves links, so a folder reachable by two routes is listed once, under
    // the route walked first.
    if (!listing.visited.insert(fs::canonical(dir)).second) return;
    std::vector<fs::directory_entry> items(fs::directory_iterator(dir), {});
    // The plain name breaks ties between names that differ only in case, so the order does not
    // depend on how the system lists the folder. The order of the blocks in the compiled web
    // follows from this sort.
    auto key = [](const fs::directory_entry& e) {
        std::string name = e.path().filename().string();
        return std::pair(platform::asciiUpper(name), name);
    };
    std::sort(items.begin(), items.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    for (const auto& item : items) {
        std::string leaf = item.path().filename().string();
        std::string name = prefix + platform::asciiUpper(leaf);
        if (item.is_directory()) {
            if (leaf.front() != '.') walk(item.path(), name + "\\", listing);
            continue;
        }
        auto kind = storedKind(leaf);
        if (!kind || !item.is_regular_file()) continue;
        listing.files.push_back(
            {item.path().string(), name, *kind, static_cast<std::int64_t>(item.file_size())});
    }
}

// A folder of our own for the converted pictures, removed afterwards; the
// next compile removes it when this one was killed.
class ScratchFolder {
public:
    ScratchFolder() : work_(claim()) {}
    ~ScratchFolder() {
        // An error code instead of an exception: this may run while another exception unwinds,
        // where a second one would end the process.
        std::error_code ec;
        fs::remove_all(work_.path(), ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // The converted picture of one worker.
    fs::path bitmap(unsigned worker) const {
        // One folder per worker number keeps two workers from writing the same picture. A worker
        // makes one file at a time, so a fixed name inside it is enough.
        fs::path dir = fs::path(work_.path()) / std::to_string(worker);
        fs::create_directories(dir);
        return dir / "nogifs.bmp";
    }

private:
    static platform::WorkPath claim() {
        const std::string temp = fs::temp_directory_path().string();
        platform::removeLeftovers(temp);
        return platform::WorkPath::folderIn(temp, "compile");
    }
    platform::WorkPath work_;
};

// One file's block, made on any thread and written in order.
struct Block {
    std::vector<std::uint8_t> bytes;
    std::vector<std::unique_ptr<PageCollector::Kept>> kept; // what each collector keeps of a page
    store::TCompDef fields;
    std::string warning; // set when the file is left out
    std::exception_ptr error;
};

// Keeps no state between files, so one object serves all the workers, told apart by their number.
// It holds references: the list, the scratch folder and the collectors must outlive it.
class BlockMaker {
public:
    BlockMaker(const std::vector<WebFile>& files, platform::GifConverter* gifs,
               const ScratchFolder& scratch, const std::vector<PageCollector*>& collectors)
        : files_(files), gifs_(gifs), scratch_(scratch), collectors_(collectors) {}

    // A GIF is first converted to a bitmap in the worker's scratch folder, and that bitmap is
    // compressed; other kinds are compressed from their own file. A failed conversion returns
    // early with a warning and no bytes. `yield` is called from the compressor and may throw to
    // give up half way through a file.
    Block make(std::size_t index, unsigned worker, const std::function<void()>& yield) const {
        const WebFile& file = files_[index];
        Block block;
        fs::path source = file.path;
        if (file.kind == WebFile::Gif) {
            platform::Colour colour;
            if (html::GetGIFTransparentColor(file.path, colour))
                block.fields.TransparentColor = colour;
            source = scratch_.bitmap(worker);
            int error =
                gifs_ ? gifs_->ConvertGif(file.path, source.string(), block.fields.TransparentColor)
                      : platform::GifError::UnsupportedFeature;
            if (error != 0) {
                block.warning = gifFailureMessage(file.path, error);
                return block;
            }
        }
        {
            // The enclosing scope closes this stream before the bitmap is removed below, as
            // Windows can refuse to delete an open file.
            platform::FileStream in(source.string(), platform::FileStream::Mode::Read);
            if (file.kind == WebFile::Page) scanSpecialComments(head(in), block.fields);
            store::TCompress compressor;
            compressor.OnYield = yield;
            platform::MemoryStream out;
            if (!collectors_.empty() && file.kind == WebFile::Page) {
                // Read once: the same bytes are compressed and collected.
                platform::MemoryStream page;
                in.seek(0);
                platform::copyStream(in, page, in.size());
                compressor.CompressStream(out, page, store::cmLZH);
                // One entry per collector, in their order: compileWeb pairs kept[c] with
                // Collectors[c] by index, so a null from keep() has to be stored too.
                for (const PageCollector* c : collectors_)
                    block.kept.push_back(c->keep(file.name, page.bytes(), block.fields));
            } else {
                compressor.CompressStream(out, in, store::cmLZH);
            }
            block.bytes = out.take();
        }
        if (file.kind == WebFile::Gif) fs::remove(source);
        return block;
    }

private:
    // Reads one byte more than the span, so the scan can tell a longer page from one that just
    // fits. A page of 32000 bytes is scanned whole; one of 50000 arrives as 32001 bytes, of which
    // 31999 are scanned.
    static std::vector<std::uint8_t> head(platform::FileStream& in) {
        std::vector<std::uint8_t> bytes(
            static_cast<std::size_t>(std::min<std::int64_t>(in.size(), SpecialCommentSpan + 1)));
        in.seek(0);
        in.readExact(bytes);
        return bytes;
    }

    const std::vector<WebFile>& files_;
    platform::GifConverter* gifs_;
    const ScratchFolder& scratch_;
    const std::vector<PageCollector*>& collectors_;
};

// Workers take files in walk order and make their blocks. They run ahead of
// the block being written by at most a budget of input bytes (and always by
// a file per worker), so memory stays bounded whatever the size of the web,
// while one slow file does not leave the others idle.
class BlockPipeline {
public:
    static constexpr std::int64_t BudgetPerJob = 1 << 20;

    BlockPipeline(const BlockMaker& maker, const std::vector<WebFile>& files, WorkerSlots& slots,
                  unsigned jobs, const std::atomic<bool>* cancel)
        : maker_(maker), files_(files), jobs_(jobs), budget_(BudgetPerJob * jobs), cancel_(cancel),
          slots_(slots) {
        // When a constructor throws, the destructor does not run, and destroying a joinable
        // std::thread ends the process. So the threads already started are stopped and joined
        // here.
        try {
            for (unsigned w = 0; w < jobs; ++w) workers_.emplace_back([this, w] { work(w); });
        } catch (...) {
            // The system refused a thread: the ones running use this object.
            stop();
            throw;
        }
    }
    ~BlockPipeline() { stop(); }
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // The block of file `index` (taken in order), waiting in short steps.
    Block take(std::size_t index, const std::function<void()>& whileWaiting) {
        std::unique_lock lock(mutex_);
        while (!blocks_.contains(index)) {
            // Unlocked while the callback runs, since it may take long or throw on a cancel, and
            // workers need the mutex to hand in their blocks.
            lock.unlock();
            whileWaiting();
            lock.lock();
            // Wakes when the block arrives, or after about 20 ms so that whileWaiting is called
            // again during a slow file.
            made_.wait_for(lock, std::chrono::milliseconds(20),
                           [&] { return blocks_.contains(index); });
        }
        Block block = std::move(blocks_.extract(index).mapped());
        // Both changes can let a worker past mayTake(): the file window moves up and the file's
        // input bytes leave the budget. All workers are woken, as there may be room for several.
        taken_ = index + 1;
        ahead_ -= files_[index].size;
        wanted_.notify_all();
        return block;
    }

private:
    // A waiting worker leaves at once; one busy compressing leaves at its next yield, which throws
    // once stop_ is set.
    void stop() {
        {
            // stop_ is atomic, yet it is set under the mutex: otherwise a worker that had just
            // tested it and not begun to wait could miss the notification, and join() would hang.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wanted_.notify_all();
        for (auto& w : workers_) w.join();
    }

    void work(unsigned worker) {
        auto yield = [this] {
            if (stop_ || (cancel_ && *cancel_)) throw ECompileCanceled();
        };
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex_);
                // The order of the tests matters: mayTake() reads files_[next_], so the end of the
                // list must be ruled out first.
                wanted_.wait(lock, [&] { return stop_ || next_ >= files_.size() || mayTake(); });
                if (stop_ || next_ >= files_.size()) return;
                index = next_++;
                ahead_ += files_[index].size;
            }
            Block block;
            try {
                // Held only while a block is made, not while waiting for work, so the collectors'
                // threads can use the slot meanwhile.
                const WorkerSlots::Held slot(&slots_);
                block = maker_.make(index, worker, yield);
            } catch (...) {
                // An exception leaving a thread function ends the process, so it travels in the
                // block. compileWeb rethrows it when this file's turn comes, after the files
                // before it.
                block.error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            blocks_.emplace(index, std::move(block));
            made_.notify_all();
        }
    }

    // Called with the mutex held. The first test ignores size; without it a file larger than the
    // budget would never be taken and take() would wait for ever. With 4 jobs and 10 blocks taken,
    // files 10 to 13 may go at once, while file 14 must fit the budget of 4194304 bytes along with
    // those ahead.
    bool mayTake() const {
        return next_ < taken_ + jobs_ || ahead_ + files_[next_].size <= budget_;
    }

    const BlockMaker& maker_;
    const std::vector<WebFile>& files_;
    std::map<std::size_t, Block> blocks_; // made and not yet taken, by file
    std::size_t jobs_;
    std::int64_t budget_;
    std::int64_t ahead_ = 0; // input bytes of the files taken and not yet written
    const std::atomic<bool>* cancel_;
    WorkerSlots& slots_;
    std::mutex mutex_;
    std::condition_variable wanted_, made_;
    std::size_t next_ = 0, taken_ = 0;
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> workers_;
};

// Refuses, before anything is written, a web the store's format cannot
// hold. Its files are counted at their own size, the most a block takes (a
// file coding does not shrink is stored as it is), so a web that passes
// always fits; one that fails might fit compressed, but whether it does
// is known only at the end of a long compile.
void checkStoreLimits(const std::vector<WebFile>& files, std::int64_t bytes, std::int64_t program) {
    std::int64_t directory = 0;
    for (const WebFile& f : files) {
        if (f.name.size() > store::MaxNameBytes)
            throw store::EStoreError("The web cannot be compiled: the name " + f.name + " is " +
                                     std::to_string(f.name.size()) +
                                     " bytes long, and a stored name may have at most " +
                                     std::to_string(store::MaxNameBytes));
        directory += store::DirectoryBytesPerEntry + std::int64_t(f.name.size());
    }
    const std::int64_t whole = program + bytes + directory;
    if (whole > store::MaxStoreBytes)
        throw store::EStoreError(
            "The web is too large to compile: the program and its " + std::to_string(files.size()) +
            " files take " + std::to_string(whole / 1000000) +
            " MB, and a compiled web holds at most 2147 MB (its offsets are 32-bit numbers)");
}

void copyProgram(const fs::path& program, platform::Stream& out) {
    platform::FileStream in(program.string(), platform::FileStream::Mode::Read);
    if (store::hasWebTrailer(in))
        throw store::EStoreError("The program " + program.string() + " already carries a web");
    in.seek(0);
    platform::copyStream(in, out, in.size());
}

// A target inside the web may be a web compiled there before, which the new
// one replaces and leaves out; any other file of the web is the author's,
// and the compile is refused before anything is written.
void leaveOutTarget(std::vector<WebFile>& files, const fs::path& target) {
    auto same = [&](const WebFile& f) {
        std::error_code ec;
        // Compares the files themselves, not the spelling of their paths. A target that does not
        // exist yet simply does not match.
        return fs::equivalent(f.path, target, ec);
    };
    auto it = std::find_if(files.begin(), files.end(), same);
    if (it == files.end()) return;
    bool compiled = false;
    try {
        platform::FileStream in(target.string(), platform::FileStream::Mode::Read);
        compiled = store::hasWebTrailer(in);
    } catch (const platform::EStreamError&) {
    }
    if (!compiled)
        throw store::EStoreError("Cannot write " + target.string() + ": it is " + it->name +
                                 " of the web being compiled");
    files.erase(it);
}

store::WebOptions optionsRecord(const CompileRequest& request) {
    store::WebOptions o = request.Options.Viewer;
    o.OwnerNumber = request.OwnerNumber;
    o.StartPage = request.StartFile.filename().string();
    o.WebCaption = request.Options.WebCaption;
    o.ServerAddr = request.Options.ServerAddr;
    o.WebFlags = webFlags(request.Options);
    // Without expiry the date is stored as zero, so a date left over in the options cannot change
    // the bytes.
    o.ExpiryDate = request.Options.Expires ? request.Options.ExpiryDate : 0.0;
    return o;
}

} // namespace

unsigned defaultJobs() {
    // hardware_concurrency() returns 0 when the count is unknown, and a compile needs at least one
    // worker.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<WebFile> listWeb(const fs::path& root) {
    Listing listing;
    walk(root, "", listing);
    return std::move(listing.files);
}

std::optional<fs::path> startPageOf(const fs::path& folder) {
    std::optional<fs::path> first;
    try {
        // A page directly in the folder wins even when a subfolder is walked earlier: with
        // ABOUT\A.HTM and INDEX.HTM, the first is only remembered and the second is returned.
        for (const WebFile& f : listWeb(folder)) {
            if (f.kind != WebFile::Page) continue;
            if (f.name.find('\\') == std::string::npos) return f.path;
            if (!first) first = f.path;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return first;
}

CompileReport compileWeb(const CompileRequest& request, const CompileEvents& events) {
    auto cancelled = [&] { return events.cancel && *events.cancel; };
    // Events come first, so a cancel set while they are processed takes effect in the same call.
    auto yield = [&] {
        if (events.onYield) events.onYield();
        if (cancelled()) throw ECompileCanceled();
    };
    if (fs::is_directory(request.Target))
        throw store::EStoreError("Cannot write " + request.Target.string() + ": it is a folder");
    // Writing over the program would turn the authoring program itself into
    // the web, and leave none to compile with.
    std::error_code ec;
    if (fs::equivalent(request.Target, request.Program, ec))
        throw store::EStoreError("Cannot write " + request.Target.string() +
                                 ": it is the program the web is appended to");
    // Made absolute first, since a bare file name has no parent path to list.
    fs::path root = fs::absolute(request.StartFile).parent_path();
    CompileReport report;
    report.files = listWeb(root);
    // Done before the sizes are added up, so a replaced web counts neither against the limit nor
    // in the progress.
    leaveOutTarget(report.files, request.Target);
    std::int64_t total = 0, done = 0;
    for (const auto& f : report.files) total += f.size;
    // A program that cannot be read is reported as it is copied.
    const auto program = fs::file_size(request.Program, ec);
    checkStoreLimits(report.files, total, ec ? 0 : static_cast<std::int64_t>(program));

    platform::SaveFile out(request.Target.string());
    copyProgram(request.Program, out);
    store::TCompress unused; // the blocks come compressed
    store::WebWriter writer(out, unused);
    // Declared before the pipeline and so destroyed after it, when the workers are joined and none
    // can still be writing here.
    ScratchFolder scratch;
    BlockMaker maker(report.files, request.Gifs, scratch, request.Collectors);
    const unsigned jobs = request.Jobs ? request.Jobs : defaultJobs();
    WorkerSlots slots(jobs);
    for (PageCollector* c : request.Collectors) c->start(slots);
    std::optional<BlockPipeline> pipeline;
    if (jobs > 1) pipeline.emplace(maker, report.files, slots, jobs, events.cancel);
    // With one job this thread is the worker.
    const auto makeHere = [&](std::size_t i) {
        const WorkerSlots::Held slot(&slots);
        return maker.make(i, 0, yield);
    };

    // Indexed like report.files, so that list must keep its size and order until the erase at the
    // end.
    std::vector<bool> leftOut(report.files.size());
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const WebFile& file = report.files[i];
        yield();
        Block block = pipeline ? pipeline->take(i, yield) : makeHere(i);
        if (block.error) std::rethrow_exception(block.error);
        if (events.onFile) events.onFile(file.path);
        if (!block.warning.empty()) {
            leftOut[i] = true;
            report.warnings.push_back(block.warning);
            if (events.onWarning) events.onWarning(block.warning);
        } else {
            writer.addBlock(file.name, block.bytes, std::move(block.fields));
            if (file.kind == WebFile::Page)
                for (std::size_t c = 0; c < block.kept.size(); ++c)
                    request.Collectors[c]->addPage(file.name, std::move(block.kept[c]));
        }
        // A file left out counts as well, so done reaches total.
        done += file.size;
        if (events.onProgress) events.onProgress(done, total);
    }
    // Joins the workers, which hold a reference to report.files, before that list is changed
    // below.
    pipeline.reset();
    // Collectors finish in request order, so their entries follow the files in a fixed order,
    // whichever is ready first.
    for (PageCollector* c : request.Collectors) {
        if (auto extra = c->finish(yield))
            writer.addBlock(std::move(extra->name), extra->writeBlock);
    }
    report.busiestWorkers = slots.busiest();

    report.options = optionsRecord(request);
    writer.finish(report.options);
    report.directory = writer.takeDirectory();
    // The stored files only, without copying their paths.
    std::erase_if(report.files,
                  [&](const WebFile& f) { return leftOut[std::size_t(&f - report.files.data())]; });
    // The last look at the cancel flag. After it only an exception, such as one from beforeCommit,
    // keeps the target from being replaced.
    if (cancelled()) throw ECompileCanceled();
    if (events.beforeCommit) events.beforeCommit(report);
    out.commit(0755);
    return report;
}

} // namespace compiler
