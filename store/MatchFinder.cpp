#include "store/MatchFinder.h"

#include <bit>
#include <cstring>

namespace store {

MatchFinder::MatchFinder() {
    left_.fill(Nil);
    right_.fill(Nil);
    parent_.fill(Nil);
}

int MatchFinder::commonPrefix(int a, int b, int from) const {
    const std::uint8_t* pa = text_.data() + a;
    const std::uint8_t* pb = text_.data() + b;
    for (int i = from; i < F; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, pa + i, 8);
        std::memcpy(&y, pb + i, 8);
        if (std::uint64_t d = x ^ y) {
            int n = i + std::countr_zero(d) / 8;
            return n < F ? n : F;
        }
    }
    return F;
}

void MatchFinder::setShare(int node) {
    if (node == Nil) return;
    int p = parent_[node];
    share_[node] = p < N ? static_cast<std::uint8_t>(commonPrefix(node, p, 0)) : 0;
}

void MatchFinder::replaceChild(int parent, int oldChild, int newChild) {
    if (right_[parent] == oldChild) {
        right_[parent] = static_cast<std::int16_t>(newChild);
    } else {
        left_[parent] = static_cast<std::int16_t>(newChild);
    }
}

void MatchFinder::insert(int r) {
    left_[r] = right_[r] = Nil;
    matchLength_ = 0;
    int p = N + 1 + key(r);
    bool toRight = true;
    int known = -1; // bytes the key shares with p; -1 at the pseudo-parent
    for (;;) {
        int c = toRight ? right_[p] : left_[p];
        if (c == Nil) {
            (toRight ? right_ : left_)[p] = static_cast<std::int16_t>(r);
            parent_[r] = static_cast<std::int16_t>(p);
            share_[r] = static_cast<std::uint8_t>(known < 0 ? 0 : known);
            return;
        }
        // Derive the comparison with c from what c shares with p where that
        // settles it; compare bytes only where it does not.
        int length;
        int s = share_[c];
        if (known >= 0 && s < known) {
            length = s;
            toRight = !toRight;
        } else if (known >= 0 && s > known) {
            length = known;
        } else {
            length = commonPrefix(r, c, known < 0 ? 0 : known);
            if (length < F) toRight = text_[r + length] > text_[c + length];
        }
        if (length >= 3) {
            int distance = ((r - c) & (N - 1)) - 1;
            if (length > matchLength_ || (length == matchLength_ && distance < matchDistance_)) {
                matchLength_ = length;
                matchDistance_ = distance;
            }
        }
        if (length == F) {
            // Same 60 bytes: the new position takes the old one's place.
            left_[r] = left_[c];
            right_[r] = right_[c];
            parent_[r] = parent_[c];
            share_[r] = share_[c];
            parent_[left_[c]] = static_cast<std::int16_t>(r);
            parent_[right_[c]] = static_cast<std::int16_t>(r);
            replaceChild(parent_[c], c, r);
            parent_[c] = Nil;
            return;
        }
        p = c;
        known = length;
    }
}

void MatchFinder::remove(int p) {
    if (parent_[p] == Nil) return;
    int q;
    if (right_[p] == Nil) {
        q = left_[p];
    } else if (left_[p] == Nil) {
        q = right_[p];
    } else {
        // Two children: the in-order predecessor takes p's place.
        q = left_[p];
        if (right_[q] != Nil) {
            do q = right_[q];
            while (right_[q] != Nil);
            int qParent = parent_[q];
            right_[qParent] = left_[q];
            parent_[left_[q]] = static_cast<std::int16_t>(qParent);
            setShare(left_[q]);
            left_[q] = left_[p];
            parent_[left_[p]] = static_cast<std::int16_t>(q);
            setShare(left_[p]);
        }
        right_[q] = right_[p];
        parent_[right_[p]] = static_cast<std::int16_t>(q);
        setShare(right_[p]);
    }
    parent_[q] = parent_[p];
    replaceChild(parent_[p], p, q);
    parent_[p] = Nil;
    setShare(q);
}

} // namespace store
