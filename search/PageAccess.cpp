#include "search/PageAccess.h"

#include "store/WebDirectory.h"

namespace search {

bool StoreAccess::opens(const std::string& name) {
    const int index = directory_.FindEntry(name);
    if (index < 0) return false;
    const store::TCompDef& def = directory_[static_cast<std::size_t>(index)].def;
    return def.SecurityDLL.empty() || granted_(def);
}

} // namespace search
