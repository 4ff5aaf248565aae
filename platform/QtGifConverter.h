#pragma once

#include "platform/GifConverter.h"

namespace platform {

// GIF to palette bitmap through Qt's image reader and writer. Each call
// works on its own objects, so calls may run on several threads.
class QtGifConverter : public GifConverter {
public:
    int ConvertGif(const std::string& gif, const std::string& bitmap, Colour transparent) override;
};

} // namespace platform
