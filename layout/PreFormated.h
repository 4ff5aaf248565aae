#pragma once

#include "layout/Section.h"

namespace layout {

// One line of a PRE block: every blank kept, never broken, drawn clipped to
// the visible width.
class TPreFormated : public TSection {
public:
    using TSection::TSection;
    TPreFormated(TDocumentState* NewOwner, const TPreFormated& Source)
        : TSection(NewOwner, Source) {}

    void AppendText(std::string_view S) override;
    std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                             int& MaxWidth, std::int32_t& NextPos) override;
    void WidthRange(platform::Canvas& Canvas, int& Min, int& Max) override;
    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    const char* ClassName() const override { return "TPreFormated"; }

protected:
    bool IsPreformatted() const override { return true; }
};

} // namespace layout
