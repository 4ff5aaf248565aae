#include "web/SecurityLibrary.h"

#include "platform/Stream.h"
#include "security/SecurityTemplate.h"
#include "store/Compress.h"

#include <QFile>

#include <algorithm>
#include <charconv>

static void initSecurityResource() {
    Q_INIT_RESOURCE(security);
}

namespace web {

bool isSecurityLibraryName(std::string_view name) {
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::int32_t levelFromText(const std::string& text) {
    std::int32_t level = 0;
    const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), level);
    return ec == std::errc() && end == text.data() + text.size() ? level : 0;
}

std::vector<std::uint8_t> securityTemplate() {
    initSecurityResource();
    QFile resource(":/LDD/SLF");
    if (!resource.open(QIODevice::ReadOnly))
        throw platform::Exception("The security library template is missing from the program");
    const QByteArray block = resource.readAll();
    platform::MemoryStream source(std::vector<std::uint8_t>(block.begin(), block.end()));
    platform::MemoryStream image;
    store::TCompress().ExpandStream(image, source);
    if (image.size() != security::TemplateSize)
        throw platform::Exception("The security library template is damaged");
    return image.take();
}

void MakeSecurityDll(const std::string& fileName, std::int32_t level, std::int32_t owner) {
    std::vector<std::uint8_t> image = securityTemplate();
    auto put = [&](long at, std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            image[static_cast<std::size_t>(at + i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    };
    put(security::OwnerOffset, owner);
    put(security::LevelOffset, level);
    platform::SaveFile out(fileName);
    out.write(image);
    out.commit(0755);
}

} // namespace web
