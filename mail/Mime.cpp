#include "mail/Mime.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace mail {

namespace {

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Uuencode's 0 is the backquote, so that no line carries trailing spaces.
constexpr std::array<char, 64> makeUUAlphabet() {
    std::array<char, 64> alphabet{};
    // Value 1 becomes '!' and 63 becomes '_'. The table also spells the length character of a
    // line, so 45 bytes give 'M'.
    for (int v = 0; v < 64; ++v) alphabet[v] = v == 0 ? '`' : static_cast<char>(32 + v);
    return alphabet;
}
constexpr std::array<char, 64> UUAlphabet = makeUUAlphabet();

// Appends the count leading characters of the bytes' six-bit values, most
// significant bit first, through the alphabet; missing bytes count as zero.
void appendSixBits(const std::uint8_t* bytes, std::size_t n, std::size_t count,
                   const char* alphabet, std::string& out) {
    // Padding has room for 60 bytes, so a short group may ask for at most 80 characters; the
    // callers here need no more than 76.
    constexpr std::size_t MaxGroups = 20;
    std::size_t groups = (count + 3) / 4;
    std::uint8_t padded[3 * MaxGroups] = {};
    // Only the group that ends a source is short. The buffer behind it may still hold bytes of an
    // earlier read, so the group is copied and filled up with zeros.
    if (groups * 3 > n) {
        std::copy_n(bytes, n, padded);
        bytes = padded;
    }
    std::size_t start = out.size();
    out.resize(start + groups * 4);
    char* o = out.data() + start;
    for (std::size_t g = 0; g < groups; ++g, bytes += 3, o += 4) {
        unsigned triple = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
        o[0] = alphabet[triple >> 18];
        o[1] = alphabet[(triple >> 12) & 63];
        o[2] = alphabet[(triple >> 6) & 63];
        o[3] = alphabet[triple & 63];
    }
    // Whole groups of four were written, and the surplus is cut here: one byte with a count of 2
    // writes four characters and keeps two.
    out.resize(start + count);
}

constexpr std::array<bool, 256> makeQpEscapes() {
    std::array<bool, 256> escape{};
    // Tab, CR and LF are escaped like the other control codes, but a space stays as it is, which
    // lets AppendPieces break at it.
    for (int b = 0; b < 256; ++b) escape[b] = b < 32 || b == '=' || b >= 128;
    return escape;
}
constexpr std::array<bool, 256> QpEscapes = makeQpEscapes();

// One line of quoted-printable: the bytes escaped, and a soft line break
// when more of the paragraph follows.
std::string escapedLine(const char* from, const char* to, bool softBreak) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    // Sized for the worst case, three characters for each byte plus the '=' of a soft break, and
    // trimmed once the real length is known.
    std::string line(3 * static_cast<std::size_t>(to - from) + 1, '\0');
    char* o = line.data();
    for (; from != to; ++from) {
        auto b = static_cast<std::uint8_t>(*from);
        if (QpEscapes[b]) {
            o[0] = '=';
            o[1] = Hex[b >> 4];
            o[2] = Hex[b & 15];
            o += 3;
        } else {
            *o++ = static_cast<char>(b);
        }
    }
    if (softBreak) *o++ = '=';
    line.resize(static_cast<std::size_t>(o - line.data()));
    return line;
}

} // namespace

