// Compile throughput on a generated web: our LZH alone, the compiler on one
// thread and on every core (MB are 10^6 bytes of input), beside tar -czf and
// xz -6 -T0 over the same folder; and the compiler's peak memory on webs of
// two sizes.
//
//   bench_compile [MB]        (default 50)

#include "Corpus.h"

#include "compiler/WebCompiler.h"
#include "platform/QtGifConverter.h"
#include "platform/Stream.h"
#include "store/Compress.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The byte count is the base for every rate and percentage in the table. It takes in the start
// page and leaves out the marker file.
struct Web {
    fs::path dir;
    std::int64_t bytes = 0;
};

// Written once per size; a marker file names what is there.
Web generate(const fs::path& dir, std::size_t megabytes) {
    // The size is part of the marker, so a folder filled for another size does not pass for this
    // one.
    const std::string marker = "files of " + std::to_string(megabytes) + " MB";
    Web web{dir, 0};
    std::ifstream m(dir / ".generated");
    std::string line;
    // A missing, empty or different marker means the folder can't be reused. It is emptied first,
    // so that files of an earlier web don't mix with the new ones and get counted below.
    if (!std::getline(m, line) || line != marker) {
        fs::remove_all(dir);
        // The shift passes the size in units of 2^20, so 50 becomes 52,428,800, while the printed
        // figures divide by 10^6.
        auto files = corpus::web(megabytes << 20);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const char* ext = files[i].kind == "html"  ? ".htm"
                              : files[i].kind == "bmp" ? ".bmp"
                                                       : ".png";
            // The remainder spreads the files over twenty folders and the running number keeps
            // names unique: file 43 goes to part3 as f43 with its extension.
            fs::path p = dir / ("part" + std::to_string(i % 20)) / ("f" + std::to_string(i) + ext);
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary)
                .write(reinterpret_cast<const char*>(files[i].data.data()),
                       static_cast<std::streamsize>(files[i].data.size()));
        }
        std::ofstream(dir / "index.htm") << "<HTML><BODY>Start</BODY></HTML>\r\n";
        // Written last, so a run that stops halfway leaves no marker and the next run starts over.
        std::ofstream(dir / ".generated") << marker << "\n";
    }
    // Summed from the disk on both paths, so a reused web gives the same total as a new one.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != ".generated") web.bytes += e.file_size();
    return web;
}

// Returns the shortest of the runs, the one least disturbed by other load on the machine. The work
// is executed `repeats` times, so it must reset or overwrite whatever it leaves behind.
double seconds(const std::function<void()>& run, int repeats = 2) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Any status but 0 throws, which ends the benchmark through the handler in main instead of timing
// a command that failed.
void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Both figures refer to the input: 50,000,000 bytes in 2 s with 20,000,000 out print as 25.0 MB/s
// and 40.0%.
void row(const std::string& what, const Web& web, double s, std::int64_t out) {
    std::printf("%-34s %8.2f s %8.1f MB/s %10.1f MB out (%.1f%%)\n", what.c_str(), s,
                web.bytes / 1e6 / s, out / 1e6, 100.0 * out / web.bytes);
}

