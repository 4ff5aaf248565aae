#pragma once

#include <QString>

namespace web {

// The user's settings, kept by QSettings for the organisation "Quillpost":
// the web browser ("W"), the HTML editor ("E") and the first-run marker
// ("U"). Writes that fail are ignored; nothing else is kept between runs.
namespace Settings {

QString browser();
void setBrowser(const QString& path);
QString editor();
void setEditor(const QString& path);
// True once the demonstration page has been shown on a first run.
bool firstRunDone();
void setFirstRunDone();

} // namespace Settings

} // namespace web
