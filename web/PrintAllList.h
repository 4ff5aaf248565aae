#pragma once

#include "store/WebDirectory.h"

#include <string>
#include <vector>

namespace web {

// The pages of a web's print-all sequence in print order: by their
// "<!--PrintSequence=" number, pages with equal numbers by name; pages
// without a number are not part of it. A name met twice (in any case) is
// printed once.
std::vector<std::string> PrintAllList(const store::WebDirectory& Directory);

} // namespace web