// Our coder alone, every file of the web from memory, on `jobs` threads
// taking files in any order: the ceiling the compiler's ordered pipeline is
// measured against, at the same moment of the machine's load.
void lzhAlone(const Web& web, unsigned jobs) {
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(web.dir)) {
        if (!e.is_regular_file() || !compiler::storedKind(e.path().filename().string())) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::atomic<std::int64_t> out = 0;
    double s = seconds([&] {
        out = 0;
        std::atomic<std::size_t> next = 0;
        auto work = [&] {
            for (std::size_t i; (i = next++) < files.size();) {
                platform::MemoryStream source(files[i]), target;
                store::TCompress().CompressStream(target, source, store::cmLZH);
                out += target.size();
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(work);
        work();
        for (auto& t : threads) t.join();
    });
    row("LZH blocks alone, " + std::to_string(jobs) + " thread" + (jobs > 1 ? "s" : ""), web, s,
        out);
}

compiler::CompileRequest request(const Web& web, const fs::path& work, unsigned jobs,
                                 platform::GifConverter& gifs) {
    compiler::CompileRequest r;
    r.StartFile = web.dir / "index.htm";
    r.Program = work / "stub";
    r.Target = work / "compiled";
    r.Jobs = jobs;
    r.Gifs = &gifs;
    return r;
}

// Peak resident memory of quillpost-compile on a web, in MB, without the
// search index (which grows with the pages by nature).
double peakMemory(const Web& web, const fs::path& work, unsigned jobs) {
    // A child process is needed because wait4 reports the peak of this one child, whereas the
    // figure for all ended children would be the largest among them, tar and xz included.
    pid_t pid = fork();
    // The environment is changed in the child only, so the compiles in this process keep the
    // user's setting.
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
        std::string j = std::to_string(jobs);
        execl(QP_COMPILE_TOOL, QP_COMPILE_TOOL, (web.dir / "index.htm").c_str(), "-o",
              (work / "by-tool").c_str(), "--stub", (work / "stub").c_str(), "--jobs", j.c_str(),
              "--no-index", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output
        // inherited from the parent, and the code 127 makes the parent throw.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the tool failed");
    // Linux gives ru_maxrss in units of 1024 bytes: 204,800 becomes 200.0.
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 50;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const fs::path work = fs::temp_directory_path() / "quillpost-bench-compile";
    fs::create_directories(work);
    std::ofstream(work / "stub", std::ios::binary) << "MZ";
    try {
        Web web = generate(work / ("web-" + std::to_string(megabytes)), megabytes);
        std::printf("web: %.1f MB in %s; %u cores\n", web.bytes / 1e6, web.dir.c_str(), cores);
        lzhAlone(web, 1);
        platform::QtGifConverter gifs;
        std::vector<unsigned> jobs = {1};
        for (unsigned j : {2u, 4u, 8u})
            if (j < cores) jobs.push_back(j);
        jobs.push_back(cores);
        double one = 0;
        for (unsigned j : jobs) {
            auto r = request(web, work, j, gifs);
            double s = seconds([&] { compiler::compileWeb(r); });
            if (j == 1) one = s;
            row("quillpost compile, " + std::to_string(j) + " thread" + (j > 1 ? "s" : ""), web, s,
                static_cast<std::int64_t>(fs::file_size(r.Target)));
            if (j > 1)
                std::printf("%34s speed-up %.2f (%.2f per thread)\n", "", one / s, one / s / j);
            if (j > 1) lzhAlone(web, j);
        }
        const std::string dir = "'" + web.dir.string() + "'";
        const fs::path tgz = work / "web.tar.gz", txz = work / "web.tar.xz";
        double gz = seconds([&] { shell("tar -czf '" + tgz.string() + "' -C " + dir + " ."); });
        row("tar -czf (gzip -6)", web, gz, static_cast<std::int64_t>(fs::file_size(tgz)));
        double xz = seconds(
            [&] { shell("tar -cf - -C " + dir + " . | xz -6 -T0 > '" + txz.string() + "'"); });
        row("tar -cf - | xz -6 -T0", web, xz, static_cast<std::int64_t>(fs::file_size(txz)));
        Web quarter = generate(work / ("web-" + std::to_string(megabytes / 4)), megabytes / 4);
        std::printf("peak memory of quillpost-compile --jobs %u: %.1f MB for %.0f MB, %.1f MB for "
                    "%.0f MB\n",
                    cores, peakMemory(quarter, work, cores), quarter.bytes / 1e6,
                    peakMemory(web, work, cores), web.bytes / 1e6);
    } catch (const std::exception& e) {
        std::cerr << "bench_compile: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
