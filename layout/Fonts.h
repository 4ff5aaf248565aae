#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace layout {

class TDocumentState;

// The styles the builder keeps in force (StyleSet) as bits.
using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

// A platform font that also remembers the size it was asked for on the
// document's scale (12 is the base size), so a change of the document's base
// size can rescale every font.
class TMyFont : public platform::Font {
public:
    int NominalSize = 12;
    bool Fixed = false;

    TMyFont() = default;

    void Assign(const TMyFont& Source) { *this = Source; }
    void AddStyles(TFontStyles Styles);
    // Stores Size and derives the point size from List's FontSize.
    void SetNominalSize(const TDocumentState& List, int Size);
    void RefreshFont(const TDocumentState& List, platform::Colour Color);
};

// The point size of a font of nominal size Nominal in a document of base size
// FontSize: rounded to nearest.
int PointSizeFor(int FontSize, int Nominal);

// Text set below or above the line in a smaller size.
enum class TSubSup : std::uint8_t { None = 0, Subscript = 1, Superscript = 2 };

// One font run of a paragraph: the font from text index Pos on, with the
// metrics taken when it was last measured.
class TFontObj {
public:
    TFontObj(const TMyFont& F, int Pos);

    int Pos = 0;
    TMyFont RunFont;
    int RunHeight = 0;
    int TextHeight = 0;
    int Overhang = 0;
    int Descent = 0;
    int InkAscent = 0, InkDescent = 0; // how far its glyphs may paint from the baseline
    TSubSup ScriptShift = TSubSup::None;
    std::optional<std::string> RunLink;

    // Reads the metrics on Canvas. The model has no screen of its own, so a
    // paragraph measures its runs on the canvas of every layout, which also
    // covers every change of face, size or style since the last one.
    void FontChanged(platform::Canvas& Canvas);
    void RefreshFont(const TDocumentState& List);
};

// The runs of a section in ascending Pos; the first always starts at 0.
class TFontList {
public:
    std::vector<std::unique_ptr<TFontObj>> Items;

    int Count() const { return static_cast<int>(Items.size()); }
    TFontObj& operator[](int I) { return *Items[I]; }
    const TFontObj& operator[](int I) const { return *Items[I]; }
    TFontObj& Last() { return *Items.back(); }
    void Add(std::unique_ptr<TFontObj> Obj) { Items.push_back(std::move(Obj)); }

    // The last run whose Pos is not greater than Pos.
    TFontObj& RunAtPos(int Pos, int& Index);
    const TFontObj& RunAtPos(int Pos) const;
    const TMyFont& FontAtPos(int Pos, int& OHang) const;
    // Characters from Pos to the start of the next run, or to Leng.
    int FontRunLength(int Pos, int Leng) const;
};

} // namespace layout
