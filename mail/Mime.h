#pragma once

#include "platform/Exception.h"
#include "platform/Stream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

using TStringList = std::vector<std::string>;

class EMIMEError : public platform::Exception {
public:
    EMIMEError() : Exception("Paragraph is too large") {}
};

// Turns the bytes of a stream, from its position to its end, into lines of
// mail text appended to a list. Encode() may be canceled from a callback
// (OnYield or a notification); the encoder then stops at the end of a line
// and leaves the target empty.
class TMimeEncoder {
public:
    using TNotify = std::function<void(TMimeEncoder&)>;

    TMimeEncoder(platform::Stream& source, TStringList& target)
        : source_(source), target_(target) {}
    virtual ~TMimeEncoder() = default;
    TMimeEncoder(const TMimeEncoder&) = delete;
    TMimeEncoder& operator=(const TMimeEncoder&) = delete;

    void Encode();
    void Cancel() { canceled_ = true; }
    bool Canceled() const { return canceled_; }
    int Progress() const { return progress_; }

    int ProgressStep = 10;
    TNotify OnStart, OnProgress, OnEnd;
    // Lets the caller process pending window messages, every few dozen
    // kilobytes of input.
    std::function<void()> OnYield;

protected:
    static constexpr std::size_t YieldEvery = 64 * 1024;

    virtual void EncodeLines() = 0;
    // Reads until buffer is full or the source ends; returns the count.
    std::size_t Fill(std::uint8_t* buffer, std::size_t size);
    // Reads the source in groups of the given size and hands each to line(),
    // then the short group that ends it (which may be empty).
    void EncodeInGroups(std::size_t group, bool roundHalfEven,
                        const std::function<void(const std::uint8_t*, std::size_t)>& line);
    // Sets the progress from the bytes read so far; notifies when it reaches
    // a new multiple of the step.
    void Report(std::int64_t done, bool roundHalfEven);
    void Yield() {
        if (OnYield) OnYield();
    }

    platform::Stream& source_;
    TStringList& target_;
    std::int64_t total_ = 0; // bytes to encode

private:
    void SetProgress(int value);

    bool canceled_ = false;
    int progress_ = 0;
};

// Base64 of RFC 1521: 57 bytes to a line of 76 characters.
class TBase64 : public TMimeEncoder {
public:
    using TMimeEncoder::TMimeEncoder;

protected:
    void EncodeLines() override;
};

// Uuencode: 45 bytes to a length character and 60 characters.
class TUUCode : public TMimeEncoder {
public:
    using TMimeEncoder::TMimeEncoder;

protected:
    void EncodeLines() override;
};

// Quoted-printable, one source line (at most 24575 bytes) at a time, broken
// into pieces of at most 65 source characters with soft line breaks.
class TQuotedPrintable : public TMimeEncoder {
public:
    static constexpr std::size_t MaxParagraph = 24575;
    using TMimeEncoder::TMimeEncoder;

protected:
    void EncodeLines() override;

private:
    // Breaks one source line into escaped pieces with soft line breaks.
    void AppendPieces(const std::string& paragraph);
};

// Well-formed UTF-8 as far as a guess at a text's charset needs: lead bytes
// C2 to F4, each with its continuation bytes.
bool IsUtf8(std::string_view text);

// A header text as RFC 2047 lets text beyond ASCII travel: unchanged when it
// is ASCII, else base64 encoded words (UTF-8 when the text is valid UTF-8,
// else ISO 8859-1) of whole characters, each short enough to follow a
// header's name within a line of 78.
inline constexpr std::size_t MaxEncodedWord = 68;
TStringList EncodedWords(const std::string& text);

// The content type of an attachment, from the first four characters of its
// file name's extension (".html" is "text/html", ".jpeg" is not an image).
std::string ContentTypeOf(const std::string& fileName);

} // namespace mail
