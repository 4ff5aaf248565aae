#include "LzhufReference.h"

#include <array>
#include <cstring>
#include <memory>

namespace lzhuf {

namespace {

constexpr int N = 4096;      // window size
constexpr int F = 60;        // lookahead size, the longest match
constexpr int THRESHOLD = 2; // matches this long or shorter are sent as bytes
constexpr int NIL = N;       // leaf of a search tree

constexpr int N_CHAR = 256 - THRESHOLD + F; // symbols: bytes, then match lengths 3..60
constexpr int T = N_CHAR * 2 - 1;           // nodes of the Huffman tree
constexpr int R = T - 1;                    // its root
constexpr unsigned MAX_FREQ = 0x8000;       // root frequency that makes the tree be rebuilt

// The upper 6 bits of a position as a fixed prefix code, left-aligned in a byte.
constexpr std::uint8_t p_len[64] = {
    0x03, 0x04, 0x04, 0x04, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x06, 0x06, 0x06, 0x06,
    0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
};
constexpr std::uint8_t p_code[64] = {
    0x00, 0x20, 0x30, 0x40, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x94, 0x98, 0x9C,
    0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xB8, 0xBC, 0xC0, 0xC2, 0xC4, 0xC6, 0xC8, 0xCA, 0xCC, 0xCE,
    0xD0, 0xD2, 0xD4, 0xD6, 0xD8, 0xDA, 0xDC, 0xDE, 0xE0, 0xE2, 0xE4, 0xE6, 0xE8, 0xEA, 0xEC, 0xEE,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// For decoding, indexed by the next 8 bits: the upper 6 bits of the position
// whose code they start with, and that code's length. The 1988 source lists
// these as literal tables; they follow from the two above.
struct DecodeTables {
    std::array<std::uint8_t, 256> code{}, len{};
};
constexpr DecodeTables makeDecodeTables() {
    DecodeTables t;
    for (int i = 0; i < 64; i++) {
        int span = 1 << (8 - p_len[i]);
        for (int b = 0; b < span; b++) {
            t.code[p_code[i] + b] = static_cast<std::uint8_t>(i);
            t.len[p_code[i] + b] = p_len[i];
        }
    }
    return t;
}
constexpr DecodeTables decodeTables = makeDecodeTables();
constexpr const std::array<std::uint8_t, 256>& d_code = decodeTables.code;
constexpr const std::array<std::uint8_t, 256>& d_len = decodeTables.len;
static_assert(d_len[0x00] == 3 && d_len[0x1f] == 3 && d_len[0x20] == 4 && d_len[0x4f] == 4 &&
              d_len[0x50] == 5 && d_len[0x8f] == 5 && d_len[0x90] == 6 && d_len[0xbf] == 6 &&
              d_len[0xc0] == 7 && d_len[0xef] == 7 && d_len[0xf0] == 8 && d_code[0xff] == 63);

// The adaptive Huffman tree: nodes in order of frequency, each inner node's
// children at son[] and son[] + 1, leaves pointing at T + symbol.
struct Huffman {
    unsigned freq[T + 1]; // freq[T] is a sentinel that stops the swap search
    int prnt[T + N_CHAR]; // parents; [T + c] locates the leaf of symbol c
    int son[T];

    void StartHuff() {
        int i, j;
        for (i = 0; i < N_CHAR; i++) {
            freq[i] = 1;
            son[i] = i + T;
            prnt[i + T] = i;
        }
        i = 0;
        j = N_CHAR;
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

    // Halves the frequencies and builds the tree anew from the leaves.
    void reconst() {
        int i, j, k;
        unsigned f;
        j = 0;
        for (i = 0; i < T; i++) {
            if (son[i] >= T) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                j++;
            }
        }
        for (i = 0, j = N_CHAR; j < T; i += 2, j++) {
            k = i + 1;
            f = freq[j] = freq[i] + freq[k];
            for (k = j - 1; f < freq[k]; k--) {
            }
            k++;
            std::memmove(&freq[k + 1], &freq[k], (j - k) * sizeof freq[0]);
            freq[k] = f;
            std::memmove(&son[k + 1], &son[k], (j - k) * sizeof son[0]);
            son[k] = i;
        }
        for (i = 0; i < T; i++) {
            if ((k = son[i]) >= T) {
                prnt[k] = i;
            } else {
                prnt[k] = prnt[k + 1] = i;
            }
        }
    }

    // Counts symbol c, swapping each node on its way to the root past the
    // run of nodes it now outweighs.
    void update(int c) {
        int i, j, l;
        unsigned k;
        if (freq[R] == MAX_FREQ) reconst();
        c = prnt[c + T];
        do {
            k = ++freq[c];
            if (k > freq[l = c + 1]) {
                while (k > freq[++l]) {
                }
                l--;
                freq[c] = freq[l];
                freq[l] = k;

                i = son[c];
                prnt[i] = l;
                if (i < T) prnt[i + 1] = l;

                j = son[l];
                son[l] = i;

                prnt[j] = c;
                if (j < T) prnt[j + 1] = c;
                son[c] = j;

                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

struct Encoder : Huffman {
    const std::uint8_t* in;
    const std::uint8_t* inEnd;
    std::vector<std::uint8_t>* out;

    Trees trees;

    std::uint8_t text_buf[N + F - 1];
    int match_position, match_length;
    // The roots of the search trees sit at N + 1 onwards.
    int lson[N + 1], rson[N + 1 + 4096], dad[N + 1];

    // The 1988 buffer was 16 bits wide, enough for codes of up to 16 bits.
    // Ours is 32: data can drive the adaptive tree deeper than 16 levels (the
    // frequency cap bounds it near 21), and a 7-bit remainder plus such a code
    // still fits.
    std::uint32_t putbuf;
    unsigned putlen;

    int getc() { return in != inEnd ? *in++ : -1; }
    void putc(std::uint8_t c) { out->push_back(c); }

    void InitTree() {
        for (int i = N + 1; i < N + 1 + 4096; i++) rson[i] = NIL;
        for (int i = 0; i < N; i++) dad[i] = NIL;
    }

    // Strings in one tree share their first byte either way, so the
    // comparison may start at the second.
    int tree(const std::uint8_t* key) const {
        if (trees == Trees::FirstByte) return key[0];
        int x = key[1] ^ key[2];
        return key[0] + 256 * ((x ^ (x >> 4)) & 15);
    }

    // Inserts the string at r into its tree, keeping the longest match met on
    // the way down (the nearest of equally long ones); a full-length match
    // replaces the older node.
    void InsertNode(int r) {
        int i, p, cmp;
        std::uint8_t* key;
        int c;

        cmp = 1;
        key = &text_buf[r];
        p = N + 1 + tree(key);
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
            for (i = 1; i < F; i++) {
                if ((cmp = key[i] - text_buf[p + i]) != 0) break;
            }
            if (i > THRESHOLD) {
                if (i > match_length) {
                    match_position = ((r - p) & (N - 1)) - 1;
                    if ((match_length = i) >= F) break;
                }
                if (i == match_length) {
                    if ((c = ((r - p) & (N - 1)) - 1) < match_position) match_position = c;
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

    // Removes p, splicing in its in-order predecessor when it has two children.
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

    // Sends the top l bits of c.
    void Putcode(unsigned l, std::uint32_t c) {
        putbuf |= c >> putlen;
        if ((putlen += l) >= 8) {
            do {
                putc(static_cast<std::uint8_t>(putbuf >> 24));
                putbuf <<= 8;
            } while ((putlen -= 8) >= 8);
        }
    }

    // Collects the code of c from its leaf up to the root, then counts c.
    void EncodeChar(unsigned c) {
        std::uint32_t i = 0;
        unsigned j = 0;
        int k = prnt[c + T];
        do {
            i >>= 1;
            // An odd node is the second child of its parent.
            if (k & 1) i += 0x80000000u;
            j++;
        } while ((k = prnt[k]) != R);
        Putcode(j, i);
        update(static_cast<int>(c));
    }

    void EncodePosition(unsigned c) {
        unsigned i = c >> 6;
        Putcode(p_len[i], static_cast<std::uint32_t>(p_code[i]) << 24);
        Putcode(6, static_cast<std::uint32_t>(c & 0x3f) << 26);
    }

    void EncodeEnd() {
        if (putlen) putc(static_cast<std::uint8_t>(putbuf >> 24));
    }

    void Encode() {
        int i, c, len, r, s, last_match_length;

        StartHuff();
        InitTree();
        putbuf = 0;
        putlen = 0;
        s = 0;
        r = N - F;
        for (i = s; i < r; i++) text_buf[i] = ' ';
        // The bytes past the end mirror the window's first ones, spaces until
        // the source overwrites them: a source too short to reach them leaves
        // strings near the end that run on into those spaces.
        for (i = 0; i < F - 1; i++) text_buf[N + i] = ' ';
        for (len = 0; len < F && (c = getc()) != -1; len++)
            text_buf[r + len] = static_cast<std::uint8_t>(c);
        if (len == 0) return;
        for (i = 1; i <= F; i++) InsertNode(r - i);
        InsertNode(r);
        do {
            if (match_length > len) match_length = len;
            if (match_length <= THRESHOLD) {
                match_length = 1;
                EncodeChar(text_buf[r]);
            } else {
                EncodeChar(255 - THRESHOLD + match_length);
                EncodePosition(match_position);
            }
            last_match_length = match_length;
            for (i = 0; i < last_match_length && (c = getc()) != -1; i++) {
                DeleteNode(s);
                text_buf[s] = static_cast<std::uint8_t>(c);
                if (s < F - 1) text_buf[s + N] = static_cast<std::uint8_t>(c);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            while (i++ < last_match_length) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len) InsertNode(r);
            }
        } while (len > 0);
        EncodeEnd();
    }
};

struct Decoder : Huffman {
    const std::uint8_t* in;
    const std::uint8_t* inEnd;

    std::uint8_t text_buf[N];

    // As in 1988: a 16-bit buffer topped up a byte at a time, bits taken
    // from its top.
    std::uint16_t getbuf;
    unsigned getlen;

    // Past the end of the data the classic getc gave EOF, read as zeros.
    unsigned getc() { return in != inEnd ? *in++ : 0; }

    // Tops the buffer up to more than 8 bits.
    void fill() {
        while (getlen <= 8) {
            getbuf = static_cast<std::uint16_t>(getbuf | getc() << (8 - getlen));
            getlen += 8;
        }
    }

    int GetBit() {
        fill();
        unsigned i = getbuf;
        getbuf = static_cast<std::uint16_t>(getbuf << 1);
        getlen--;
        return static_cast<int>(i >> 15);
    }

    unsigned GetByte() {
        fill();
        unsigned i = getbuf;
        getbuf = static_cast<std::uint16_t>(getbuf << 8);
        getlen -= 8;
        return i >> 8;
    }

    // From the root down, taking son[] on a 0 bit and son[] + 1 on a 1.
    int DecodeChar() {
        unsigned c = static_cast<unsigned>(son[R]);
        while (c < T) {
            c += static_cast<unsigned>(GetBit());
            c = static_cast<unsigned>(son[c]);
        }
        c -= T;
        update(static_cast<int>(c));
        return static_cast<int>(c);
    }

    // The code of the upper 6 bits is at most 8 long, so a byte finds it; the
    // bits it left unused start the lower 6.
    unsigned DecodePosition() {
        unsigned i, j, c;
        i = GetByte();
        c = static_cast<unsigned>(d_code[i]) << 6;
        j = d_len[i];
        j -= 2;
        while (j--) i = (i << 1) + static_cast<unsigned>(GetBit());
        return c | (i & 0x3f);
    }

    void Decode(std::uint8_t* out, std::size_t textsize) {
        int i, j, k, r, c;
        std::size_t count;

        StartHuff();
        getbuf = 0;
        getlen = 0;
        for (i = 0; i < N - F; i++) text_buf[i] = ' ';
        r = N - F;
        for (count = 0; count < textsize;) {
            c = DecodeChar();
            if (c < 256) {
                out[count++] = static_cast<std::uint8_t>(c);
                text_buf[r++] = static_cast<std::uint8_t>(c);
                r &= (N - 1);
            } else {
                i = static_cast<int>((static_cast<unsigned>(r) - DecodePosition() - 1) & (N - 1));
                j = c - 255 + THRESHOLD;
                for (k = 0; k < j; k++) {
                    c = text_buf[(i + k) & (N - 1)];
                    out[count++] = static_cast<std::uint8_t>(c);
                    text_buf[r++] = static_cast<std::uint8_t>(c);
                    r &= (N - 1);
                }
            }
        }
    }
};

} // namespace

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input, Trees trees) {
    std::vector<std::uint8_t> out;
    out.reserve(input.size() / 2 + 64);
    auto coder = std::make_unique<Encoder>();
    coder->in = input.data();
    coder->inEnd = input.data() + input.size();
    coder->out = &out;
    coder->trees = trees;
    coder->Encode();
    return out;
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size) {
    // Like the classic loop this only checks the count between symbols, so
    // damaged data may run a match up to F - 1 bytes past the end.
    std::vector<std::uint8_t> out(size + F);
    auto coder = std::make_unique<Decoder>();
    coder->in = coded.data();
    coder->inEnd = coded.data() + coded.size();
    coder->Decode(out.data(), size);
    out.resize(size);
    return out;
}

} // namespace lzhuf
