// Whole starts of a program to its first paint, as a reader meets them: from
// the launch of the process until it prints "painted" (--exit-after-paint),
// and the process's peak resident set.
//
//   bench_window_paint [--reps N] [--engine NAME] [--page NAME] PROGRAM [ARGUMENT...]
//
// Runs `PROGRAM ARGUMENT... --exit-after-paint` once to warm the file cache
// (and to pass the program's first run), then N times (default 7), and prints
// one line of key=value pairs: the median and best time to "painted", the
// median peak RSS and the median RSS when "painted" was read (what the page
// holds; the process is then on its way out, so it may have freed a little).
// What the process does after printing (freeing, ending) is not in the time. The settings go to a
// folder of the run's own (XDG_CONFIG_HOME), so the user's are never touched.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
    double paintMs = -1; // -1: never printed "painted"
    long peakKb = 0;
    long heldKb = 0; // resident when "painted" was read, before the process ends
};

// The resident set of a process now, from /proc (0 when it is gone).
long residentKb(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// One start; its standard output is read until "painted" or its end.
Run start(std::vector<std::string> command) {
    command.emplace_back("--exit-after-paint");
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    const auto begun = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Run run;
    std::string seen;
    char buffer[256];
    pollfd wait{out[0], POLLIN, 0};
    while (run.paintMs < 0 && poll(&wait, 1, 60000) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("painted\n") != std::string::npos) {
            run.paintMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
                    .count();
            run.heldKb = residentKb(child);
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
    return run;
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int usage() {
    std::fputs("usage: bench_window_paint [--reps N] [--engine NAME] [--page NAME] PROGRAM "
               "[ARGUMENT...]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 7;
    std::string engine = "quillpost-window", page;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (!std::strcmp(argv[i], "--reps"))
            reps = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--engine"))
            engine = argv[i + 1];
        else if (!std::strcmp(argv[i], "--page"))
            page = argv[i + 1];
        else
            return usage();
    }
    if (i >= argc || reps < 1) return usage();
    const std::vector<std::string> command(argv + i, argv + argc);
    if (page.empty())
        page = command.size() > 1 ? std::filesystem::path(command[1]).filename().string()
                                  : std::filesystem::path(command[0]).filename().string();

    char folder[] = "/tmp/qp-window-paint-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    start(command);
    std::vector<double> times;
    std::vector<long> peaks, held;
    for (int r = 0; r < reps; ++r) {
        const Run run = start(command);
        if (run.paintMs < 0) {
            std::printf("engine=%s page=%s status=failed\n", engine.c_str(), page.c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        times.push_back(run.paintMs);
        peaks.push_back(run.peakKb);
        held.push_back(run.heldKb);
    }
    std::filesystem::remove_all(folder);
    std::printf("engine=%s page=%s status=ok runs=%d paint_ms=%.1f best_ms=%.1f peak_rss_kb=%ld "
                "held_rss_kb=%ld\n",
                engine.c_str(), page.c_str(), reps, median(times),
                *std::min_element(times.begin(), times.end()), median(peaks), median(held));
    return 0;
}
