// main() of the test programs that need a Qt application: a QApplication for
// widgets, fonts and printers, or a QCoreApplication when built with
// QP_TEST_CORE_APPLICATION.
#ifdef QP_TEST_CORE_APPLICATION
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Headless unless another platform is asked for, also when the build
    // lists the tests and no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same fonts on every machine, for this program and the tools it
    // starts: what a test measures or paints never depends on what else is
    // installed.
    qputenv("FONTCONFIG_FILE", QP_TEST_FONTS_CONF);
    // What the program leaves in the temporary folder on purpose (the result
    // file of a call) goes with the run's own folder.
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    // Settings written by a run of the tests never reach the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A web's splash would hold every window test for 1.5 s.
    qputenv("QUILLPOST_SPLASH_MS", "0");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
