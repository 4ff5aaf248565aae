/*
 * Each call opens its own QSettings object and moves one string through it, so the functions share
 * no state in memory; a key that was never written reads as an empty string, which means the first
 * run is not done.
 */
#include "web/Settings.h"

#include <QSettings>

namespace web::Settings {

namespace {

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost");
}

QString read(const char* key) {
    return store().value(key).toString();
}

void write(const char* key, const QString& value) {
    QSettings s = store();
    s.setValue(key, value);
    s.sync();
}

} // namespace

QString browser() {
    return read("W");
}
void setBrowser(const QString& path) {
    write("W", path);
}
QString editor() {
    return read("E");
}
void setEditor(const QString& path) {
    write("E", path);
}
bool firstRunDone() {
    return !read("U").isEmpty();
}
void setFirstRunDone() {
    write("U", "1");
}

} // namespace web::Settings
