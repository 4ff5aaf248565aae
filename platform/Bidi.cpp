#include "platform/Bidi.h"

#include <algorithm>

namespace platform {

namespace {

using C = BidiClass;

// Neutrals and the white space for rules N1 and N2.
bool isNeutral(C c) {
    return c == C::B || c == C::S || c == C::WS || c == C::ON;
}

} // namespace

bool mayNeedBidi(std::u16string_view Text) {
    for (const char16_t u : Text) {
        if (u < 0x0590) continue;
        if (u <= 0x08FF || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF) ||
            u == 0x200F || u == 0x202B || u == 0x202E || u == 0x2067 || (u >= 0xD800 && u < 0xDC00))
            return true;
    }
    return false;
}

std::vector<std::uint8_t> bidiLevels(const std::vector<BidiClass>& In, bool RightToLeft) {
    const std::size_t N = In.size();
    const std::uint8_t Base = RightToLeft ? 1 : 0;
    const C Sos = RightToLeft ? C::R : C::L;
    std::vector<C> T(In);
    // W1: a mark takes the type of what precedes it.
    C Prev = Sos;
    for (C& c : T) {
        if (c == C::BN) continue;
        if (c == C::NSM) c = Prev;
        Prev = c;
    }
    // W2, W3: European digits after Arabic letters are Arabic numbers; AL is R.
    C Strong = Sos;
    for (C& c : T) {
        if (c == C::L || c == C::R || c == C::AL) Strong = c;
        if (c == C::EN && Strong == C::AL) c = C::AN;
    }
    for (C& c : T)
        if (c == C::AL) c = C::R;
    // W4: one separator between two numbers of a kind joins them.
    for (std::size_t i = 1; i + 1 < N; ++i) {
        if (T[i] == C::ES && T[i - 1] == C::EN && T[i + 1] == C::EN) T[i] = C::EN;
        if (T[i] == C::CS && T[i - 1] == T[i + 1] && (T[i - 1] == C::EN || T[i - 1] == C::AN))
            T[i] = T[i - 1];
    }
    // W5: terminators next to European digits are digits too.
    for (std::size_t i = 0; i < N;) {
        if (T[i] != C::ET) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < N && T[e] == C::ET) ++e;
        const bool Digit = (i > 0 && T[i - 1] == C::EN) || (e < N && T[e] == C::EN);
        if (Digit) std::fill(T.begin() + i, T.begin() + e, C::EN);
        i = e;
    }
    // W6: the separators and terminators left are neutral.
    for (C& c : T)
        if (c == C::ES || c == C::ET || c == C::CS) c = C::ON;
    // W7: European digits after L are L.
    Strong = Sos;
    for (C& c : T) {
        if (c == C::L || c == C::R) Strong = c;
        if (c == C::EN && Strong == C::L) c = C::L;
    }
    // N1, N2: neutrals between two of one direction take it (numbers count
    // as R), others the paragraph's.
    for (std::size_t i = 0; i < N;) {
        if (!isNeutral(T[i]) && T[i] != C::BN) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < N && (isNeutral(T[e]) || T[e] == C::BN)) ++e;
        auto Dir = [](C c) { return c == C::L ? C::L : C::R; };
        const C Before = i == 0 ? Sos : Dir(T[i - 1]);
        const C After = e == N ? Sos : Dir(T[e]);
        const C To = Before == After ? Before : Sos;
        std::fill(T.begin() + i, T.begin() + e, To);
        i = e;
    }
    // I1, I2.
    std::vector<std::uint8_t> Levels(N, Base);
    for (std::size_t i = 0; i < N; ++i) {
        const C c = T[i];
        if (Base == 0)
            Levels[i] = c == C::R ? 1 : (c == C::AN || c == C::EN) ? 2 : 0;
        else
            Levels[i] = (c == C::L || c == C::EN || c == C::AN) ? 2 : 1;
    }
    // L1: white space at the end of the line takes the paragraph level.
    for (std::size_t i = N; i-- > 0;) {
        if (In[i] != C::WS && In[i] != C::BN && In[i] != C::S && In[i] != C::B) break;
        Levels[i] = Base;
    }
    return Levels;
}

std::vector<BidiRun> visualRuns(const std::vector<std::uint8_t>& Levels) {
    std::vector<BidiRun> Runs;
    for (std::size_t i = 0; i < Levels.size();) {
        std::size_t e = i;
        while (e < Levels.size() && Levels[e] == Levels[i]) ++e;
        Runs.push_back({i, e - i, Levels[i]});
        i = e;
    }
    if (Runs.empty()) return Runs;
    // L2: from the highest level down to the lowest odd one, every sequence
    // of runs at that level or above is reversed.
    std::uint8_t Highest = 0, LowestOdd = 255;
    for (const BidiRun& R : Runs) {
        Highest = std::max(Highest, R.Level);
        if (R.Level & 1) LowestOdd = std::min(LowestOdd, R.Level);
    }
    for (int L = Highest; L >= LowestOdd && L > 0; --L) {
        for (std::size_t i = 0; i < Runs.size();) {
            if (Runs[i].Level < L) {
                ++i;
                continue;
            }
            std::size_t e = i;
            while (e < Runs.size() && Runs[e].Level >= L) ++e;
            std::reverse(Runs.begin() + static_cast<std::ptrdiff_t>(i),
                         Runs.begin() + static_cast<std::ptrdiff_t>(e));
            i = e;
        }
    }
    return Runs;
}

BidiClass coarseBidiClass(char32_t c) {
    if (c == ' ' || c == 0x0C || c == 0x2028 || (c >= 0x2000 && c <= 0x200A)) return C::WS;
    if (c == '\t' || c == 0x0B || c == 0x1F) return C::S;
    if (c == '\n' || c == '\r' || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x2029) return C::B;
    if (c >= '0' && c <= '9') return C::EN;
    if (c == '+' || c == '-') return C::ES;
    if (c == '#' || c == '$' || c == '%' || (c >= 0xA2 && c <= 0xA5) || c == 0xB0 || c == 0xB1)
        return C::ET;
    if (c == ',' || c == '.' || c == '/' || c == ':' || c == 0xA0) return C::CS;
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) ||
        (c >= 0x064B && c <= 0x065F) || c == 0x0670)
        return C::NSM;
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
        return C::BN;
    if (c == 0x200E) return C::L;
    if (c == 0x200F) return C::R;
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return C::AN;
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0x07C0 && c <= 0x085F) ||
        (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0x10800 && c <= 0x10FFF) ||
        (c >= 0x1E800 && c <= 0x1EDFF))
        return C::R;
    if ((c >= 0x0600 && c <= 0x07BF) || (c >= 0x0860 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x1EE00 && c <= 0x1EEFF))
        return C::AL;
    if (c < 0x80) {
        const bool Letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return Letter ? C::L : C::ON;
    }
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0xA1 && c <= 0xBF) ||
        c == 0xD7 || c == 0xF7 || (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x3003))
        return C::ON;
    return C::L;
}

} // namespace platform
