/*
 * Finds an attribute by linear scan; Add or Clear can invalidate the returned pointer.
 */
#include "html/Attributes.h"

namespace html {

const TAttribute* TAttributeList::Find(THtmlSymbol Sym) const {
    for (const auto& a : Items)
        if (a.Which == Sym) return &a;
    return nullptr;
}

} // namespace html
