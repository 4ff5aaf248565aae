#pragma once

#include "layout/ListItems.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"

#include "html/Attributes.h"
#include "tests/support/RecordingHost.h"

#include "platform/TestCanvas.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace layout::testing {

inline html::TAttributeList
Attrs(std::initializer_list<std::pair<html::THtmlSymbol, std::string>> L) {
    html::TAttributeList A;
    for (const auto& [Sym, Text] : L) {
        // Stays 0 when the text does not start with a number, as with "left" or an empty string,
        // since stoi then throws.
        std::int32_t Value = 0;
        try {
            Value = std::stoi(Text);
        } catch (...) {
        }
        A.Add(html::TAttribute(Sym, Value, Text));
    }
    return A;
}

// A document on the test canvas. Text is 10 points: 10 pixels a character,
// 20 high with descent 5. Images are served by name: "wWhH" gives a W x H
// bitmap, anything else none; every request is counted.
struct Doc {
    testsupport::RecordingHost Host;
    TSectionList List{&Host};
    platform::TestCanvas Canvas;
    TMyFont Font;
    std::map<std::string, int> Requests;
    std::vector<std::string>& Errors = Host.Errors;

    Doc() {
        Font.name = "Serif";
        Font.SetNominalSize(List, 10);
        List.Background = 0xFFFFFF;
        List.FontColor = 0;
        Host.Images = [this](const std::string& Src) {
            ++Requests[Src];
            TDocumentHost::TImage Image;
            int W = 0, H = 0;
            if (std::sscanf(Src.c_str(), "w%dh%d", &W, &H) == 2)
                Image.Bitmap = std::make_shared<platform::SolidBitmap>(W, H, 0x00FF00);
            return Image;
        };
    }
    // The selected text as copying hands it over, UTF-8.
    std::string Copy(std::int32_t From, std::int32_t To) const {
        return platform::utf8FromUtf16(List.CopySelectedText(From, To));
    }

    template <class T = TSection, class... A> T& Add(std::string_view Text, A&&... Args) {
        auto S = std::make_unique<T>(List, std::forward<A>(Args)...);
        S->AppendText(Text);
        T& R = *S;
        List.Add(std::move(S));
        return R;
    }
    void Gap() { List.Add(std::make_unique<TParagraphSpace>()); }
    TSection& Para(std::string_view Text, TJustify Justify = TJustify::Left, int Level = 0) {
        return Add<TSection>(Text, Level, Font, "", Justify);
    }
    std::unique_ptr<TSection> Open(TJustify Justify = TJustify::Left, int Level = 0) {
        return std::make_unique<TSection>(List, Level, Font, "", Justify);
    }
    std::int32_t Layout(int Width) {
        int ScrollWidth = 0;
        std::int32_t NextPos = 0;
        return List.Reflow(Canvas, 0, Width, ScrollWidth, NextPos);
    }
    // What the next Draw shows besides the window: scroll, selection,
    // printing, a move of the window.
    TPaintRequest View;
    // Paints a window Width x Height; returns where a next printed page starts.
    std::int32_t Draw(int Width = 800, int Height = 100000) {
        Canvas.clearOps();
        View.Band = {0, 0, Width, Height};
        View.VisibleWidth = Width;
        return List.Draw(Canvas, View);
    }
};

inline std::vector<int> CharCounts(const TSection& S) {
    std::vector<int> R;
    for (const LineRec& L : S.Lines) R.push_back(L.CharCount);
    return R;
}

} // namespace layout::testing
