// The program as readers get it: the demo web packed or compiled with the
// built quillpost as its stub, started as a process of its own.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", tmp.filePath("config"));
    }
    void TearDown() override {
        for (QProcess* p : running) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
    }
    QString path(const char* name) const { return tmp.filePath(name); }

    // Runs a tool to its end; its standard output.
    QString run(const QString& program, const QStringList& args, int* status = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << qPrintable(program);
        if (status) *status = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }
    QProcess* start(const QString& program, const QStringList& args) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        p->start(program, args);
        running.push_back(p);
        return p;
    }
    QString executable(const QString& file) {
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return file;
    }
    // The demo web compiled onto the program; empty when the compile failed.
    QString compiledDemo(const QStringList& options = {}) {
        int status = 1;
        const QString out = run(QP_COMPILE_TOOL,
                                QStringList{QString(QP_DEMO_WEB) + "/quillpost.htm", "-o",
                                            path("web"), "--stub", QP_QUILLPOST} +
                                    options,
                                &status);
        EXPECT_EQ(status, 0) << qPrintable(out);
        return status == 0 ? executable(path("web")) : QString();
    }
    // Waits until the file holds the line `times` times.
    bool waitForLine(const QString& file, const QString& line, int times = 1) {
        for (int waited = 0; waited < 15000; waited += 50) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly) &&
                QString::fromLatin1(f.readAll()).split('\n').count(line) >= times)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir tmp;
    QProcessEnvironment env;
    std::vector<QProcess*> running;
};

TEST_F(EndToEnd, APackedWebOpensAtItsStartPageInWebMode) {
    int status = 1;
    const QString out = run(QP_STORE_TOOL,
                            {"pack", QP_DEMO_WEB, path("demo"), "--stub", QP_QUILLPOST, "--start",
                             "QUILLPOST.HTM", "--caption", "Demo"},
                            &status);
    ASSERT_EQ(status, 0) << qPrintable(out);
    const QString report = run(executable(path("demo")), {"--grab", path("demo.png")}, &status);
    EXPECT_EQ(status, 0) << qPrintable(report);
    EXPECT_TRUE(report.contains("mode=web page=QUILLPOST.HTM title=Welcome to Quillpost"))
        << qPrintable(report);
    const QImage shot(path("demo.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 600);
    EXPECT_GE(shot.height(), 300);
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20u); // the page's pictures and text, not a blank window
    // The start page's background colour fills the middle of the window.
    EXPECT_EQ(QColor(shot.pixel(shot.width() * 85 / 100, shot.height() * 78 / 100)),
              QColor(0xFF, 0xFF, 0xF0));
}

TEST_F(EndToEnd, AuthoringModeOpensThePageNamedOnTheCommandLine) {
    int status = 1;
    const QString report =
        run(QP_QUILLPOST, {QString(QP_DEMO_WEB) + "/guide/links.htm", "--grab", path("a.png")},
            &status);
    EXPECT_EQ(status, 0) << qPrintable(report);
    EXPECT_TRUE(report.contains("mode=authoring")) << qPrintable(report);
    EXPECT_TRUE(report.contains("title=Links of every kind")) << qPrintable(report);
}

TEST_F(EndToEnd, OnlyTheFirstRunShowsTheDemonstrationPage) {
    int status = 1;
    QString report = run(QP_QUILLPOST, {"--grab", path("first.png")}, &status);
    EXPECT_TRUE(report.contains("mode=authoring")) << qPrintable(report);
    EXPECT_TRUE(report.contains("demoweb/quillpost.htm title=Welcome to Quillpost"))
        << qPrintable(report);
    report = run(QP_QUILLPOST, {"--grab", path("second.png")}, &status);
    EXPECT_TRUE(report.contains("mode=authoring page= title=\n")) << qPrintable(report);
}

TEST_F(EndToEnd, ALaterStartHandsItsContextToTheRunningWeb) {
    const QString web = compiledDemo();
    ASSERT_FALSE(web.isEmpty());
    int status = 1;
    const QString log = path("pages.log");
    QProcess* first = start(web, {"--log-pages", log});
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(waitForLine(log, "quillpost.htm"));

    // The second start ends at once, without a window, and the first shows
    // the page with that number.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(web, {"1234", "--log-pages", path("second.log")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(path("second.log")));
    EXPECT_TRUE(waitForLine(log, "GUIDE\\CONTEXT.HTM"));

    // Without a number the first shows its start page again.
    run(web, {}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(waitForLine(log, "quillpost.htm", 2));

    // "-1" opens an independent window.
    const QString painted = run(web, {"-1", "--exit-after-paint"}, &status);
    EXPECT_TRUE(painted.contains("painted")) << qPrintable(painted);
    EXPECT_FALSE(first->waitForFinished(100)); // the first runs on
}

// Starts of one web at the same moment: exactly one opens a window (the one
// that writes its log of pages), and every other hands over to it and ends.
TEST_F(EndToEnd, StartsAtTheSameMomentOpenExactlyOneWindow) {
    const QString web = compiledDemo();
    ASSERT_FALSE(web.isEmpty());
    constexpr int Starts = 20;
    std::vector<QProcess*> starts;
    for (int i = 0; i < Starts; ++i)
        starts.push_back(start(web, {"--log-pages", path("pages.log") + QString::number(i)}));
    const auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(), [](QProcess* p) {
            return p->state() == QProcess::NotRunning || p->waitForFinished(0);
        });
    };
    for (QDeadlineTimer deadline(60000); ended() < Starts - 1 && !deadline.hasExpired();)
        QThread::msleep(50);
    EXPECT_EQ(ended(), Starts - 1);
    for (QProcess* p : starts) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitCode(), 0) << qPrintable(p->readAllStandardError());
        }
    }
    QStringList windows;
    for (int i = 0; i < Starts; ++i)
        if (QFile::exists(path("pages.log") + QString::number(i))) windows << QString::number(i);
    ASSERT_EQ(windows.size(), 1) << qPrintable(windows.join(' '));
    // The start page once of its own and once for each start handed over.
    EXPECT_TRUE(waitForLine(path("pages.log") + windows[0], "quillpost.htm", Starts));
}

