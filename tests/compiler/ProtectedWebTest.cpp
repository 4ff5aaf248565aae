// A web compiled by quillpost-compile onto the built program, started as a
// reader starts it: a protected start page shows its alternate until the
// reader has a security library of the level it needs.

#include "WebFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace fixture;

namespace {

class ProtectedWeb : public WebTest {
protected:
    // Output and exit status of a program run to its end.
    std::pair<QString, int> run(const fs::path& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Tool and web share the installation's owner number through these.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(path("config").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(path("data").string()));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(program.string()), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()),
                p.exitCode()};
    }
    QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
};

TEST_F(ProtectedWeb, OpensForTheReaderWithALibraryOfTheLevel) {
    spit(web() / "index.htm", "<!--SecurityDLL=secure--><!--SecurityLevel=5-->"
                              "<!--SecurityAlternate=open.htm--><title>Members only</title>x");
    spit(web() / "open.htm", "<title>For everybody</title>y");
    // No --stub: the program beside the tool.
    auto [out, status] = run(QP_COMPILE_TOOL, {q(web() / "index.htm"), "-o", q(path("compiled"))});
    ASSERT_EQ(status, 0) << qPrintable(out);
    const fs::path grab = path("shot.png");

    std::tie(out, status) = run(path("compiled"), {"--grab", q(grab)});
    EXPECT_TRUE(out.contains("mode=web")) << qPrintable(out);
    EXPECT_TRUE(out.contains("title=For everybody")) << qPrintable(out);

    run(QP_COMPILE_TOOL, {"--make-security", "secure", "4", "-o", q(path("secure.so"))});
    std::tie(out, status) = run(path("compiled"), {"--grab", q(grab)});
    EXPECT_TRUE(out.contains("title=For everybody")) << qPrintable(out);

    run(QP_COMPILE_TOOL, {"--make-security", "secure", "5", "-o", q(path("secure.so"))});
    std::tie(out, status) = run(path("compiled"), {"--grab", q(grab)});
    EXPECT_TRUE(out.contains("title=Members only")) << qPrintable(out);

    // The reader's data folder serves as well as the program's.
    fs::create_directories(path("data") / "Quillpost" / "Quillpost");
    fs::rename(path("secure.so"), path("data") / "Quillpost" / "Quillpost" / "secure.so");
    std::tie(out, status) = run(path("compiled"), {"--grab", q(grab)});
    EXPECT_TRUE(out.contains("title=Members only")) << qPrintable(out);
}

} // namespace
