// The portable compiled web beside the normal one: the size the runtime
// adds, the first start (which unpacks it into an empty cache) and later
// starts (which use it), each a whole process from its launch to the first
// painted page (splash off, as with a context number).
//
//   bench_portable COMPILE_TOOL QUILLPOST DEMO_WEB [RUNS]
#include "bench/shell/StartTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchstart::Figure;

// Both webs are built with the same arguments but for --portable, so the difference in their sizes
// is what that option adds.
QString compile(const QString& tool, const QString& demo, const QString& quillpost,
                const QString& out, bool portable) {
    QStringList args = {demo + "/quillpost.htm", "-o", out, "--stub", quillpost};
    if (portable) args << "--portable";
    QProcess p;
    p.start(tool, args);
    // Ten minutes in milliseconds; without an argument QProcess would stop waiting after 30
    // seconds.
    p.waitForFinished(600000);
    if (p.exitCode() != 0) std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s COMPILE_TOOL QUILLPOST DEMO_WEB [RUNS]\n", argv[0]);
        return 1;
    }
    const QString tool = argv[1], quillpost = argv[2], demo = argv[3];
    // Text that is no number gives 0 from atoi, which max raises to a single run, as it does a
    // negative count.
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 15;
    // Deleted with its contents when main returns, taking both webs, the settings and the cache
    // along.
    QTemporaryDir tmp;
    const QString normal = compile(tool, demo, quillpost, tmp.filePath("normal"), false);
    const QString portable = compile(tool, demo, quillpost, tmp.filePath("portable"), true);
    const QString cache = tmp.filePath("cache");
    // Starts from the caller's environment and redirects only settings and cache, so the measured
    // programs neither use nor change the user's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", tmp.filePath("config"));
    env.insert("XDG_CACHE_HOME", cache);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    const auto nothing = [] {};
    // Removes the folder itself, not just its contents. Before the first launch there is no such
    // folder, and the call then has nothing to do.
    const auto emptyCache = [&] { QDir(cache).removeRecursively(); };

    const QStringList args = {"1", "--exit-after-paint"};
    // All three series share one cache folder. The one that empties it comes last, so it cannot
    // take the unpacked runtime away from the later starts.
    const Figure later = benchstart::starts(portable, args, runs, env, nothing);
    const Figure plain = benchstart::starts(normal, args, runs, env, nothing);
    const Figure first = benchstart::starts(portable, args, runs, env, emptyCache);
    const double mb = 1024.0 * 1024.0;
    const qint64 normalSize = QFileInfo(normal).size(), portableSize = QFileInfo(portable).size();
    std::printf("demo web, normal    %7.2f MB\n", normalSize / mb);
    std::printf("demo web, portable  %7.2f MB (%.2f MB more; goal at most 25)\n", portableSize / mb,
                (portableSize - normalSize) / mb);
    std::printf("start to first paint, ms (median / best of %d)\n", runs);
    std::printf("  normal web                 %7.1f / %7.1f\n", plain.median, plain.best);
    std::printf("  portable, first (unpacks)  %7.1f / %7.1f (goal under 2000)\n", first.median,
                first.best);
    // The signed figure compares medians only: 430 ms against 400 ms prints +30.0.
    std::printf("  portable, later            %7.1f / %7.1f (%+.1f beside normal; goal within "
                "50)\n",
                later.median, later.best, later.median - plain.median);
    return 0;
}
