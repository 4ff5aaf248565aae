/*
 * Builds the benchmark files in memory from seeded random generators, so a given build gets the
 * same bytes on each run; the JPEG photos alone are read from disk. One generator first makes a
 * word list, and sentences, pages and plain text then draw from it in turn, which makes each
 * result depend on the draws before it. Pictures use a generator of their own, seeded per picture,
 * and pass through small PNG and BMP writers. The fixed set is built on first use and kept, while
 * a web is built anew on each call.
 */
#include "Corpus.h"

#include <zlib.h>

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace corpus {

namespace {

// Pseudo-words from syllables give a vocabulary with the spread of real prose.
std::vector<std::string> vocabulary(std::mt19937& gen) {
    static const char* syllables[] = {
        "qu",  "ill", "post", "vie", "wer", "pa", "ge", "lin", "ka", "im", "age", "ma", "ps",
        "sto", "re",  "com",  "pi",  "le",  "we", "b",  "fo",  "rm", "ta", "ble", "de", "mo",
        "ex",  "pe",  "ri",   "en",  "ce",  "an", "th", "or",  "in", "on", "st",  "ed"};
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        // One to four syllables make a word. The same word may turn up twice, which does no harm
        // because words are picked by index.
        for (int n = 1 + gen() % 4; n > 0; --n) w += syllables[gen() % std::size(syllables)];
        words.push_back(w);
    }
    return words;
}

// Zipf-like choice: frequent words dominate as in real text.
const std::string& word(const std::vector<std::string>& words, std::mt19937& gen) {
    // Cubing a number between 0 and 1 pushes it towards 0, so the front of the list is favoured.
    // With 3000 words, u = 0.5 gives 0.125 * 3000 = 375: half of the choices fall on the first 375
    // words. The list must not be empty.
    double u = std::uniform_real_distribution<>(0, 1)(gen);
    return words[static_cast<std::size_t>(std::pow(u, 3) * words.size())];
}

std::string sentence(const std::vector<std::string>& words, std::mt19937& gen) {
    std::string s;
    // Five to 19 words, the last one followed by a full stop instead of a space. Since no word is
    // empty, s[0] below exists.
    for (int n = 5 + gen() % 15; n > 0; --n) s += word(words, gen) + (n > 1 ? " " : ".");
    s[0] = static_cast<char>(std::toupper(s[0]));
    return s;
}

// `number` only sets the target of the closing "Next" link; the rest of the page comes from the
// state of `gen`, so two calls with the same number give different pages.
Bytes page(const std::vector<std::string>& words, std::mt19937& gen, int number) {
    std::string s = "<HTML>\r\n<HEAD><TITLE>" + sentence(words, gen) + "</TITLE></HEAD>\r\n";
    s += "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\">\r\n";
    s += "<H1>" + sentence(words, gen) + "</H1>\r\n";
    for (int p = 0; p < 25; ++p) {
        s += "<P>";
        for (int n = 2 + gen() % 5; n > 0; --n) {
            s += sentence(words, gen) + " ";
            if (gen() % 3 == 0) {
                s += "<A HREF=\"page" + std::to_string(gen() % 200) + ".htm\">" + word(words, gen) +
                     "</A> ";
            }
            if (gen() % 5 == 0) s += "<B>" + word(words, gen) + "</B> ";
        }
        s += "\r\n";
        // True for paragraphs 7, 15 and 23, so each page holds three tables.
        if (p % 8 == 7) {
            s += "<TABLE BORDER=1>\r\n";
            for (int r = 0; r < 4; ++r) {
                s += "<TR><TD>" + word(words, gen) + "</TD><TD ALIGN=RIGHT>" +
                     std::to_string(gen() % 10000) + "</TD></TR>\r\n";
            }
            s += "</TABLE>\r\n";
        }
    }
    s += "<HR><A HREF=\"page" + std::to_string(number + 1) +
         ".htm\">Next</A>\r\n</BODY>\r\n</HTML>\r\n";
    return {s.begin(), s.end()};
}

// Whole sentences are added until `size` is reached, so the text may run over by part of a
// sentence and its break.
Bytes text(const std::vector<std::string>& words, std::mt19937& gen, std::size_t size) {
    std::string s;
    while (s.size() < size) s += sentence(words, gen) + (gen() % 6 == 0 ? "\r\n\r\n" : " ");
    return {s.begin(), s.end()};
}

struct Rgb {
    std::uint8_t r, g, b;
};

// A drawing: gradient background, flat shapes and a little grain.
std::vector<Rgb> drawing(int w, int h, unsigned seed) {
    // A generator of its own makes the picture depend on size and seed alone, not on how much text
    // was drawn before it.
    std::mt19937 gen(seed);
    std::vector<Rgb> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The product comes before the division, as x / w alone would be 0 in integers. At w =
            // 400 the last column gives 399 * 255 / 400 = 254.
            px[y * w + x] = {static_cast<std::uint8_t>(x * 255 / w),
                             static_cast<std::uint8_t>(y * 255 / h), 160};
        }
    }
    for (int i = 0; i < 30; ++i) {
        // The radius runs from 5 to w / 8 + 4, thus 5 to 54 at a width of 400. The width must be
        // at least 8, or the remainder would divide by zero.
        int cx = gen() % w, cy = gen() % h, r = 5 + gen() % (w / 8);
        Rgb c{static_cast<std::uint8_t>(gen()), static_cast<std::uint8_t>(gen()),
              static_cast<std::uint8_t>(gen())};
        // Centres lie inside the picture but discs may reach past its edges, so both loops are cut
        // to the picture before px is indexed.
        for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) px[y * w + x] = c;
            }
        }
    }
    for (auto& p : px) {
        // Flipping the lowest green bit of about one pixel in four is hardly visible, yet it
        // breaks up the long equal runs that a coder would otherwise find in the flat shapes.
        if (gen() % 4 == 0) p.g = static_cast<std::uint8_t>(p.g ^ 1);
    }
    return px;
}

