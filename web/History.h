#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace web {

// The back stack: page names with the scroll position they were left at,
// newest last. The oldest is dropped beyond MaxCount.
class BackList {
public:
    static constexpr std::size_t MaxCount = 50;
    struct Item {
        std::string name;
        std::int32_t position = 0;
    };

    void PushBack(std::string name, std::int32_t position);
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const Item& operator[](std::size_t i) const { return items_[i]; }
    // Removes and returns the newest item; the list must not be empty.
    Item pop();

private:
    std::deque<Item> items_;
};

// The pages of the history box: display text and the name as loaded, newest
// first, at most MaxCount.
class PageHistory {
public:
    static constexpr std::size_t MaxCount = 100;
    struct Item {
        std::string text;
        std::string name;
    };

    // Records a page shown under `title` (its name when untitled). False
    // when it has the display text of the newest item and nothing changed.
    bool Add(const std::string& title, const std::string& name);
    std::size_t size() const { return items_.size(); }
    const Item& operator[](std::size_t i) const { return items_[i]; }

private:
    std::deque<Item> items_;
};

} // namespace web