// Print All into a folder with little room: whichever write meets the end
// of the disk, the reader is told the disk is full, and no file is left.
// The small file system is a tmpfs in a mount namespace of the run's own.
TEST_F(EndToEnd, PrintAllOnAFullDiskSaysSo) {
    if (QProcess::execute("unshare", {"-Urm", "true"}) != 0)
        GTEST_SKIP() << "no mount namespace can be made here";
    const QString web = compiledDemo({"--print-all"});
    ASSERT_FALSE(web.isEmpty());
    const QString full = path("full");
    ASSERT_TRUE(QDir().mkpath(full));
    for (const char* size : {"20k", "40k", "60k", "100k"}) {
        int status = 0;
        const QString script =
            QString("mount -t tmpfs -o size=%1 tmpfs '%2' || exit 9; "
                    "'%3' --print-all '%2/all.pdf'; status=$?; ls -A '%2' | sed 's/^/left: /'; "
                    "exit $status")
                .arg(size, full, web);
        const QString out = run("unshare", {"-Urm", "sh", "-c", script}, &status);
        ASSERT_NE(status, 9) << qPrintable(out);
        EXPECT_EQ(status, 1) << size << qPrintable(out);
        EXPECT_TRUE(out.contains("quillpost: Cannot write " + full + "/all.pdf: the disk is full"))
            << size << qPrintable(out);
        EXPECT_FALSE(out.contains("left: ")) << size << qPrintable(out);
    }
}

// No one answers a message box in the runs for tests and benchmarks: its
// text goes to standard error and the run fails at once.
TEST_F(EndToEnd, UnattendedRunsEndOnAMessageInsteadOfWaiting) {
    QFile wide(path("wide.htm"));
    ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
    wide.write("<title>Wide</title><table><tr>");
    for (int i = 0; i < 40; ++i) wide.write("<td>cell</td>");
    wide.write("</tr></table><p>After the table");
    wide.close();
    // A program file whose last bytes claim a web that is not there.
    QFile damaged(path("damaged"));
    QFile program(QP_QUILLPOST);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && program.open(QIODevice::ReadOnly));
    damaged.write(program.readAll());
    damaged.write(QByteArray(64, 'x') + QByteArray("\xEF\x51\x2A\x01", 4));
    damaged.close();
    const QString table = "Table has too many Columns";
    const QString noWeb = "This program's web cannot be read";
    const struct {
        QString program;
        QStringList args;
        QString message;
    } cases[] = {
        {QP_QUILLPOST, {path("wide.htm"), "--grab", path("wide.png")}, table},
        {QP_QUILLPOST, {path("wide.htm"), "--exit-after-paint"}, table},
        {QP_QUILLPOST, {"--print", path("wide.htm"), path("wide.pdf")}, table},
        {executable(path("damaged")), {"--grab", path("damaged.png")}, noWeb},
        {executable(path("damaged")), {"--exit-after-paint"}, noWeb},
    };
    for (const auto& c : cases) {
        int status = 0;
        const QString out = run(c.program, c.args, &status);
        EXPECT_EQ(status, 1) << qPrintable(c.args.join(' ') + "\n" + out);
        EXPECT_TRUE(out.contains("quillpost: " + c.message)) << qPrintable(out);
    }
}

TEST_F(EndToEnd, HelpAndVersionNeedNoScreenAndUnknownOptionsAreRefused) {
    // As from a terminal without a display: Qt must not be asked for one.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    int status = 1;
    QString out = run(QP_QUILLPOST, {"--help"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains("Usage: quillpost")) << qPrintable(out);
    out = run(QP_QUILLPOST, {"--version"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains("Quillpost V1.34")) << qPrintable(out);
    out = run(QP_QUILLPOST, {"--bogus"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains("unknown option --bogus")) << qPrintable(out);
}

} // namespace
