#include "platform/Colour.h"

#include <array>

namespace platform {

namespace {

// The default Windows system colour scheme, by index.
constexpr std::array<Colour, 25> systemColours = {
    rgb(192, 192, 192), // 0 scroll bar
    rgb(0, 128, 128),   // 1 background
    rgb(0, 0, 128),     // 2 active caption
    rgb(128, 128, 128), // 3 inactive caption
    rgb(192, 192, 192), // 4 menu
    rgb(255, 255, 255), // 5 window
    rgb(0, 0, 0),       // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(255, 255, 255), // 9 caption text
    rgb(192, 192, 192), // 10 active border
    rgb(192, 192, 192), // 11 inactive border
    rgb(128, 128, 128), // 12 app workspace
    rgb(0, 0, 128),     // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(192, 192, 192), // 15 button face
    rgb(128, 128, 128), // 16 button shadow
    rgb(128, 128, 128), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(192, 192, 192), // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(0, 0, 0),       // 21 3D dark shadow
    rgb(223, 223, 223), // 22 3D light
    rgb(0, 0, 0),       // 23 info text
    rgb(255, 255, 225), // 24 info background
};

} // namespace

Colour resolveColour(Colour c) {
    if (c < 0) {
        int index = -c - 1;
        if (index >= 0 && index < static_cast<int>(systemColours.size()))
            return systemColours[index];
        return 0;
    }
    return c & 0x00ffffff;
}

} // namespace platform
