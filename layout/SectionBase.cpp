/*
 * Gives the default behaviour of a section that has a height but no text, links or drawing of its
 * own. FormatBlock has to run before the other calls, because it stores the place and cursor
 * position that later painting and hit tests read. The queries answer "nothing here" unless a
 * derived section overrides them.
 */
#include "layout/SectionBase.h"

#include "layout/IndentManager.h"

namespace layout {

std::unique_ptr<TSectionBase> TSectionBase::Duplicate(TDocumentState* NewOwner) const {
    return std::make_unique<TSectionBase>(NewOwner, *this);
}

void TSectionBase::CopySelectedText(html::ClipBuffer&, std::int32_t, std::int32_t) const {}

std::int32_t TSectionBase::FormatBlock(platform::Canvas&, std::int32_t Y, IndentManager& Margins,
                                       int& MaxWidth, std::int32_t& NextPos) {
    LaidTop = Y;
    // NextPos is noted but not advanced, so the next section starts at the same cursor position.
    FirstCursor = NextPos;
    PaintHeight = BlockHeight;
    InkIsBox();
    MaxWidth = Margins.Width;
    return BlockHeight;
}

void TSectionBase::Draw(platform::Canvas&, TPainting&, int, int) const {}

bool TSectionBase::LinkAt(platform::Canvas&, int, std::int32_t, std::string&) {
    return false;
}

std::int32_t TSectionBase::PositionAt(platform::Canvas&, int, std::int32_t, int&, std::int32_t&,
                                      int&, TCell*&, bool Nearest) {
    // A gap or a rule holds no position; its first one lies at both its ends.
    return Nearest ? FirstCursor : -1;
}

std::int32_t TSectionBase::SearchFrom(std::int32_t, std::u16string_view, bool) {
    return -1;
}

bool TSectionBase::PositionToPoint(platform::Canvas&, std::int32_t, int&, std::int32_t&) {
    return false;
}

void TSectionBase::WidthRange(platform::Canvas&, int& Min, int& Max) {
    Min = Max = 0;
}

} // namespace layout
