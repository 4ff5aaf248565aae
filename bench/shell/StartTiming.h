#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <vector>

namespace benchstart {

// One whole start of a program, from its launch until it reports its first
// paint on standard output ("painted", from --exit-after-paint).
inline double startMs(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        if (p.canReadLine() && p.readLine().startsWith("painted")) break;
        p.waitForReadyRead(5000);
        if (timer.elapsed() > 20000) break;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    p.waitForFinished(5000);
    return ms;
}

struct Figure {
    double median, best;
};

// RUNS starts after one that warms the file cache; `before` runs ahead of
// each, outside the time.
template <typename Before>
Figure starts(const QString& program, const QStringList& arguments, int runs,
              const QProcessEnvironment& env, Before before) {
    std::vector<double> ms;
    before();
    startMs(program, arguments, env);
    for (int i = 0; i < runs; ++i) {
        before();
        ms.push_back(startMs(program, arguments, env));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

inline Figure starts(const QString& program, const QStringList& arguments, int runs) {
    return starts(program, arguments, runs, QProcessEnvironment::systemEnvironment(), [] {});
}

} // namespace benchstart
