#include "store/MatchFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

namespace {

// Byte order of the 8-byte comparisons below.
static_assert(std::endian::native == std::endian::little);

std::uint64_t byteSwap(std::uint64_t v) {
    return __builtin_bswap64(v);
}

std::uint64_t load64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The link on r's side of a node with links left and right, given r's and
// the node's bytes from their first difference on as big-endian numbers a
// and b; share becomes that child's share, of shareLeft and shareRight.
unsigned towards(std::uint64_t a, std::uint64_t b, unsigned left, unsigned right,
                 std::size_t shareLeft, std::size_t shareRight, std::size_t& share) {
#if defined(__x86_64__)
    // Conditional moves straight on the flags of the comparison: the next
    // level's loads wait on this link, and shifting a word by the flag took
    // five dependent steps more.
    unsigned next = left;
    share = shareLeft;
    asm("cmpq %[a], %[b]\n\tcmovbl %[right], %[next]\n\tcmovbq %[sr], %[share]"
        : [next] "+&r"(next), [share] "+&r"(share)
        : [a] "r"(a), [b] "r"(b), [right] "r"(right), [sr] "r"(shareRight)
        : "cc");
    return next;
#else
    share = a > b ? shareRight : shareLeft;
    return a > b ? right : left;
#endif
}

} // namespace

MatchFinder::MatchFinder() {
    links_.fill({{Nil, Nil}});
    share_.fill(0);
    parent_.fill(Nil);
    roots_.fill(Nil);
}

int MatchFinder::longCommonPrefix(int a, int b, int from) const {
#if defined(__SSE2__)
    // The strings already agree on 16 bytes or more here, and often run on
    // to the end: 64 bytes at once, with no loop whose end must be guessed.
    const std::uint8_t* pa = text_.data() + a + from;
    const std::uint8_t* pb = text_.data() + b + from;
    std::uint64_t equal = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 16 * i));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 * i));
        equal |= static_cast<std::uint64_t>(
                     static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))))
                 << (16 * i);
    }
    int n = from + std::countr_one(equal);
    return n < F ? n : F;
#else
    return commonPrefix(a, b, from);
#endif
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

MatchFinder::Descent MatchFinder::start(int r, int tree) {
    links_[r] = {{Nil, Nil}};
    Descent d{static_cast<unsigned>(r), static_cast<unsigned>(N + 1 + tree), roots_[tree]};
    d.back = static_cast<unsigned>(N - r);
    return d;
}

// One level of a descent. r shares `length` bytes with p and c shares
// `share` with p. With share the smaller, r and c part at byte share, where
// r has p's byte; otherwise they agree up to `length`. Either way the bytes
// from the lesser count on decide, with no branch on which case it is (that
// one was hard to guess). (r starts knowing nothing, so a root's share is
// never read.)
template <bool Scored>
inline void MatchFinder::step(Descent& d) {
    // The links, the children's shares and the text are read as separate
    // fields, all at once: unpacking them from one word put shifts between
    // the load and the choice of the next link, which the whole descent
    // waits on.
    unsigned c = d.c;
    const Links& cn = links_[c];
    unsigned left = cn.child[0], right = cn.child[1];
    std::size_t shareLeft = share_[left], shareRight = share_[right];
    const std::uint8_t* pr = text_.data() + d.r;
    const std::uint8_t* pc = text_.data() + c;
    std::size_t length = std::min(d.length, d.share);
    // c is added last: it is known later than length.
    const std::uint8_t* at = text_.data() + length;
    std::uint64_t x = load64(at + d.r);
    std::uint64_t y = load64(at + c);
    std::uint64_t diff = x ^ y;
    unsigned next;
    std::size_t share;
    // Laid out for the common case, where the first 8 bytes decide.
    if (__builtin_expect(diff != 0, 1)) {
        length += static_cast<unsigned>(__builtin_ctzll(diff)) / 8;
        next = towards(byteSwap(x), byteSwap(y), left, right, shareLeft, shareRight, share);
    } else {
        // Most strings that agree on those 8 bytes part within the next 8.
        std::uint64_t x2 = load64(at + d.r + 8);
        std::uint64_t y2 = load64(at + c + 8);
        std::uint64_t diff2 = x2 ^ y2;
        if (__builtin_expect(diff2 != 0, 1)) {
            length += 8 + static_cast<unsigned>(__builtin_ctzll(diff2)) / 8;
            next = towards(byteSwap(x2), byteSwap(y2), left, right, shareLeft, shareRight, share);
        } else {
            length = static_cast<std::size_t>(longCommonPrefix(
                static_cast<int>(d.r), static_cast<int>(c), static_cast<int>(length) + 16));
            next = towards(pr[length], pc[length], left, right, shareLeft, shareRight, share);
        }
    }
    d.share = share;
    // Best match so far as length * N + (N - 1 - distance): the larger wins,
    // and of equal lengths the nearer. (N - distance is (c - r) mod N, one
    // add and a mask with N - r at hand.)
    std::size_t near = (c + d.back) & (N - 1);
    if (length >= F) {
        // Same 60 bytes (the count may run past them): the new position takes
        // the old one's place. Capping the count only here keeps that step off
        // the next level's path.
        d.length = F;
        if constexpr (Scored) d.best = std::max<std::size_t>(d.best, F * N + near);
        links_[d.r] = cn;
        share_[d.r] = share_[c];
        parent_[cn.child[0]] = static_cast<std::uint16_t>(d.r);
        parent_[cn.child[1]] = static_cast<std::uint16_t>(d.r);
        parent_[d.r] = parent_[c];
        replaceChild(parent_[c], static_cast<int>(c), static_cast<int>(d.r));
        parent_[c] = Nil;
        d.p = Nil;
        d.c = Nil;
        return;
    }
    if constexpr (Scored) {
        std::size_t score = length * N + near;
        if (score > d.best) d.best = score;
    }
    d.length = length;
    d.p = c;
    d.c = next;
}

