/*
 * Lays out paragraphs with images and checks their size, placement, fetching, drawing and links.
 * Most tests build a paragraph with ImagePara, run Layout, which fetches the pictures and fixes
 * their boxes, and then read the image object or search the operations recorded by Draw. The
 * fixture's image handler takes a picture's size from its name, as in "w40h30", and counts
 * requests in D.Requests. Floats also change the margins of the sections after them, so several
 * tests look at the following paragraph too.
 */
#include "LayoutFixture.h"

#include "html/ClientMaps.h"
#include "html/ImageCache.h"
#include "platform/ImageDecoder.h"

#include <span>

namespace layout::testing {
namespace {

using Kind = platform::TestCanvas::Op::Kind;
using TestOp = platform::TestCanvas::Op;

// Plain pointers into a section that the document's list owns; they hold only while that section
// stays in the list.
struct Para {
    TSection* S;
    TImageObj* Img;
};

// A paragraph: optional text, one image, optional text.
Para ImagePara(Doc& D, html::TAttributeList A, std::string_view Before = "",
               std::string_view After = "", std::string_view Href = "") {
    auto S = std::make_unique<TSection>(D.List, 0, D.Font, Href, TJustify::Left);
    S->AppendText(Before);
    S->InsertImage(A);
    S->AppendText(After);
    // The pointers are taken before the section is handed over. Moving the unique_ptr leaves the
    // section itself where it is.
    Para R{S.get(), &S->Images[0]};
    D.List.Add(std::move(S));
    return R;
}

// A width without a height is ignored, while both together stretch the picture. A frame adds 2 to
// each dimension, one pixel per side, and comes from a link or from alt text beside a placeholder.
// The placeholder is 32 x 32 with images off and 27 x 30 for a missing picture. Missing with alt
// "ab" is 27 + 2 + 20 + 4 = 53 wide and 30 + 2 = 32 high. Border 0 takes the frame off a linked
// picture.
TEST(Images, SizeFollowsPictureAttributesFramesAndAlt) {
    struct Case {
        const char* Name;
        html::TAttributeList A;
        bool Shown;
        const char* Href;
        int W, H;
        bool Framed;
    };
    const std::vector<Case> Cases{
        {"natural", Attrs({{html::sySrc, "w40h30"}}), true, "", 40, 30, false},
        {"width alone", Attrs({{html::sySrc, "w40h30"}, {html::syWidth, "100"}}), true, "", 40, 30,
         false},
        {"stretched",
         Attrs({{html::sySrc, "w40h30"}, {html::syWidth, "80"}, {html::syHeight, "60"}}), true, "",
         80, 60, false},
        {"missing", Attrs({{html::sySrc, "nope"}}), true, "", 27, 30, false},
        {"missing with alt", Attrs({{html::sySrc, "nope"}, {html::syAlt, "ab"}}), true, "",
         27 + 2 + 20 + 4, 32, true},
        {"off with alt", Attrs({{html::sySrc, "w40h30"}, {html::syAlt, "ab"}}), false, "",
         32 + 2 + 24, 34, true},
        {"off", Attrs({{html::sySrc, "w40h30"}}), false, "", 32, 32, false},
        {"off in link", Attrs({{html::sySrc, "w40h30"}}), false, "x.htm", 34, 34, true},
        {"link", Attrs({{html::sySrc, "w40h30"}}), true, "x.htm", 42, 32, true},
        {"link border 0", Attrs({{html::sySrc, "w40h30"}, {html::syBorder, "0"}}), true, "x.htm",
         40, 30, false},
    };
    for (const Case& C : Cases) {
        Doc D;
        D.List.ImagesShown = C.Shown;
        Para P = ImagePara(D, C.A, "", "", C.Href);
        D.Layout(800);
        EXPECT_EQ(P.Img->ImageWidth, C.W) << C.Name;
        EXPECT_EQ(P.Img->ImageHeight, C.H) << C.Name;
        EXPECT_EQ(P.Img->Framed, C.Framed) << C.Name;
    }
}

TEST(Images, AltTextAndFrameAreDrawnBesideThePlaceholder) {
    // The frame holds the box, the picture sits one pixel inside it, and the
    // text starts 2 pixels after the picture's natural width from the box's
    // left edge.
    struct Case {
        const char* Name;
        bool Shown;
        int Natural;
    };
    for (const Case& C : std::vector<Case>{{"images off", false, 32}, {"missing", true, 27}}) {
        Doc D;
        D.List.ImagesShown = C.Shown;
        Para P = ImagePara(D, Attrs({{html::sySrc, "nope"}, {html::syAlt, "pic"}}));
        D.Layout(800);
        D.Draw();
        const TestOp* Frame = nullptr;
        const TestOp* Alt = nullptr;
        const TestOp* Bitmap = nullptr;
        // Each pointer ends on the last matching operation. For "images off" the box is 34 high,
        // so the text's baseline lies (34 - 20) / 2 + 15 = 22 below its top.
        for (const auto& Op : D.Canvas.ops()) {
            if (Op.kind == Kind::FrameRect) Frame = &Op;
            if (Op.kind == Kind::Text && Op.text == "pic") Alt = &Op;
            if (Op.kind == Kind::Bitmap) Bitmap = &Op;
        }
        ASSERT_TRUE(Frame && Alt && Bitmap) << C.Name;
        const platform::Rect Box = Frame->rect;
        EXPECT_EQ(Box.width(), P.Img->ImageWidth) << C.Name;
        EXPECT_EQ(Box.height(), P.Img->ImageHeight) << C.Name;
        EXPECT_EQ(Bitmap->rect.left, Box.left + 1) << C.Name;
        EXPECT_EQ(Bitmap->rect.top, Box.top + 1) << C.Name;
        EXPECT_EQ(Bitmap->rect.width(), C.Natural) << C.Name;
        EXPECT_EQ(Alt->rect.left, Box.left + C.Natural + 2) << C.Name;
        // 20-pixel text centred in the box, drawn at its baseline.
        EXPECT_EQ(Alt->rect.top, Box.top + (Box.height() - 20) / 2 + 15) << C.Name;
    }
}

// The failure is remembered, so the second Layout at another width does not ask the host again.
TEST(Images, MissingPictureIsAskedForOnce) {
    Doc D;
    Para P = ImagePara(D, Attrs({{html::sySrc, "nope"}}));
    D.Layout(800);
    D.Layout(400);
    EXPECT_EQ(D.Requests["nope"], 1);
    EXPECT_EQ(P.Img->Bitmap, D.List.BrokenImage());
}

// The source is trimmed and compared without regard to case before the lookup, so the second
// paragraph causes neither a request nor a new cache entry.
TEST(Images, SourcesDifferingInCaseAndBlanksShareACacheEntry) {
    Doc D;
    ImagePara(D, Attrs({{html::sySrc, "w10h10"}}));
    ImagePara(D, Attrs({{html::sySrc, " W10H10 "}}));
    D.Layout(800);
    EXPECT_EQ(D.Requests.size(), 1u);
    EXPECT_EQ(D.List.ImageCache->Count(), 1);
    auto& A = dynamic_cast<TSection&>(D.List[0]).Images[0];
    auto& B = dynamic_cast<TSection&>(D.List[1]).Images[0];
    EXPECT_EQ(A.Bitmap, B.Bitmap);
}

// The host returns a picture filled entirely with the colour it names as transparent, so the mask
// is white even in the middle. The top bits of the mask pixel are cut off before comparing.
// Drawing then has to use the masked operation.
TEST(Images, HostColourIsDrawnTransparent) {
    Doc D;
    D.Host.Images = [](const std::string&) {
        return TDocumentHost::TImage{
            std::make_shared<platform::SolidBitmap>(8, 8, 0x00FF00), 0x00FF00, {}};
    };
    Para P = ImagePara(D, Attrs({{html::sySrc, "any"}}));
    D.Layout(800);
    D.Draw();
    EXPECT_EQ(P.Img->Transparent, 2);
    ASSERT_TRUE(P.Img->Mask);
    EXPECT_EQ(P.Img->Mask->pixel(3, 3) & 0xFFFFFF, 0xFFFFFF);
    bool Masked = false;
    for (const auto& Op : D.Canvas.ops()) Masked |= Op.kind == Kind::Masked;
    EXPECT_TRUE(Masked);
}

TEST(Images, WithoutAHandlerPicturesAreFilesBesideThePage) {
    Doc D;
    // With no handler the source is looked up under BaseFolder. That folder does not exist, so the
    // image falls back to the broken-image sign.
    D.Host.Images = nullptr;
    D.List.BaseFolder = "/nonexistent-folder";
    Para P = ImagePara(D, Attrs({{html::sySrc, "pic.gif"}}));
    D.Layout(800);
    EXPECT_EQ(P.Img->Bitmap, D.List.BrokenImage());
}

// Hands out 5 x 5 pictures, whatever the bytes.
struct FakeDecoder : platform::ImageDecoder {
    platform::BitmapPtr decode(std::span<const std::uint8_t>, platform::ImageFormat) override {
        return std::make_shared<platform::SolidBitmap>(5, 5, 0x0000FF);
    }
    platform::BitmapPtr makeMask(const platform::Bitmap& P, platform::Colour) override {
        return std::make_shared<platform::PixelBitmap>(P.width(), P.height(), 0, true);
    }
};

TEST(Images, EachDocumentShowsPicturesThroughItsOwnDecoder) {
    // Declared before the documents, so it outlives the one that keeps a plain pointer to it.
    FakeDecoder Fake;
    Doc With, Without;
    With.List.Decoder = &Fake;
    Para A = ImagePara(With, Attrs({{html::sySrc, "nope"}}));
    Para B = ImagePara(Without, Attrs({{html::sySrc, "nope"}}));
    With.Layout(800);
    Without.Layout(800);
    // Even the broken-image sign goes through the document's decoder, so it comes out 5 wide here.
    // A sign shared between documents would make one of these two widths wrong.
    EXPECT_EQ(A.Img->BoxWidth, 5);
    EXPECT_EQ(B.Img->BoxWidth, 27) << "the plain stand-in of the broken-image sign";
    EXPECT_NE(With.List.BrokenImage(), Without.List.BrokenImage());
}

// The line's height is SpaceBefore + 20 + SpaceAfter: 0 + 20 + 30 = 50 for top, 15 + 20 + 15 = 50
// for middle and 35 + 20 + 0 = 55 for bottom. In the bottom case the picture covers rows 1 to 50,
// hence a top of 1.
TEST(Images, InlineImagesMakeRoomInTheirLine) {
    struct Case {
        const char* Align;
        int SpaceBefore, SpaceAfter, Height;
        int Top; // of the painted picture
    };
    // A 50-pixel picture in 20-pixel text with a 5-pixel descent. A bottom
    // one has its last row on the baseline (at 50); a middle one is centred
    // on the text band 15..35.
    for (const Case& C : std::vector<Case>{
             {"top", 0, 30, 50, 0}, {"middle", 15, 15, 50, 0}, {"bottom", 35, 0, 55, 1}}) {
        Doc D;
        Para P = ImagePara(D, Attrs({{html::sySrc, "w50h50"}, {html::syAlign, C.Align}}), "x");
        D.Layout(800);
        ASSERT_EQ(P.S->Lines.size(), 1u);
        EXPECT_EQ(P.S->Lines[0].SpaceBefore, C.SpaceBefore) << C.Align;
        EXPECT_EQ(P.S->Lines[0].SpaceAfter, C.SpaceAfter) << C.Align;
        EXPECT_EQ(P.S->BlockHeight, C.Height) << C.Align;
        D.Draw();
        const TestOp* Picture = nullptr;
        const TestOp* Text = nullptr;
        for (const auto& Op : D.Canvas.ops()) {
            if (Op.kind == Kind::Bitmap) Picture = &Op;
            if (Op.kind == Kind::Text) Text = &Op;
        }
        ASSERT_TRUE(Picture && Text) << C.Align;
        EXPECT_EQ(Text->rect.top, C.SpaceBefore + 20 - 5) << C.Align; // the baseline
        EXPECT_EQ(Picture->rect, (platform::Rect{10, C.Top, 60, C.Top + 50})) << C.Align;
        // The position worked out by the layout has to agree with the painted one, since hit tests
        // use it.
        EXPECT_EQ(P.S->LaidTop + P.Img->PictureTop(), C.Top) << C.Align;
    }
}

// Each float takes its 100 pixels and a space of 5, so the second starts at 105 and the text at
// 210. The floats do not count in BlockHeight, so the next paragraph starts at 20, still beside
// them, and gets the same indent. PaintHeight does include them.
TEST(Images, LeftFloatsPushTheTextRightOneAfterAnother) {
    Doc D;
    auto S = D.Open();
    S->InsertImage(Attrs({{html::sySrc, "w100h50"}, {html::syAlign, "left"}}));
    S->InsertImage(Attrs({{html::sySrc, "w100h50"}, {html::syAlign, "left"}}));
    S->AppendText("text");
    TSection& R = *S;
    D.List.Add(std::move(S));
    TSection& Next = D.Para("beside");
    EXPECT_EQ(D.Layout(400), 50); // the cell ends below its floats
    EXPECT_EQ(R.Images[0].Indent, 0);
    EXPECT_EQ(R.Images[1].Indent, 105);
    EXPECT_EQ(R.Lines[0].LineIndent, 210);
    EXPECT_EQ(R.PaintHeight, 50);
    EXPECT_EQ(R.BlockHeight, 20);
    EXPECT_EQ(Next.Lines[0].LineIndent, 210);
}

// The picture fills 300..399 and the text margin stops 5 pixels short of it, at 295. The image's
// marker counts as a character of the line, so the 26 characters are 1 for the marker and 5 for
// each of five words with its blank.
TEST(Images, RightFloatEndsAtTheRightMargin) {
    Doc D;
    Para P = ImagePara(D, Attrs({{html::sySrc, "w100h50"}, {html::syAlign, "right"}}), "",
                       "aaaa bbbb cccc dddd eeee ffff gggg");
    D.Layout(400);
    EXPECT_EQ(P.Img->Indent, 295 + 5);
    EXPECT_EQ(D.List.Margins.RightMarginAt(10), 295);
    // Text wraps in the 295 pixels beside the float: the marker and 29
    // characters fit, and the line ends at the blank before the cut word.
    EXPECT_EQ(P.S->Lines[0].CharCount, 26);
    EXPECT_EQ(P.Img->PictureLeft(), 300);
}

// "abc " already stands on the line when the float is met, so the text keeps its indent of 0 and
// the float starts under the line, at 20. It reaches 20 + 50 = 70, which is both the line's image
// height and the paint height. The next paragraph also starts at 20 and so has to make room for
// it.
TEST(Images, FloatMetMidLineIsPlacedBelowThatLine) {
    Doc D;
    Para P =
        ImagePara(D, Attrs({{html::sySrc, "w100h50"}, {html::syAlign, "left"}}), "abc ", " def");
    TSection& Next = D.Para("next");
    D.Layout(400);
    ASSERT_EQ(P.S->Lines.size(), 1u);
    EXPECT_EQ(P.S->Lines[0].LineIndent, 0);
    EXPECT_EQ(P.S->Lines[0].ImageLineHeight, 70);
    EXPECT_EQ(P.S->PaintHeight, 70);
    EXPECT_EQ(Next.Lines[0].LineIndent, 105);
    EXPECT_EQ(P.Img->PictureTop(), 20);
    D.Draw(400);
    bool Below = false;
    for (const auto& Op : D.Canvas.ops()) Below |= Op.kind == Kind::Bitmap && Op.rect.top == 20;
    EXPECT_TRUE(Below);
}

// The floats start at 0 and end at 50 on the left and 80 on the right. The clearing section ends
// one row further down, at 51 or 81, and "all" and "both" follow the longer float. The paragraph
// after it starts exactly there.
TEST(Images, ClearGapReachesBelowTheFloats) {
    struct Case {
        const char* Clear;
        std::int32_t Bottom;
    };
    for (const Case& C :
         std::vector<Case>{{"left", 51}, {"right", 81}, {"all", 81}, {"both", 81}}) {
        Doc D;
        auto S = D.Open();
        S->InsertImage(Attrs({{html::sySrc, "w100h50"}, {html::syAlign, "left"}}));
        S->InsertImage(Attrs({{html::sySrc, "w100h80"}, {html::syAlign, "right"}}));
        S->AppendText("text");
        S->MarkBreak();
        D.List.Add(std::move(S));
        auto E = D.Open();
        E->ApplyClear(Attrs({{html::syClear, C.Clear}}));
        TSection& Empty = *E;
        D.List.Add(std::move(E));
        TSection& After = D.Para("after");
        D.Layout(400);
        EXPECT_EQ(Empty.LaidTop + Empty.BlockHeight, C.Bottom) << C.Clear;
        EXPECT_EQ(After.LaidTop, C.Bottom) << C.Clear;
    }
}

TEST(Images, IsMapLinkAddsThePointInsideThePicture) {
    Doc D;
    Para P = ImagePara(D, Attrs({{html::sySrc, "w50h50"}, {html::syIsMap, ""}}), "", "", "map.htm");
    D.Layout(800); // the layout places the picture: no paint is needed first
    struct Case {
        int DX, DY; // from the picture's top-left corner
        std::string Link;
    };
    // The picture is 50 x 50 inside its one-pixel link frame: a point just
    // past its right or bottom edge lies on the frame, which is the link's
    // text but not the map.
    for (const Case& C : std::vector<Case>{{12, 34, "map.htm?12,34"},
                                           {0, 0, "map.htm?0,0"},
                                           {49, 49, "map.htm?49,49"},
                                           {50, 10, "map.htm"},
                                           {10, 50, "map.htm"},
                                           {50, 50, "map.htm"}}) {
        // PictureTop counts from the top of the section, so LaidTop is added to get a document
        // row. Columns and rows 0 to 49 lie in the picture and add the point to the link; at 50
        // the plain target is returned.
        std::string Link;
        ASSERT_TRUE(D.List.LinkAt(D.Canvas, P.Img->PictureLeft() + C.DX,
                                  P.S->LaidTop + P.Img->PictureTop() + C.DY, Link))
            << C.DX << "," << C.DY;
        EXPECT_EQ(Link, C.Link) << C.DX << "," << C.DY;
    }
}

// The map's name is stored in capitals, and the attribute " #nav" is trimmed, loses its "#" and is
// put in capitals to match. The area covers the left 20 columns: a point 5 in finds its target,
// while one 30 in is on the picture but outside the area, and gives no link.
TEST(Images, ClientMapDecidesTheLinkOverItsImage) {
    Doc D;
    auto Map = std::make_unique<html::TMapItem>();
    Map->MapName = "NAV";
    html::TMapItem::Area A;
    A.Target = "left.htm";
    A.Region.Shape = html::TMapArea::Rectangle;
    A.Region.Box = platform::Rect{0, 0, 20, 50};
    Map->Areas.push_back(A);
    D.List.ClientMaps.push_back(std::move(Map));
    Para P = ImagePara(D, Attrs({{html::sySrc, "w50h50"}, {html::syUseMap, " #nav"}}));
    D.Layout(800);
    EXPECT_EQ(P.Img->MapName, "NAV");
    const int X = P.Img->PictureLeft();
    const std::int32_t Y = P.S->LaidTop + P.Img->PictureTop();
    std::string Link;
    EXPECT_TRUE(D.List.LinkAt(D.Canvas, X + 5, Y + 5, Link));
    EXPECT_EQ(Link, "left.htm");
    EXPECT_FALSE(D.List.LinkAt(D.Canvas, X + 30, Y + 5, Link));
}

TEST(Images, LinkedImageIsFramedInTheLinkColour) {
    Doc D;
    D.List.HotSpotColor = 0x0000FF;
    // ImagePara passes this font and the target straight to the section, so the link colour has to
    // be set on the font by hand.
    D.Font.colour = 0x0000FF;
    ImagePara(D, Attrs({{html::sySrc, "w50h50"}}), "", "", "x.htm");
    D.Layout(800);
    D.Draw();
    int Frames = 0;
    for (const auto& Op : D.Canvas.ops())
        if (Op.kind == Kind::FrameRect) {
            ++Frames;
            EXPECT_EQ(Op.colour, 0x0000FF);
            // The frame is the 50-pixel picture with one pixel on either side.
            EXPECT_EQ(Op.rect.width(), 52);
        }
    EXPECT_EQ(Frames, 1);
}

// The copy needs a Reflow of its own before its image has a size. It then holds the very same
// bitmap as the original, and the request count stays at 1.
TEST(Images, PrintingCopySharesTheFetchedPictures) {
    Doc D;
    Para P = ImagePara(D, Attrs({{html::sySrc, "w30h20"}}), "x");
    D.Layout(800);
    auto Copy = TSectionList::Duplicate(D.List);
    int SW = 0;
    std::int32_t NP = 0;
    Copy->Reflow(D.Canvas, 0, 800, SW, NP);
    auto& C = dynamic_cast<TSection&>((*Copy)[0]).Images[0];
    EXPECT_EQ(C.Bitmap, P.Img->Bitmap);
    EXPECT_EQ(C.ImageWidth, 30);
    EXPECT_EQ(D.Requests["w30h20"], 1);
}

// A list item at level 1 is stretched to 101, one row past the end of the float, while its text
// line is only 20 high.
TEST(Images, IndentedItemDoesNotEndBesideAFloatInItsIndent) {
    Doc D;
    auto S = std::make_unique<TUListItem>(D.List, 1, D.Font, "");
    S->AppendText("item ");
    S->InsertImage(Attrs({{html::sySrc, "w100h80"}, {html::syAlign, "left"}}));
    S->AppendText(" more");
    TSection& Item = *S;
    D.List.Add(std::move(S));
    D.Layout(400);
    // The float is placed below the one line, at 20, and reaches to 100.
    EXPECT_EQ(Item.Lines.size(), 1u);
    EXPECT_EQ(Item.BlockHeight, 101);
    // At level 0 the paragraph ends with its line.
    Doc E;
    // The same content in a plain paragraph stays at 20, and the float hangs out below it.
    Para P =
        ImagePara(E, Attrs({{html::sySrc, "w100h80"}, {html::syAlign, "left"}}), "item ", " more");
    E.Layout(400);
    EXPECT_EQ(P.S->BlockHeight, 20);
}

} // namespace
} // namespace layout::testing
