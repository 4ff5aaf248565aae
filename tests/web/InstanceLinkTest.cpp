#include "web/InstanceLink.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using web::InstanceLink;

namespace {

// The name this test's processes pretend to be started from, one per test
// so that tests run side by side never meet.
QString executable() {
    return QStringLiteral("/tmp/quillpost-link-test/%1-%2.exe")
        .arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
        .arg(QCoreApplication::applicationPid());
}

// Another process that starts as the first instance does: it claims the
// lock, begins to answer hand-offs after `startUp` milliseconds and prints
// each context number it receives.
class Answerer {
public:
    explicit Answerer(int startUp = 0) {
        process.start(QCoreApplication::applicationFilePath(),
                      {"--answer", executable(), QString::number(startUp)});
        ready = nextLine() == "first" && (startUp > 0 || nextLine() == "listening");
    }
    ~Answerer() {
        process.kill();
        process.waitForFinished();
    }
    QString nextLine() {
        if (!process.canReadLine()) process.waitForReadyRead(5000);
        return QString::fromLatin1(process.readLine().trimmed());
    }
    QProcess process;
    bool ready = false;
};

TEST(InstanceLink, NamesDifferByExecutable) {
    EXPECT_NE(InstanceLink::serverName("/a/web1.exe"), InstanceLink::serverName("/a/web2.exe"));
    EXPECT_EQ(InstanceLink::serverName("/a/web1.exe"),
              InstanceLink::serverName("/a/b/../web1.exe"));
}

TEST(InstanceLink, ContextReachesTheRunningProcess) {
    Answerer first;
    ASSERT_TRUE(first.ready);
    InstanceLink second(executable());
    EXPECT_FALSE(second.listen()); // the first one answers already
    ASSERT_TRUE(second.handOff(1234));
    EXPECT_EQ(first.nextLine(), "1234");
    ASSERT_TRUE(second.handOff(0));
    EXPECT_EQ(first.nextLine(), "0");
    EXPECT_FALSE(InstanceLink("/tmp/quillpost-link-test/other.exe").handOff(1, 500));
}

TEST(InstanceLink, ASocketAndLockLeftByACrashDoNotStopTheNextStart) {
    {
        Answerer crashed;
        ASSERT_TRUE(crashed.ready);
        ::kill(static_cast<pid_t>(crashed.process.processId()), SIGKILL);
        crashed.process.waitForFinished();
    }
    InstanceLink next(executable());
    EXPECT_FALSE(next.handOff(5, 500));
    EXPECT_TRUE(next.claimFirst(5, 5000));
    EXPECT_TRUE(next.first());
    EXPECT_TRUE(next.listen());
}

// The first holds the lock while it starts up: a later start waits for it
// to answer instead of taking itself for the first.
TEST(InstanceLink, ALaterStartWaitsForTheFirstToStartUp) {
    Answerer first(500);
    ASSERT_TRUE(first.ready);
    InstanceLink later(executable());
    EXPECT_FALSE(later.claimFirst(77));
    EXPECT_FALSE(later.first());
    EXPECT_EQ(first.nextLine(), "listening");
    EXPECT_EQ(first.nextLine(), "77");
}

int answer(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstanceLink link(QString::fromLocal8Bit(argv[2]));
    QTextStream out(stdout);
    QObject::connect(&link, &InstanceLink::contextReceived,
                     [&](qint32 context) { out << context << Qt::endl; });
    out << (link.claimFirst(0, 0) ? "first" : "second") << Qt::endl;
    QThread::msleep(QString::fromLocal8Bit(argv[3]).toULong());
    out << (link.listen() ? "listening" : "refused") << Qt::endl;
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--answer") return answer(argc, argv);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
