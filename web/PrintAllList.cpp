#include "web/PrintAllList.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace web {

std::vector<std::string> PrintAllList(const store::WebDirectory& Directory) {
    // The sort key is the number right-aligned in eight characters followed
    // by the name, so numbers up to 99,999,999 sort by value. The name is
    // kept apart: wider numbers would shift it within the key.
    std::vector<std::pair<std::string, std::string>> Keyed;
    for (const auto& Entry : Directory) {
        if (Entry.def.PrintSequence == 0) continue;
        char Number[16];
        std::snprintf(Number, sizeof Number, "%8u", static_cast<unsigned>(Entry.def.PrintSequence));
        Keyed.emplace_back(platform::asciiUpper(Number + Entry.name), Entry.name);
    }
    std::stable_sort(Keyed.begin(), Keyed.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    Keyed.erase(std::unique(Keyed.begin(), Keyed.end(),
                            [](const auto& A, const auto& B) { return A.first == B.first; }),
                Keyed.end());
    std::vector<std::string> Names;
    for (auto& [Key, Name] : Keyed) Names.push_back(std::move(Name));
    return Names;
}

} // namespace web
