#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace html {

// How far into a page a META declaration of its charset is looked for.
inline constexpr std::size_t CharsetPrescanBytes = 1024;

inline constexpr std::string_view Utf8Name = "UTF-8";
inline constexpr std::string_view Windows1252Name = "WINDOWS-1252";

// The charset a byte-order mark at the start of Head names, with the mark's
// length; empty when there is none.
std::string CharsetFromBom(std::string_view Head, std::size_t& BomLength);

// The charset of the first META element in Head that declares one, either
// as <meta charset=...> or as <meta http-equiv="Content-Type"
// content="...; charset=...">, normalised; empty when none does. A page
// whose declaration could be read in ASCII is not UTF-16: such a
// declaration means UTF-8.
std::string DeclaredCharset(std::string_view Head);

// The name a charset label is converted under: the labels that mean
// Windows-1252 or UTF-8 to browsers collapse to those two, a few others to
// the superset the C library knows; the rest upper-cased as written.
std::string CanonicalCharset(std::string_view Label);

// The length of the UTF-8 sequence at the start of Bytes: 1 to 4 for a valid
// one, 0 for an invalid one and -1 when Bytes ends inside a sequence that
// may still be completed.
int Utf8SequenceLength(std::string_view Bytes);

// Watches a source go by in pieces and tells whether it is valid UTF-8 with
// at least one multi-byte sequence: only then is a page without a
// declaration read as UTF-8.
class TUtf8Sniffer {
public:
    // Returns false as soon as the bytes are known not to be UTF-8.
    bool Feed(std::string_view Bytes);
    // After the last piece: the answer.
    bool IsUtf8() const { return Valid && Pending.empty() && MultiByte; }

private:
    std::string Pending; // a sequence cut by the end of a piece
    bool Valid = true;
    bool MultiByte = false;
};

} // namespace html