MatchFinder::Match MatchFinder::finish(const Descent& d) {
    if (d.p != Nil) {
        if (d.p > N)
            roots_[d.p - N - 1] = static_cast<std::uint16_t>(d.r);
        else // the side is where r and p part
            links_[d.p].child[text_[d.r + d.length] > text_[d.p + d.length]] =
                static_cast<std::uint16_t>(d.r);
        parent_[d.r] = static_cast<std::uint16_t>(d.p);
        share_[d.r] = static_cast<std::uint8_t>(d.p < N ? d.length : 0);
    }
    if (d.best < 3 * N) return {};
    return {static_cast<int>(d.best / N), static_cast<int>(N - 1 - d.best % N)};
}

MatchFinder::Match MatchFinder::insert(int r) {
    Descent d = start(r, tree(r));
    while (d.c != Nil) step<true>(d);
    return finish(d);
}

std::pair<MatchFinder::Match, MatchFinder::Match> MatchFinder::insertPair(int r, int tree, int r2,
                                                                          int tree2, bool wanted) {
    return wanted ? descendPair<true>(r, tree, r2, tree2) : descendPair<false>(r, tree, r2, tree2);
}

template <bool Scored>
std::pair<MatchFinder::Match, MatchFinder::Match> MatchFinder::descendPair(int r, int tree, int r2,
                                                                           int tree2) {
    // Two descents in separate trees, a level of each in turn, so that the
    // latency of one hides behind the other's.
    Descent a = start(r, tree), b = start(r2, tree2);
    while (a.c != Nil && b.c != Nil) {
        step<Scored>(a);
        step<Scored>(b);
    }
    while (a.c != Nil) step<Scored>(a);
    while (b.c != Nil) step<Scored>(b);
    Match first = finish(a);
    return {first, finish(b)};
}

// Nodes that move get their shares from those known: of strings in order
// a < b < c, a and c share the lesser of what each shares with b, and where
// that gives only a floor the text from there decides.
void MatchFinder::removeTwo(int p) {
    // The in-order predecessor takes p's place.
    int left = links_[p].child[0], right = links_[p].child[1];
    int q = left;
    std::size_t qUp = share_[left]; // what q shares with p
    if (links_[q].child[1] != Nil) {
        // Down the right spine the strings ascend, so left and q share
        // exactly the least of the shares met.
        std::size_t spine = F;
        do {
            q = links_[q].child[1];
            spine = std::min<std::size_t>(spine, share_[q]);
        } while (links_[q].child[1] != Nil);
        int qParent = parent_[q];
        int qLeft = links_[q].child[0];
        std::size_t qShare = share_[q];
        links_[qParent].child[1] = static_cast<std::uint16_t>(qLeft);
        parent_[qLeft] = static_cast<std::uint16_t>(qParent);
        setShare(qLeft, qParent, std::min<std::size_t>(share_[qLeft], qShare));
        // left < q < p: left shares with p the lesser of spine and what q
        // shares with p, which is thus at least left's share.
        qUp = sharedFrom(q, p, qUp);
        links_[q].child[0] = static_cast<std::uint16_t>(left);
        parent_[left] = static_cast<std::uint16_t>(q);
        share_[left] = static_cast<std::uint8_t>(spine);
    }
    links_[q].child[1] = static_cast<std::uint16_t>(right);
    parent_[right] = static_cast<std::uint16_t>(q);
    // q < p < right: q shares with right the lesser of their shares with p.
    share_[right] = static_cast<std::uint8_t>(std::min<std::size_t>(share_[right], qUp));
    relink(p, q, qUp);
}

} // namespace store
