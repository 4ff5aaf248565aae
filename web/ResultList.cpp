#include "web/ResultList.h"

#include "platform/TextCase.h"
#include "store/WebDirectory.h"

namespace web {

TResultList::~TResultList() {
    while (!Items_.empty()) Items_.pop_back();
}

int TResultList::IndexOf(std::string_view Key) const {
    const std::string Wanted = platform::asciiUpper(Key);
    for (std::size_t I = 0; I < Items_.size(); ++I)
        if (platform::asciiUpper(Items_[I].Key) == Wanted) return static_cast<int>(I);
    return -1;
}

void TResultList::Delete(int Index) {
    Items_.erase(Items_.begin() + Index);
}

void TResultList::Add(std::string Key, TResults Results) {
    Items_.push_back({std::move(Key), std::move(Results)});
}

void StackResults(std::unique_ptr<TResultList>& ResultStack, const std::string& ActionText,
                  TResults Results) {
    if (!ResultStack) ResultStack = std::make_unique<TResultList>();
    std::string Key = ActionText.size() > 6 ? ActionText.substr(6) : std::string();
    if (const int Old = ResultStack->IndexOf(Key); Old >= 0) ResultStack->Delete(Old);
    ResultStack->Add(std::move(Key), std::move(Results));
}

TResults CollectResults(const TResultList* ResultStack) {
    TResults All;
    if (!ResultStack) return All;
    for (const TResultList::Item& Item : ResultStack->Items())
        All.insert(All.end(), Item.Results.begin(), Item.Results.end());
    return All;
}

std::string ResultFileText(const TResults& Lines) {
    std::string Text;
    for (const std::string& Line : Lines) Text += Line + "\r\n";
    return Text;
}

} // namespace web