void put32be(Bytes& b, std::uint32_t v) {
    // Highest byte first, as PNG wants: 400 is written as 00 00 01 90.
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32be(png, static_cast<std::uint32_t>(data.size()));
    // The length written above counts the data alone, while the checksum covers type and data, so
    // the two are joined here first. `type` must have at least four characters.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    put32be(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

Bytes png(int w, int h, unsigned seed) {
    auto px = drawing(w, h, seed);
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        // PNG puts a filter type before each row, so a row takes 1 + 3 * w bytes.
        raw.push_back(0); // no filter
        for (int x = 0; x < w; ++x)
            raw.insert(raw.end(), {px[y * w + x].r, px[y * w + x].g, px[y * w + x].b});
    }
    // `size` goes into compress2 as the room available and comes back as the bytes used; the
    // resize then cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32be(header, static_cast<std::uint32_t>(w));
    put32be(header, static_cast<std::uint32_t>(h));
    // Eight bits per sample, RGB colour, the standard compression and filter methods, and no
    // interlacing; this must agree with the three bytes per pixel written above.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

void put32le(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes bmp(int w, int h, unsigned seed) {
    auto px = drawing(w, h, seed);
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
    // 3) & ~3 = 16.
    int stride = (w * 3 + 3) & ~3;
    Bytes b = {'B', 'M'};
    // The 14-byte file header and the 40-byte info header make 54, which is also the offset of the
    // pixels written below.
    put32le(b, static_cast<std::uint32_t>(54 + stride * h));
    put32le(b, 0);
    put32le(b, 54);
    put32le(b, 40);
    put32le(b, static_cast<std::uint32_t>(w));
    put32le(b, static_cast<std::uint32_t>(h));
    b.insert(b.end(), {1, 0, 24, 0});
    // The six remaining header fields; only the second, the size of the pixel data, is set.
    for (int i = 0; i < 6; ++i) put32le(b, i == 1 ? static_cast<std::uint32_t>(stride * h) : 0);
    // A positive height in the header means that the bottom row comes first. Pixels are stored
    // blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            b.insert(b.end(), {px[y * w + x].b, px[y * w + x].g, px[y * w + x].r});
        b.insert(b.end(), static_cast<std::size_t>(stride - w * 3), 0);
    }
    return b;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// The list is built once and never changed, so callers may keep pointers into it until the program
// ends. If a photo cannot be read the exception leaves here, and the next call tries again.
const std::vector<File>& files() {
    static const std::vector<File> all = [] {
        // The word list, pages and texts share this generator, so a change to the seed, a count or
        // the order of these steps changes the content that follows and makes ratios incomparable
        // with earlier figures.
        std::mt19937 gen(1996);
        auto words = vocabulary(gen);
        std::vector<File> f;
        for (int i = 0; i < 60; ++i) f.push_back({"html", page(words, gen, i)});
        for (int i = 0; i < 4; ++i) f.push_back({"text", text(words, gen, 120000)});
        for (int i = 0; i < 3; ++i) f.push_back({"png", png(400, 300, 7 + i)});
        f.push_back({"jpeg", readFile(QP_CORPUS_DIR "/photo1.jpg")});
        f.push_back({"jpeg", readFile(QP_CORPUS_DIR "/photo2.jpg")});
        for (int i = 0; i < 2; ++i) f.push_back({"bmp", bmp(480, 360, 20 + i)});
        return f;
    }();
    return all;
}

std::vector<File> web(std::size_t bytes, unsigned seed) {
    std::mt19937 gen(seed);
    auto words = vocabulary(gen);
    std::vector<File> f;
    std::size_t total = 0;
    // Each round of 20 files holds 14 pages, 4 BMPs and 2 PNGs. The last file may carry the total
    // past `bytes`, and a request for 0 bytes gives an empty web.
    for (int i = 0; total < bytes; ++i) {
        int slot = i % 20;
        File file = slot < 14   ? File{"html", page(words, gen, i)}
                    : slot < 18 ? File{"bmp", bmp(160, 120, seed + i)}
                                : File{"png", png(200, 150, seed + i)};
        // The size is taken before the move, which leaves `file` without dependable content.
        total += file.data.size();
        f.push_back(std::move(file));
    }
    return f;
}

} // namespace corpus
