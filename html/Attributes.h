#pragma once

#include "html/HtmlSymbols.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace html {

// One attribute of the current tag as the scanner read it.
struct TAttribute {
    THtmlSymbol Which = syUnknownAttr;
    std::int32_t Value = 0; // numeric reading of the text, 0 when it does not convert
    std::string Name;       // the text as written (empty without "=")

    TAttribute() = default;
    TAttribute(THtmlSymbol Which, std::int32_t Value, std::string Name)
        : Which(Which), Value(Value), Name(std::move(Name)) {}

    // Value brought into [Lo, Hi]. A page may write any number; the layout
    // takes each one only in the range it can hold, so no sum or step of
    // them overflows. Every number read from a page goes through here.
    int Bounded(int Lo, int Hi) const {
        return static_cast<int>(std::clamp<std::int32_t>(Value, Lo, Hi));
    }
};

// The attributes of one tag, in source order.
class TAttributeList {
public:
    // The first attribute with that symbol, or nullptr.
    const TAttribute* Find(THtmlSymbol Sym) const;
    // The first such attribute's value in [Lo, Hi], or Absent without one.
    int Number(THtmlSymbol Sym, int Absent, int Lo, int Hi) const {
        const TAttribute* A = Find(Sym);
        return A ? A->Bounded(Lo, Hi) : Absent;
    }

    void Add(TAttribute A) { Items.push_back(std::move(A)); }
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
    bool empty() const { return Items.empty(); }
    const TAttribute& operator[](int I) const { return Items[static_cast<std::size_t>(I)]; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    std::vector<TAttribute> Items;
};

} // namespace html
