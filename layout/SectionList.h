#pragma once

#include "layout/Cell.h"
#include "layout/DocumentState.h"
#include "layout/Fonts.h"
#include "layout/FormControlBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace layout {

// The document: the top cell plus everything that belongs to the whole page
// (TDocumentState).
//
// How a builder fills it. Create the document, then for each block create a
// section (TSection, TPreFormated, a list item, a gap or a rule), fill a
// paragraph with AppendText, SwitchFont (with the builder's styles added to
// the font), SetLink(syHref / syAEnd), InsertImage and InsertControl, and
// close it by handing it to TCell::Add of the cell that receives it (the
// document, or a table cell). A section is never laid out or queried before
// it is added. A line break asks the open paragraph for MarkBreak, closes
// it, and calls ApplyClear on the paragraph that follows. Fonts are TMyFont
// copies; call SetNominalSize with the document so the point size follows
// FontSize. Nothing is measured until Reflow.
class TSectionList : public TDocumentState, public TCell {
public:
    explicit TSectionList(TDocumentHost* AHost = nullptr,
                          platform::FormSurface* APaintPanel = nullptr);
    ~TSectionList() override;

    // A copy for printing: sections, fonts and colours, without cache,
    // background bitmap or forms.
    static std::unique_ptr<TSectionList> Duplicate(const TSectionList& Source);

    void ApplyFonts(const std::string& AFontName, const std::string& AFixedFaceName, int Size,
                    platform::Colour Color, platform::Colour AHotSpotColor,
                    platform::Colour ABackground);
    void RefreshFonts();
    void Clear();

    std::int32_t Reflow(platform::Canvas& Canvas, std::int32_t Y, int Width, int& ScrollWidth,
                        std::int32_t& NextPos) override;
    // Paints the part of the laid-out document the request asks for and
    // returns the document Y where the next printed page starts (the band's
    // bottom unless a line or table was left for that page).
    std::int32_t Draw(platform::Canvas& Canvas, const TPaintRequest& Request) const;
    // The text of the selection From (included) to To (excluded), lines
    // ended by CR LF; empty when From is not below To.
    std::u16string CopySelectedText(std::int32_t From, std::int32_t To) const;
    std::int32_t SectionTopFor(int N) const;
    TSectionBase* FindLineTop(std::int32_t Y, std::int32_t& Top, int& Index) const;
};

} // namespace layout
