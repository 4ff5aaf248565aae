#include "LzhufReference.h"

#include <cstring>
#include <memory>

namespace lzhuf {

namespace {

constexpr int N = 4096;
constexpr int F = 60;
constexpr int THRESHOLD = 2;
constexpr int NIL = N;
constexpr int N_CHAR = 256 - THRESHOLD + F;
constexpr int T = N_CHAR * 2 - 1;
constexpr int R = T - 1;
constexpr unsigned MAX_FREQ = 0x8000;

const unsigned char p_len[64] = {
    0x03, 0x04, 0x04, 0x04, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x06, 0x06, 0x06, 0x06,
    0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
};
const unsigned char p_code[64] = {
    0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C,
    0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE,
    0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

struct Huff {
    unsigned freq[T + 1];
    int prnt[T + N_CHAR];
    int son[T];

    Huff() {
        for (int i = 0; i < N_CHAR; i++) {
            freq[i] = 1;
            son[i] = i + T;
            prnt[i + T] = i;
        }
        int i = 0, j = N_CHAR;
        while (j <= R) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            prnt[i] = prnt[i + 1] = j;
            i += 2;
            j++;
        }
        freq[T] = 0xffff;
        prnt[R] = 0;
    }

    void reconst() {
        int j = 0;
        for (int i = 0; i < T; i++) {
            if (son[i] >= T) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                j++;
            }
        }
        for (int i = 0, j = N_CHAR; j < T; i += 2, j++) {
            unsigned f = freq[j] = freq[i] + freq[i + 1];
            int k;
            for (k = j - 1; f < freq[k]; k--) {
            }
            k++;
            std::memmove(&freq[k + 1], &freq[k], (j - k) * sizeof freq[0]);
            freq[k] = f;
            std::memmove(&son[k + 1], &son[k], (j - k) * sizeof son[0]);
            son[k] = i;
        }
        for (int i = 0; i < T; i++) {
            int k = son[i];
            if (k >= T) {
                prnt[k] = i;
            } else {
                prnt[k] = prnt[k + 1] = i;
            }
        }
    }

    void update(int c) {
        if (freq[R] == MAX_FREQ) reconst();
        c = prnt[c + T];
        do {
            unsigned k = ++freq[c];
            int l = c + 1;
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                l--;
                freq[c] = freq[l];
                freq[l] = k;
                int i = son[c];
                prnt[i] = l;
                if (i < T) prnt[i + 1] = l;
                int j = son[l];
                son[l] = i;
                prnt[j] = c;
                if (j < T) prnt[j + 1] = c;
                son[c] = j;
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

struct BitOut {
    std::vector<std::uint8_t> bytes;
    unsigned buf = 0;
    int n = 0;
    void bit(int b) {
        buf = (buf << 1) | (b & 1);
        if (++n == 8) {
            bytes.push_back(static_cast<std::uint8_t>(buf));
            buf = 0;
            n = 0;
        }
    }
    void bits(unsigned v, int len) {
        for (int i = len - 1; i >= 0; i--) bit((v >> i) & 1);
    }
    void flush() {
        while (n != 0) bit(0);
    }
};

struct BitIn {
    const std::vector<std::uint8_t>& bytes;
    std::size_t pos = 0;
    int left = 0;
    unsigned cur = 0;
    int bit() {
        if (left == 0) {
            cur = pos < bytes.size() ? bytes[pos] : 0;
            pos++;
            left = 8;
        }
        left--;
        return (cur >> left) & 1;
    }
};

struct Coder {
    unsigned char text_buf[N + F - 1];
    int match_position = 0, match_length = 0;
    // Roots of the trees sit at N + 1 onwards.
    int lson[N + 1], rson[N + 1 + 4096], dad[N + 1];
    Trees trees;

    explicit Coder(Trees t) : trees(t) {
        for (int i = N + 1; i < N + 1 + 4096; i++) rson[i] = NIL;
        for (int i = 0; i < N; i++) dad[i] = NIL;
    }

    // Strings in one tree share their first byte either way, so the
    // comparison may start at the second.
    int tree(const unsigned char* key) const {
        if (trees == Trees::FirstByte) return key[0];
        int x = key[1] ^ key[2];
        return key[0] + 256 * ((x ^ (x >> 4)) & 15);
    }

    void InsertNode(int r) {
        int cmp = 1;
        unsigned char* key = &text_buf[r];
        int p = N + 1 + tree(key);
        rson[r] = lson[r] = NIL;
        match_length = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != NIL) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            int i;
            for (i = 1; i < F; i++) {
                if ((cmp = key[i] - text_buf[p + i]) != 0) break;
            }
            if (i > THRESHOLD) {
                if (i > match_length) {
                    match_position = ((r - p) & (N - 1)) - 1;
                    if ((match_length = i) >= F) break;
                }
                if (i == match_length) {
                    int c = ((r - p) & (N - 1)) - 1;
                    if (c < match_position) match_position = c;
                }
            }
        }
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p) {
            rson[dad[p]] = r;
        } else {
            lson[dad[p]] = r;
        }
        dad[p] = NIL;
    }

