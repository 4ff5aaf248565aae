#pragma once

#include <string>
#include <string_view>

namespace html {

// Converts the bytes of a page, piece by piece, into UTF-8. Windows-1252 and
// UTF-8 are read directly; every other charset goes through the C library's
// iconv, and one it does not know is read as Windows-1252. A byte that does
// not belong to the charset becomes U+FFFD; a sequence cut by the end of a
// piece waits for the next one.
class TTextDecoder {
public:
    explicit TTextDecoder(std::string_view Charset);
    ~TTextDecoder();
    TTextDecoder(const TTextDecoder&) = delete;
    TTextDecoder& operator=(const TTextDecoder&) = delete;

    // The charset actually used.
    const std::string& Charset() const { return Name; }
    // Appends the UTF-8 of Bytes to Out; with Last, a sequence left open at
    // the end becomes U+FFFD.
    void Decode(std::string_view Bytes, std::string& Out, bool Last);

private:
    enum class TKind { Windows1252, Utf8, Iconv };
    void DecodeUtf8(std::string_view Bytes, std::string& Out, bool Last);
    void DecodeIconv(std::string_view Bytes, std::string& Out, bool Last);

    std::string Name;
    TKind Kind = TKind::Windows1252;
    void* Converter = nullptr; // iconv_t
    std::string Pending;       // the start of a sequence cut by a piece's end
};

} // namespace html
