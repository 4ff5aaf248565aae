#include "web/OwnerNumber.h"

#include <QRandomGenerator>
#include <QSettings>

namespace web {

std::int32_t installationOwnerNumber() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost");
    bool ok = false;
    const std::int32_t kept = settings.value("OwnerNumber").toInt(&ok);
    if (ok) return kept;
    const auto made = static_cast<std::int32_t>(QRandomGenerator::system()->generate());
    settings.setValue("OwnerNumber", made);
    settings.sync();
    // A number that cannot be kept would differ at every start, so webs and
    // libraries made on such an installation all carry 0 instead.
    return settings.status() == QSettings::NoError ? made : 0;
}

} // namespace web
