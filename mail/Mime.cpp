#include "mail/Mime.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace mail {

namespace {

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Uuencode's 0 is the backquote, so that no line carries trailing spaces.
constexpr char uuChar(unsigned value) {
    return value == 0 ? '`' : static_cast<char>(32 + value);
}

// Writes the count leading characters of the 4-character groups of the
// bytes (zero-padded to whole groups of 3) through the alphabet.
template <typename Map>
void encodeGroups(const std::uint8_t* bytes, std::size_t n, std::size_t count, std::string& out,
                  Map map) {
    for (std::size_t i = 0; count > 0; i += 3) {
        std::uint8_t b0 = i < n ? bytes[i] : 0;
        std::uint8_t b1 = i + 1 < n ? bytes[i + 1] : 0;
        std::uint8_t b2 = i + 2 < n ? bytes[i + 2] : 0;
        unsigned values[4] = {
            static_cast<unsigned>(b0 >> 2), static_cast<unsigned>(((b0 & 3) << 4) | (b1 >> 4)),
            static_cast<unsigned>(((b1 & 15) << 2) | (b2 >> 6)), static_cast<unsigned>(b2 & 63)};
        for (unsigned v : values) {
            if (count == 0) break;
            out += map(v);
            --count;
        }
    }
}

constexpr std::array<bool, 256> makeQpEscapes() {
    std::array<bool, 256> escape{};
    for (int b = 0; b < 256; ++b) escape[b] = b < 32 || b == '=' || b >= 128;
    return escape;
}
constexpr std::array<bool, 256> QpEscapes = makeQpEscapes();

void appendEscaped(std::string& out, const std::string& paragraph, std::size_t from,
                   std::size_t to) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (std::size_t i = from; i < to; ++i) {
        auto b = static_cast<std::uint8_t>(paragraph[i]);
        if (QpEscapes[b]) {
            out += '=';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
}

} // namespace

void TMimeEncoder::Encode() {
    target_.clear();
    progress_ = 0;
    canceled_ = false;
    total_ = std::max<std::int64_t>(source_.remaining(), 0);
    if (OnStart) OnStart(*this);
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
    std::int64_t scaled = done * 100;
    std::int64_t value = scaled / total_;
    std::int64_t rest = scaled % total_;
    if (roundHalfEven && (2 * rest > total_ || (2 * rest == total_ && (value & 1)))) ++value;
    SetProgress(static_cast<int>(value));
}

void TMimeEncoder::SetProgress(int value) {
    if (value == progress_) return;
    progress_ = value;
    if (ProgressStep > 0 && value % ProgressStep == 0 && OnProgress) OnProgress(*this);
}

void TMimeEncoder::EncodeInGroups(
    std::size_t group, bool roundHalfEven,
    const std::function<void(const std::uint8_t*, std::size_t)>& line) {
    std::vector<std::uint8_t> buffer(group * (YieldEvery / group));
    std::int64_t done = 0;
    for (;;) {
        std::size_t n = Fill(buffer.data(), buffer.size());
        done += static_cast<std::int64_t>(n);
        std::size_t pos = 0;
        for (; n - pos >= group; pos += group) line(buffer.data() + pos, group);
        if (n < buffer.size()) {
            // The short group that ends the source, possibly empty.
            line(buffer.data() + pos, n - pos);
            return Report(done, roundHalfEven);
        }
        Report(done, roundHalfEven);
        Yield();
        if (Canceled()) return;
    }
}

void TBase64::EncodeLines() {
    EncodeInGroups(57, true, [this](const std::uint8_t* bytes, std::size_t n) {
        std::string line;
        line.reserve(76);
        encodeGroups(bytes, n, n * 4 / 3 + (n % 3 != 0), line,
                     [](unsigned v) { return Base64Alphabet[v]; });
        while (line.size() % 4 != 0) line += '=';
        target_.push_back(std::move(line));
    });
}

void TUUCode::EncodeLines() {
    constexpr std::size_t Group = 45;
    EncodeInGroups(Group, false, [this](const std::uint8_t* bytes, std::size_t n) {
        std::string line(1, uuChar(static_cast<unsigned>(n)));
        line.reserve(61);
        encodeGroups(bytes, n, n == Group ? 60 : n * 4 / 3 + 1, line, uuChar);
        target_.push_back(std::move(line));
    });
}

void TQuotedPrintable::EncodeLines() {
    constexpr std::size_t Piece = 65;
    std::vector<std::uint8_t> buffer(YieldEvery);
    std::size_t pos = 0, filled = 0;
    std::int64_t consumed = 0;
    auto peek = [&]() -> std::uint8_t {
        if (pos == filled) {
            Report(consumed, false);
            Yield();
            filled = Fill(buffer.data(), buffer.size());
            pos = 0;
            if (filled == 0) throw platform::EStreamError("Stream read error");
        }
        return buffer[pos];
    };
    auto next = [&] {
        std::uint8_t b = peek();
        ++pos;
        ++consumed;
        return b;
    };

    std::string paragraph;
    paragraph.reserve(MaxParagraph);
    auto store = [&](std::uint8_t b) {
        if (paragraph.size() == MaxParagraph) throw EMIMEError();
        paragraph += static_cast<char>(b);
    };
    while (consumed < total_ && !Canceled()) {
        paragraph.clear();
        while (consumed < total_) {
            std::uint8_t b = next();
            if (consumed == total_) {
                // The source's last byte is kept whatever it is.
                store(b);
                break;
            }
            if (b == '\r' || b == '\n') {
                // Only CR LF is one line end: LF LF is an empty line, which
                // must reach the reader.
                if (b == '\r' && peek() == '\n') next();
                break;
            }
            store(b);
        }

        std::size_t start = 0;
        for (;;) {
            std::size_t rest = paragraph.size() - start;
            std::string line;
            if (rest < Piece) {
                appendEscaped(line, paragraph, start, paragraph.size());
                target_.push_back(std::move(line));
                break;
            }
            // Break before the last space within reach, so the space begins
            // the next piece; a piece never ends empty.
            std::size_t end = start + Piece;
            for (std::size_t j = start + Piece; j > start; --j) {
                if (j < paragraph.size() && paragraph[j] == ' ') {
                    end = j;
                    break;
                }
            }
            appendEscaped(line, paragraph, start, end);
            line += '=';
            target_.push_back(std::move(line));
            start = end;
        }
    }
    Report(consumed, false);
}

std::string ContentTypeOf(const std::string& fileName) {
    std::string name = fileName.substr(fileName.find_last_of("/\\") + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    std::string ext = name.substr(dot, 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