void TMimeEncoder::Encode() {
    target_.clear();
    progress_ = 0;
    // Cleared before OnStart runs, so a Cancel() made in OnStart counts while one made before
    // Encode() is forgotten.
    canceled_ = false;
    total_ = std::max<std::int64_t>(source_.remaining(), 0);
    if (OnStart) OnStart(*this);
    // The target is emptied after the last OnProgress, so a cancel from that callback still
    // counts, and before OnEnd, which therefore sees the final result. When encoding throws
    // without a cancel, the lines made so far stay in the target.
    auto finish = [this] {
        progress_ = 100;
        if (OnProgress) OnProgress(*this);
        if (canceled_) target_.clear();
        if (OnEnd) OnEnd(*this);
    };
    try {
        EncodeLines();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// A single read may return less than was asked for, so the loop goes on until a read gives 0.
// Callers can then take a short count as the end of the source.
std::size_t TMimeEncoder::Fill(std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t n = source_.read({buffer + done, size - done});
        if (n == 0) break;
        done += n;
    }
    return done;
}

void TMimeEncoder::Report(std::int64_t done, bool roundHalfEven) {
    // An empty source is complete at once (it has nothing to divide by).
    if (total_ == 0) return SetProgress(100);
    // With total_ 200, done 1 is 0.5 and done 3 is 1.5 percent: rounding half to even gives 0 and
    // 2, cutting off gives 0 and 1.
    std::int64_t scaled = done * 100;
    std::int64_t value = scaled / total_;
    std::int64_t rest = scaled % total_;
    if (roundHalfEven && (2 * rest > total_ || (2 * rest == total_ && (value & 1)))) ++value;
    SetProgress(static_cast<int>(value));
}

void TMimeEncoder::SetProgress(int value) {
    if (value == progress_) return;
    progress_ = value;
    // A step of 0 or less turns these notifications off and keeps the remainder from dividing by
    // zero. A jump from 9 to 11 with step 10 notifies nobody.
    if (ProgressStep > 0 && value % ProgressStep == 0 && OnProgress) OnProgress(*this);
}

void TMimeEncoder::EncodeInGroups(
    std::size_t group, bool roundHalfEven,
    const std::function<void(const std::uint8_t*, std::size_t)>& line) {
    // The size is a whole number of groups, 1149 * 57 = 65493 bytes for base64, so a full buffer
    // never splits a group and a short one can only come at the end.
    std::vector<std::uint8_t> buffer(group * (YieldEvery / group));
    std::int64_t done = 0;
    for (;;) {
        std::size_t n = Fill(buffer.data(), buffer.size());
        std::size_t pos = 0;
        for (; n - pos >= group; pos += group) {
            line(buffer.data() + pos, group);
            done += static_cast<std::int64_t>(group);
            Report(done, roundHalfEven);
        }
        if (n < buffer.size()) {
            // The short group that ends the source, possibly empty.
            line(buffer.data() + pos, n - pos);
            return Report(done + static_cast<std::int64_t>(n - pos), roundHalfEven);
        }
        Yield();
        if (Canceled()) return;
    }
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t follow = c < 0x80                 ? 0
                             : c >= 0xC2 && c <= 0xDF ? 1
                             : c >= 0xE0 && c <= 0xEF ? 2
                             : c >= 0xF0 && c <= 0xF4 ? 3
                                                      : 4;
        if (follow == 4 || text.size() - i <= follow) return false;
        for (std::size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

TStringList EncodedWords(const std::string& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {text};
    const bool utf8 = IsUtf8(text);
    const std::string prefix = utf8 ? "=?utf-8?B?" : "=?iso-8859-1?B?";
    // Three bytes take four characters of the word, after the prefix and "?=".
    const std::size_t room = (MaxEncodedWord - prefix.size() - 2) / 4 * 3;
    TStringList words;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + room);
        while (utf8 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        const std::size_t n = end - at;
        std::string word = prefix;
        appendSixBits(reinterpret_cast<const std::uint8_t*>(text.data()) + at, n,
                      n * 4 / 3 + (n % 3 != 0), Base64Alphabet, word);
        word.resize(prefix.size() + (word.size() - prefix.size() + 3) / 4 * 4, '=');
        words.push_back(word + "?=");
        at = end;
    }
    return words;
}

void TBase64::EncodeLines() {
    target_.reserve(static_cast<std::size_t>(total_ / 57 + 2));
    EncodeInGroups(57, true, [this](const std::uint8_t* bytes, std::size_t n) {
        std::string line;
        // One byte needs 2 characters, two need 3 and 57 need 76; the resize then pads with '=' to
        // a multiple of four. A source of exactly 57 bytes gives a full line and then an empty
        // one.
        appendSixBits(bytes, n, n * 4 / 3 + (n % 3 != 0), Base64Alphabet, line);
        line.resize((line.size() + 3) / 4 * 4, '=');
        target_.push_back(std::move(line));
    });
}

void TUUCode::EncodeLines() {
    constexpr std::size_t Group = 45;
    target_.reserve(static_cast<std::size_t>(total_ / Group + 2));
    EncodeInGroups(Group, false, [this](const std::uint8_t* bytes, std::size_t n) {
        // The length character counts source bytes, not characters. An empty last group gives two
        // backquotes, one for the length and one from the count of 1.
        std::string line(1, UUAlphabet[n]);
        appendSixBits(bytes, n, n == Group ? 60 : n * 4 / 3 + 1, UUAlphabet.data(), line);
        target_.push_back(std::move(line));
    });
}

void TQuotedPrintable::EncodeLines() {
    std::vector<std::uint8_t> buffer(YieldEvery);
    std::size_t pos = 0, filled = 0;
    std::int64_t consumed = 0;
    // Called only while bytes of total_ are outstanding, so an empty read means that the source
    // ended before the length measured at the start.
    auto refill = [&] {
        Yield();
        filled = Fill(buffer.data(), buffer.size());
        pos = 0;
        if (filled == 0) throw platform::EStreamError("Stream read error");
    };

    std::string paragraph;
    paragraph.reserve(MaxParagraph);
    // Adds to the source line and moves both counters together: pos within the buffer, consumed
    // within the source. The limit holds across refills, because a long line is collected here
    // piece by piece.
    auto store = [&](const std::uint8_t* from, std::size_t n) {
        if (paragraph.size() + n > MaxParagraph) throw EMIMEError();
        paragraph.append(reinterpret_cast<const char*>(from), n);
        pos += n;
        consumed += static_cast<std::int64_t>(n);
    };
    while (consumed < total_ && !Canceled()) {
        paragraph.clear();
        for (;;) {
            if (pos == filled) refill();
            const std::uint8_t* start = buffer.data() + pos;
            const std::uint8_t* end = buffer.data() + filled;
            const std::uint8_t* stop =
                std::find_if(start, end, [](std::uint8_t b) { return b == '\r' || b == '\n'; });
            store(start, static_cast<std::size_t>(stop - start));
            if (consumed == total_) break;
            if (stop == end) continue;
            // The source's last byte is kept whatever it is.
            if (consumed + 1 == total_) {
                // A source "a\n" therefore becomes "a=0A", while "a\r\n" becomes plain "a", as its
                // CR is not the last byte.
                store(stop, 1);
                break;
            }
            ++pos;
            ++consumed;
            // Only CR LF is one line end: LF LF is an empty line, which must
            // reach the reader.
            if (*stop == '\r') {
                // The CR was not the last byte, so another one must follow and the refill has
                // something to read even when the pair straddles two buffers.
                if (pos == filled) refill();
                if (buffer[pos] == '\n') ++pos, ++consumed;
            }
            break;
        }
        AppendPieces(paragraph);
        Report(consumed, false);
    }
    // Matters for an empty source, where the loop never runs and this call sets the progress to
    // 100.
    Report(consumed, false);
}

void TQuotedPrintable::AppendPieces(const std::string& paragraph) {
    constexpr std::size_t Piece = 65;
    const char* text = paragraph.data();
    std::size_t size = paragraph.size(), start = 0;
    while (size - start >= Piece) {
        // Break before the last space within reach, so the space begins the
        // next piece; a piece never ends empty.
        std::size_t end = start + Piece;
        // Stopping above start keeps a piece from being empty when it begins with the space of the
        // previous break. Without a space the cut falls after 65 characters, so a line of exactly
        // 65 gives one full piece and an empty last one.
        for (std::size_t j = std::min(start + Piece, size - 1); j > start; --j) {
            if (text[j] == ' ') {
                end = j;
                break;
            }
        }
        target_.push_back(escapedLine(text + start, text + end, true));
        start = end;
    }
    target_.push_back(escapedLine(text + start, text + size, false));
}

std::string ContentTypeOf(const std::string& fileName) {
    // Directories are dropped first, so a dot in a folder's name is not taken for an extension.
    // Without a separator npos + 1 is 0 and the whole name stays.
    std::string name = fileName.substr(fileName.find_last_of("/\\") + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    const std::string ext = platform::asciiUpper(name.substr(dot, 4));
    static const std::pair<const char*, const char*> Types[] = {
        {".AIF", "audio/aiff"}, {".AU", "audio/basic"}, {".SND", "audio/basic"},
        {".GIF", "image/gif"},  {".JPG", "image/jpeg"}, {".AVI", "video/avi"},
        {".RTF", "text/rtf"},   {".HTM", "text/html"},  {".TXT", "text/plain"},
    };
    for (const auto& [extension, type] : Types)
        if (ext == extension) return type;
    return "application/octet-stream";
}

} // namespace mail
