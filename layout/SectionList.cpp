/*
 * Runs the whole document: it copies it for printing, restyles it, lays it out, paints it and
 * finds sections by their height. The page-wide state and the top cell are two bases of one
 * object, so the sections reach fonts and colours through their owner while the cell walks them.
 * Reflow has to come before Draw, since painting uses the places that layout stored. Form controls
 * are shared between the forms and the sections, and Draw tracks through IsDisplayed which of them
 * a paint reached.
 */
#include "layout/SectionList.h"

#include "layout/Section.h"

#include "html/ClientMaps.h"
#include "html/ClipBuffer.h"
#include "html/ImageCache.h"

#include "platform/Unicode.h"

#include <algorithm>

namespace layout {

TSectionList::TSectionList(TDocumentHost* AHost, platform::FormSurface* APaintPanel)
    : TDocumentState(AHost, APaintPanel), TCell(this) {}

TSectionList::~TSectionList() = default;

std::unique_ptr<TSectionList> TSectionList::Duplicate(const TSectionList& Source) {
    auto Copy = std::make_unique<TSectionList>(Source.Host, Source.PaintPanel);
    Copy->ImageCache.reset(); // images keep the bitmaps they fetched
    // The base size travels too, so gaps and fonts scale as on screen.
    Copy->FontSize = Source.FontSize;
    Copy->ImagesShown = Source.ImagesShown;
    Copy->FontName = Source.FontName;
    Copy->FixedFaceName = Source.FixedFaceName;
    Copy->FontColor = Source.FontColor;
    Copy->HotSpotColor = Source.HotSpotColor;
    Copy->Decoder = Source.Decoder;
    // The same pictures: a broken image is told by its picture.
    Copy->BuiltinPictures = Source.BuiltinPictures;
    Copy->Background = Source.Background;
    Copy->BaseFolder = Source.BaseFolder;
    Copy->Sections.reserve(Source.Sections.size());
    // Runs after the fields above are set, so a section that consults its new owner while being
    // copied finds them filled in.
    for (const auto& S : Source.Sections) Copy->Sections.push_back(S->Duplicate(Copy.get()));
    return Copy;
}

void TSectionList::ApplyFonts(const std::string& AFontName, const std::string& AFixedFaceName,
                              int Size, platform::Colour Color, platform::Colour AHotSpotColor,
                              platform::Colour ABackground) {
    FontName = platform::utf8Prefix(AFontName, 33);
    FixedFaceName = platform::utf8Prefix(AFixedFaceName, 33);
    FontSize = Size;
    FontColor = Color;
    HotSpotColor = AHotSpotColor;
    ApplyBackColor(ABackground);
    // Comes last because gaps and rules work out their height from FontSize when refreshed.
    RefreshFonts();
}

void TSectionList::RefreshFonts() {
    TCell::RefreshFonts();
}

void TSectionList::Clear() {
    DiskNames.forget();
    BackImage.reset();
    BackImageName.reset();
    // The forms own the controls that paragraphs only point to, so forms and sections are emptied
    // together. Fonts and colours stay.
    DocForms.clear();
    ClientMaps.clear();
    Sections.clear();
}

std::int32_t TSectionList::Reflow(platform::Canvas& Canvas, std::int32_t Y, int Width,
                                  int& ScrollWidth, std::int32_t& NextPos) {
    // Controls count towards the width of a line, so they are measured before any line is broken.
    for (auto& Form : DocForms) Form->MeasureControls(Canvas);
    return TCell::Reflow(Canvas, Y, Width, ScrollWidth, NextPos);
}

std::int32_t TSectionList::Draw(platform::Canvas& Canvas, const TPaintRequest& Request) const {
    // The page end starts at the band's bottom, 1800 for a scroll top of 1000 and a bottom of 800,
    // and painting may change it through Paint.
    TPainting Paint{Request, Background, FontColor, ImagesShown && BackImage,
                    Request.ScrollTop + Request.Band.bottom};
    // Every mark is cleared first, so that after painting a cleared mark means the control was not
    // reached.
    if (Request.ControlsMoved)
        for (const auto& Form : DocForms)
            for (TFormControlBase* C : Form->Controls()) C->IsDisplayed = false;
    Canvas.selectPalette(true);
    try {
        TCell::Draw(Canvas, Paint, Request.X, Request.VisibleWidth);
    } catch (...) {
        Canvas.restorePalette();
        throw;
    }
    Canvas.restorePalette();
    if (Request.ControlsMoved) {
        // Controls that left the window were not placed by this paint.
        for (const auto& Form : DocForms)
            for (TFormControlBase* C : Form->Controls())
                if (!C->IsDisplayed && C->HasWindow()) C->Hide();
    }
    return Paint.PageBottom;
}

std::u16string TSectionList::CopySelectedText(std::int32_t From, std::int32_t To) const {
    if (From >= To) return {};
    html::ClipBuffer Buffer;
    TCell::CopySelectedText(Buffer, From, To);
    return Buffer.Text();
}

std::int32_t TSectionList::SectionTopFor(int N) const {
    if (N <= 0 || Sections.empty()) return 0;
    // An index past the end gives the top of the last section: with heights 20, 30 and 40, both 2
    // and 9 give 50.
    N = std::min(N, Count() - 1);
    std::int32_t Y = 0;
    for (int I = 0; I < N; ++I) Y += Sections[I]->BlockHeight;
    return Y;
}

TSectionBase* TSectionList::FindLineTop(std::int32_t Y, std::int32_t& Top, int& Index) const {
    std::int32_t T = 0;
    for (int I = 0; I < Count(); ++I) {
        TSectionBase* S = Sections[I].get();
        if (T <= Y && Y < T + S->BlockHeight) {
            Top = T;
            Index = I;
            if (auto* P = dynamic_cast<TSection*>(S)) {
                // The last line is not tested, so it also answers for any height left below it.
                // With a top of 100 and three lines of 20, a Y of 145 gives 140.
                for (std::size_t L = 0; L + 1 < P->Lines.size(); ++L) {
                    if (Y < Top + P->Lines[L].Advance()) break;
                    Top += P->Lines[L].Advance();
                }
            }
            return S;
        }
        T += S->BlockHeight;
    }
    // Top and Index are left as they were when no section holds Y.
    return nullptr;
}

} // namespace layout
