// The floor for the program's start: a Qt window with one label, ending
// after its first paint as `quillpost --exit-after-paint` does.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

class Hello : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        QTimer::singleShot(0, [] {
            std::puts("painted");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Hello hello("Hello, world");
    hello.resize(690, 414);
    hello.show();
    return app.exec();
}