    void DeleteNode(int p) {
        int q;
        if (dad[p] == NIL) return;
        if (rson[p] == NIL) {
            q = lson[p];
        } else if (lson[p] == NIL) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != NIL) {
                do {
                    q = rson[q];
                } while (rson[q] != NIL);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p) {
            rson[dad[p]] = q;
        } else {
            lson[dad[p]] = q;
        }
        dad[p] = NIL;
    }
};

int longest = 0;

void EncodeChar(Huff& h, BitOut& out, int c) {
    std::vector<int> path;
    int k = h.prnt[c + T];
    do {
        path.push_back(k & 1);
    } while ((k = h.prnt[k]) != R);
    if (static_cast<int>(path.size()) > longest) longest = static_cast<int>(path.size());
    for (auto it = path.rbegin(); it != path.rend(); ++it) out.bit(*it);
    h.update(c);
}

void EncodePosition(BitOut& out, unsigned c) {
    unsigned i = c >> 6;
    out.bits(p_code[i] >> (8 - p_len[i]), p_len[i]);
    out.bits(c & 0x3f, 6);
}

int DecodeChar(Huff& h, BitIn& in) {
    int c = h.son[R];
    while (c < T) {
        c += in.bit();
        c = h.son[c];
    }
    c -= T;
    h.update(c);
    return c;
}

int DecodePosition(BitIn& in) {
    // Read bits until they form one of the 64 prefix codes.
    unsigned v = 0;
    for (int len = 1; len <= 8; len++) {
        v = (v << 1) | in.bit();
        for (unsigned i = 0; i < 64; i++) {
            if (p_len[i] == len && unsigned(p_code[i] >> (8 - len)) == v) {
                unsigned low = 0;
                for (int b = 0; b < 6; b++) low = (low << 1) | in.bit();
                return static_cast<int>((i << 6) | low);
            }
        }
    }
    return 0;
}

} // namespace

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input, int* longestCode,
                                 Trees trees) {
    auto coder = std::make_unique<Coder>(trees);
    Huff huff;
    BitOut out;
    longest = 0;
    std::size_t in = 0;
    auto getc = [&]() { return in < input.size() ? static_cast<int>(input[in++]) : -1; };
    unsigned char* text_buf = coder->text_buf;
    int s = 0, r = N - F, len, c;
    for (int i = s; i < r; i++) text_buf[i] = ' ';
    for (len = 0; len < F && (c = getc()) != -1; len++)
        text_buf[r + len] = static_cast<unsigned char>(c);
    if (len == 0) return {};
    for (int i = 1; i <= F; i++) coder->InsertNode(r - i);
    coder->InsertNode(r);
    do {
        if (coder->match_length > len) coder->match_length = len;
        if (coder->match_length <= THRESHOLD) {
            coder->match_length = 1;
            EncodeChar(huff, out, text_buf[r]);
        } else {
            EncodeChar(huff, out, 255 - THRESHOLD + coder->match_length);
            EncodePosition(out, static_cast<unsigned>(coder->match_position));
        }
        int last_match_length = coder->match_length;
        int i;
        for (i = 0; i < last_match_length && (c = getc()) != -1; i++) {
            coder->DeleteNode(s);
            text_buf[s] = static_cast<unsigned char>(c);
            if (s < F - 1) text_buf[s + N] = static_cast<unsigned char>(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            coder->InsertNode(r);
        }
        while (i++ < last_match_length) {
            coder->DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len) coder->InsertNode(r);
        }
    } while (len > 0);
    out.flush();
    if (longestCode) *longestCode = longest;
    return out.bytes;
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size) {
    Huff huff;
    BitIn in{coded};
    std::vector<unsigned char> text_buf(N, 0);
    std::vector<std::uint8_t> out;
    for (int i = 0; i < N - F; i++) text_buf[i] = ' ';
    int r = N - F;
    while (out.size() < size) {
        int c = DecodeChar(huff, in);
        if (c < 256) {
            out.push_back(static_cast<std::uint8_t>(c));
            text_buf[r++] = static_cast<unsigned char>(c);
            r &= (N - 1);
        } else {
            int i = (r - DecodePosition(in) - 1) & (N - 1);
            int j = c - 255 + THRESHOLD;
            for (int k = 0; k < j && out.size() < size; k++) {
                c = text_buf[(i + k) & (N - 1)];
                out.push_back(static_cast<std::uint8_t>(c));
                text_buf[r++] = static_cast<unsigned char>(c);
                r &= (N - 1);
            }
        }
    }
    return out;
}

} // namespace lzhuf
