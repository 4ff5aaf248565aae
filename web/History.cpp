/*
 * Two bounded lists: the back stack grows at the end and drops from the front, the page history
 * grows at the front and drops from the back.
 */
#include "web/History.h"

namespace web {

void BackList::PushBack(std::string name, std::int32_t position) {
    items_.push_back({std::move(name), position});
    if (items_.size() > MaxCount) items_.pop_front();
}

BackList::Item BackList::pop() {
    Item item = std::move(items_.back());
    items_.pop_back();
    return item;
}

bool PageHistory::Add(const std::string& title, const std::string& name) {
    std::string text = title.empty() ? name : title;
    // Only the newest text is compared, so A, B, A keeps three items.
    if (!items_.empty() && items_.front().text == text) return false;
    items_.push_front({std::move(text), name});
    if (items_.size() > MaxCount) items_.pop_back();
    return true;
}

} // namespace web
