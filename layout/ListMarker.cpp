/*
 * Turns a list's type text into a marker style, and a number with a style into the marker text,
 * ending in a full stop.
 */
#include "layout/ListMarker.h"

#include "platform/TextCase.h"

namespace layout {

TListStyle ListStyleOf(const std::string& Type) {
    // Single characters are compared before lower-casing, since only case tells "A" from "a" and
    // "I" from "i".
    if (Type == "1") return TListStyle::Decimal;
    if (Type == "A") return TListStyle::UpperAlpha;
    if (Type == "a") return TListStyle::LowerAlpha;
    if (Type == "I") return TListStyle::UpperRoman;
    if (Type == "i") return TListStyle::LowerRoman;
    const std::string Word = platform::asciiLower(Type);
    if (Word == "disc") return TListStyle::Disc;
    if (Word == "circle") return TListStyle::Circle;
    if (Word == "square") return TListStyle::Square;
    return TListStyle::Default;
}

namespace {

// A, B, ... Z, AA, AB, ...; numbers below 1 have no letters and stay numbers.
std::string Letters(int N, char First) {
    std::string R;
    // There is no zero digit, hence the N - 1: 28 gives B (27 % 26 = 1), then N = 27 / 26 = 1 puts
    // A in front, making AB.
    for (; N > 0; N = (N - 1) / 26) R.insert(R.begin(), static_cast<char>(First + (N - 1) % 26));
    return R;
}

// Roman numerals up to 3999, as browsers write them; others stay numbers.
std::string Roman(int N, bool Upper) {
    static constexpr struct {
        int Value;
        const char* Text;
    } Digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                  {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                  {5, "v"},    {4, "iv"},   {1, "i"}};
    std::string R;
    // Pairs such as "cm" stand in falling order among the single letters, so taking the largest
    // value that fits is enough: 1994 becomes m, cm, xc, iv.
    for (const auto& D : Digits)
        for (; N >= D.Value; N -= D.Value) R += D.Text;
    return Upper ? platform::asciiUpper(R) : R;
}

} // namespace

// Falls back to plain digits outside a style's range: 0 gives "0." in every style, and 4000 in a
// Roman style gives "4000.".
std::string NumberMarker(int Number, TListStyle Style) {
    std::string Text;
    const bool IsRoman = Style == TListStyle::UpperRoman || Style == TListStyle::LowerRoman;
    const bool Alpha = Style == TListStyle::UpperAlpha || Style == TListStyle::LowerAlpha;
    if (Alpha && Number > 0)
        Text = Letters(Number, Style == TListStyle::UpperAlpha ? 'A' : 'a');
    else if (IsRoman && Number > 0 && Number < 4000)
        Text = Roman(Number, Style == TListStyle::UpperRoman);
    else
        Text = std::to_string(Number);
    return Text + ".";
}

} // namespace layout
