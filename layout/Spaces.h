#pragma once

#include "layout/Alignment.h"
#include "layout/SectionBase.h"

#include "html/Attributes.h"

namespace layout {

// The gap of a paragraph break; follows the document's base font size.
class TParagraphSpace : public TSectionBase {
public:
    TParagraphSpace() = default;
    using TSectionBase::TSectionBase;
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                          std::int32_t To) const override;
    void UpdateHeight() override;
    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    const char* ClassName() const override { return "TParagraphSpace"; }
};

// The gap before and after a heading of HeadingLevel.
class THeadingSpace : public TSectionBase {
public:
    explicit THeadingSpace(int AHeadingLevel) : HeadingLevel(AHeadingLevel) {}
    THeadingSpace(TDocumentState* NewOwner, const THeadingSpace& Source)
        : TSectionBase(NewOwner, Source), HeadingLevel(Source.HeadingLevel) {}

    int HeadingLevel = 0;

    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                          std::int32_t To) const override;
    void UpdateHeight() override;
    const char* ClassName() const override { return "THeadingSpace"; }
};

// A horizontal rule, drawn sunken and centred in its band.
class THorzLine : public TSectionBase {
public:
    explicit THorzLine(const html::TAttributeList& Attributes);
    THorzLine(TDocumentState* NewOwner, const THorzLine& Source);

    int ContentHeight = 2;
    int RuleWidth = -1; // -1: the full width between the margins
    bool IsPercent = false;
    TJustify Align = TJustify::Centre; // where a rule narrower than the margins stands
    bool NoShade = false;              // a solid bar instead of a sunken groove
    int Left = 0, Right = 0;           // the margins where it stands, from the cell's left edge

    std::unique_ptr<TSectionBase> Duplicate(TDocumentState* NewOwner) const override;
    void CopySelectedText(html::ClipBuffer& Buffer, std::int32_t From,
                          std::int32_t To) const override;
    std::int32_t FormatBlock(platform::Canvas& Canvas, std::int32_t Y, IndentManager& Margins,
                             int& MaxWidth, std::int32_t& NextPos) override;
    void Draw(platform::Canvas& Canvas, TPainting& Paint, int X, int VisibleWidth) const override;
    void UpdateHeight() override;
    const char* ClassName() const override { return "THorzLine"; }
};

} // namespace layout
