/*
 * Turns the raw bytes of a page into UTF-8 and appends it to a caller's string. The constructor
 * settles on one of three routes, and Decode follows it for every later piece. The UTF-8 and iconv
 * routes share Pending, which holds the unfinished tail of one piece until the next call puts it
 * in front of the new bytes. Pieces must therefore arrive in order, and the final call needs Last
 * set so that a held tail is not lost.
 */
#include "html/TextDecoder.h"

#include "html/Charset.h"
#include "platform/Unicode.h"
#include "platform/Windows1252.h"

#include <cerrno>
#include <iconv.h>

namespace html {

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

void AppendReplacement(std::string& Out) {
    platform::appendUtf8(Out, platform::ReplacementChar);
}

} // namespace

TTextDecoder::TTextDecoder(std::string_view Charset) : Name(CanonicalCharset(Charset)) {
    if (Name == Utf8Name) {
        Kind = TKind::Utf8;
    } else if (Name != Windows1252Name) {
        const iconv_t cd = iconv_open("UTF-8", Name.c_str());
        // A failed open leaves Kind at Windows1252 and Converter null, so Name is changed to match
        // what Decode will do.
        if (cd == NoConverter) {
            Name = std::string(Windows1252Name);
        } else {
            Kind = TKind::Iconv;
            Converter = cd;
        }
    }
}

TTextDecoder::~TTextDecoder() {
    if (Converter) iconv_close(static_cast<iconv_t>(Converter));
}

void TTextDecoder::Decode(std::string_view Bytes, std::string& Out, bool Last) {
    switch (Kind) {
    case TKind::Windows1252:
        Out.reserve(Out.size() + Bytes.size());
        for (std::size_t i = 0; i < Bytes.size();) {
            // Each byte is a whole character on this route, so neither Last nor Pending plays a
            // part.
            std::size_t j = i;
            while (j < Bytes.size() && static_cast<unsigned char>(Bytes[j]) < 0x80) ++j;
            Out.append(Bytes.substr(i, j - i));
            if (j < Bytes.size())
                platform::appendUtf8(
                    Out, platform::windows1252ToUnicode(static_cast<unsigned char>(Bytes[j++])));
            i = j;
        }
        break;
    case TKind::Utf8:
        DecodeUtf8(Bytes, Out, Last);
        break;
    case TKind::Iconv:
        DecodeIconv(Bytes, Out, Last);
        break;
    }
}

void TTextDecoder::DecodeUtf8(std::string_view Bytes, std::string& Out, bool Last) {
    std::string joined;
    if (!Pending.empty()) {
        joined = Pending;
        joined += Bytes;
        Pending.clear();
        // Bytes now views joined, which is declared outside this block because it has to outlive
        // the loop below.
        Bytes = joined;
    }
    Out.reserve(Out.size() + Bytes.size());
    std::size_t i = 0;
    while (i < Bytes.size()) {
        // Plain ASCII, the bulk of most pages, is copied in one piece.
        std::size_t j = i;
        while (j < Bytes.size() && static_cast<unsigned char>(Bytes[j]) < 0x80) ++j;
        Out.append(Bytes.substr(i, j - i));
        i = j;
        if (i >= Bytes.size()) break;
        // A positive n is copied unchanged, a negative one means a sequence cut by the end of
        // Bytes, and zero a bad byte, skipped alone so that decoding resumes at the next.
        const int n = Utf8SequenceLength(Bytes.substr(i));
        if (n > 0) {
            Out.append(Bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else if (n < 0 && !Last) {
            Pending = std::string(Bytes.substr(i));
            return;
        } else {
            AppendReplacement(Out);
            // A cut sequence at the very end is one bad character, not several.
            i = n < 0 ? Bytes.size() : i + 1;
        }
    }
}

void TTextDecoder::DecodeIconv(std::string_view Bytes, std::string& Out, bool Last) {
    const auto cd = static_cast<iconv_t>(Converter);
    std::string input = Pending + std::string(Bytes);
    Pending.clear();
    char* in = input.data();
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        const std::size_t start = Out.size();
        // Three bytes of input get 3 * 4 + 16 = 28 bytes of room. If that is too little, iconv has
        // already moved in and inLeft on, so the E2BIG retry continues with the unread rest.
        const std::size_t room = inLeft * 4 + 16;
        Out.resize(start + room);
        char* out = Out.data() + start;
        std::size_t outLeft = room;
        const std::size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        Out.resize(start + (room - outLeft));
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !Last) { // a sequence cut by the piece's end
            Pending.assign(in, inLeft);
            return;
        }
        AppendReplacement(Out);
        if (errno == EINVAL) break;
        // Without stepping over the bad byte, the next iconv call would stop at the same place
        // again.
        ++in;
        --inLeft;
    }
    if (Last) {
        // Stateful charsets may still owe their shift back to the start.
        const std::size_t start = Out.size();
        Out.resize(start + 16);
        char* out = Out.data() + start;
        std::size_t outLeft = 16;
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        Out.resize(start + (16 - outLeft));
    }
}

} // namespace html
