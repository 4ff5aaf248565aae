// The encoders: the cases that pin their line shapes, then random data of
// many lengths checked against Python's own codecs.

#include "mail/Mime.h"

#include "ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace mail;

namespace {

template <typename Encoder> TStringList encode(const std::string& bytes) {
    platform::MemoryStream source(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // The list starts with an entry that no encoder produces, so every exact comparison also
    // checks that Encode empties the list first.
    TStringList lines = {"stale"};
    Encoder encoder(source, lines);
    encoder.Encode();
    return lines;
}

// The source is a std::string and not a pointer, so that it can hold NUL bytes. The name becomes
// the last part of the test's name.
struct Case {
    const char* name;
    std::string source;
    TStringList lines;
};

// GoogleTest finds this by argument type and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

class Base64Lines : public testing::TestWithParam<Case> {};
TEST_P(Base64Lines, Encode) {
    EXPECT_EQ(encode<TBase64>(GetParam().source), GetParam().lines);
}
// A full line takes 57 bytes: 19 groups of three, each giving four characters, make 76. The 58th
// byte starts a new line, "AA==". The last line is written even when nothing is left for it, which
// is why an empty source gives one empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Lines,
    testing::Values(Case{"Empty", "", {""}}, Case{"OneByte", "a", {"YQ=="}},
                    Case{"TwoBytes", "ab", {"YWI="}}, Case{"ThreeBytes", "abc", {"YWJj"}},
                    // A whole group is closed by an empty line.
                    Case{"Group", repeat('\0', 57), {repeat('A', 76), ""}},
                    Case{"GroupAndOne", repeat('\0', 58), {repeat('A', 76), "AA=="}},
                    Case{"HighBits", "\xff\xfe\xfd", {"//79"}}),
    [](const auto& info) { return info.param.name; });

class UULines : public testing::TestWithParam<Case> {};
TEST_P(UULines, Encode) {
    EXPECT_EQ(encode<TUUCode>(GetParam().source), GetParam().lines);
}
// A full line takes 45 bytes: "M" is 32 + 45, and 60 characters follow. Zero is written as a
// backtick and not as a space. The last line has n * 8 / 6 + 1 characters after its length: two
// for one byte, five for three, and one for none, which gives the two backticks after a whole
// group.
INSTANTIATE_TEST_SUITE_P(
    Cases, UULines,
    testing::Values(Case{"Empty", "", {"``"}}, Case{"OneByte", "a", {"!80"}},
                    Case{"ThreeBytes", "Cat", {"#0V%T`"}},
                    Case{"Group", repeat('\0', 45), {"M" + repeat('`', 60), "``"}},
                    Case{"GroupAndTwo", repeat('\0', 47), {"M" + repeat('`', 60), "\"```"}}),
    [](const auto& info) { return info.param.name; });

// A 70-character line whose 61st character is a space.
const std::string SpaceAt61 = repeat('x', 60) + " " + repeat('y', 9);

class QuotedPrintableLines : public testing::TestWithParam<Case> {};
TEST_P(QuotedPrintableLines, Encode) {
    EXPECT_EQ(encode<TQuotedPrintable>(GetParam().source), GetParam().lines);
}
// A paragraph is cut into pieces of at most 65 source bytes, and "=" marks a cut. A space near the
// end of a piece moves the cut in front of it, so the space opens the next line. A paragraph of
// exactly 65 bytes is still cut and leaves an empty last line.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableLines,
    testing::Values(
        Case{"Empty", "", {}}, Case{"Equals", "a=b", {"a=3Db"}}, Case{"Tab", "\t", {"=09"}},
        Case{"Latin1", "caf\xe9", {"caf=E9"}}, Case{"Nul", std::string("a\0b", 3), {"a=00b"}},
        Case{"CrLfLines", "one\r\ntwo\r\n", {"one", "two"}},
        // An LF pair is two line ends: the empty line between stays.
        Case{"LfLines", "one\n\ntwo\r\n", {"one", "", "two"}},
        Case{"CrLines", "one\rtwo\r\n", {"one", "two"}}, Case{"EmptyLine", "\r\n", {""}},
        // The source's last byte is kept whatever it is.
        Case{"LastLf", "one\n", {"one=0A"}},
        Case{"SpaceAt61", SpaceAt61, {repeat('x', 60) + "=", " " + repeat('y', 9)}},
        Case{"NoSpace", repeat('z', 70), {repeat('z', 65) + "=", repeat('z', 5)}},
        // A piece that begins with the space it was broken at is not broken
        // there again.
        Case{"LeadingSpace", " " + repeat('z', 69), {" " + repeat('z', 64) + "=", repeat('z', 5)}},
        Case{"Exactly65", repeat('z', 65), {repeat('z', 65) + "=", ""}},
        Case{"EscapedPiece",
             repeat('\xe9', 66),
             {[] {
                  // The limit counts source bytes and not characters written: 65 escapes of three
                  // characters and the "=" make a line of 196.
                  std::string s;
                  for (int i = 0; i < 65; ++i) s += "=E9";
                  return s + "=";
              }(),
              "=E9"}}),
    [](const auto& info) { return info.param.name; });

// The paragraph may be as long as the limit, and one byte more is refused. The count of lines
// holds with or without a remainder: 70 bytes give 70 / 65 + 1 = 2 lines, and 65 bytes give 2 as
// well, the second one empty.
TEST(QuotedPrintable, ParagraphLimit) {
    EXPECT_EQ(encode<TQuotedPrintable>(repeat('a', TQuotedPrintable::MaxParagraph)).size(),
              TQuotedPrintable::MaxParagraph / 65 + 1);
    try {
        encode<TQuotedPrintable>(repeat('a', TQuotedPrintable::MaxParagraph + 1) + "\r\n");
        FAIL() << "no error";
    } catch (const EMIMEError& e) {
        EXPECT_STREQ(e.what(), "Paragraph is too large");
    }
}

TEST(MimeEncoder, NotifiesAndCancels) {
    // A megabyte keeps the encoder busy long enough to yield at least three times.
    std::string big(1 << 20, 'x');
    platform::MemoryStream source(std::vector<std::uint8_t>(big.begin(), big.end()));
    TStringList lines;
    TBase64 encoder(source, lines);
    std::vector<std::string> events;
    encoder.OnStart = [&](TMimeEncoder&) { events.push_back("start"); };
    encoder.OnEnd = [&](TMimeEncoder& e) {
        events.push_back("end " + std::to_string(e.Progress()));
    };
    encoder.OnProgress = [&](TMimeEncoder& e) { events.push_back(std::to_string(e.Progress())); };
    int yields = 0;
    // The cancel comes from inside a callback, while Encode is running. The count staying at 3
    // shows that the encoder does not yield again afterwards.
    encoder.OnYield = [&] {
        if (++yields == 3) encoder.Cancel();
    };
    encoder.Encode();
    EXPECT_TRUE(encoder.Canceled());
    // A canceled encoding leaves no partial lines behind, although progress still goes to 100 and
    // OnEnd is still called.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(yields, 3);
    // The checks below index from the end of the list, so a shorter one has to stop the test here.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events[events.size() - 2], "100");
    EXPECT_EQ(events.back(), "end 100");
}

TEST(MimeEncoder, ReportsEveryTenPercent) {
    std::string big(57 * 20000, 'x');
    platform::MemoryStream source(std::vector<std::uint8_t>(big.begin(), big.end()));
    TStringList lines;
    TUUCode encoder(source, lines);
    std::vector<int> seen;
    encoder.OnProgress = [&](TMimeEncoder& e) { seen.push_back(e.Progress()); };
    encoder.Encode();
    for (int p : seen) EXPECT_EQ(p % 10, 0) << p;
    EXPECT_EQ(seen.back(), 100);
    // The source has 1,140,000 bytes, which is 25,333 full lines of 45 and a last line for the
    // remaining 15.
    EXPECT_EQ(lines.size(), big.size() / 45 + 1);
}

// The type follows from what comes after the last dot, whatever its case. A dot in a folder's name
// does not count, and an extension that is not known, such as jpeg beside jpg, gives the general
// binary type.
TEST(ContentTypeOf, Extensions) {
    const std::pair<const char*, const char*> cases[] = {
        {"sound.aif", "audio/aiff"},
        {"a.au", "audio/basic"},
        {"a.SND", "audio/basic"},
        {"C:\\WEB\\LOGO.GIF", "image/gif"},
        {"/tmp/x.jpg", "image/jpeg"},
        {"photo.jpeg", "application/octet-stream"},
        {"clip.avi", "video/avi"},
        {"letter.rtf", "text/rtf"},
        {"report.html", "text/html"},
        {"page.htm", "text/html"},
        {"notes.txt", "text/plain"},
        {"archive.tar.gz", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"dir.txt/file", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(ContentTypeOf(name), type) << name;
}

// The last line gets a line break too, so an empty last line still shows in the file.
std::string joined(const TStringList& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Random data of every length up to a few groups and some long ones; the
// quoted-printable sources are random lines of any byte but CR and LF.
TEST(Encoders, AgreeWithPython) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir("qp-encoders");
    // The seed is fixed, so a failure comes back with the same data on the next run.
    std::mt19937 random(20);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    // These lengths lie on and next to larger boundaries: 456 and 65664 are whole multiples of 57,
    // and 65535 and 65536 sit on either side of 16 bits.
    for (std::size_t n : {456u, 4095u, 65535u, 65536u, 65664u, 200000u}) lengths.push_back(n);
    std::uniform_int_distribution<int> lineLength(0, 300);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // Every third source is text. It is built from whole lines, so its length is a minimum,
        // while binary data has exactly the length asked for.
        bool text = i % 3 == 0;
        std::string data;
        while (data.size() < lengths[i]) {
            if (!text) {
                data += static_cast<char>(byte(random));
                continue;
            }
            for (int k = lineLength(random); k > 0; --k) {
                char c = static_cast<char>(byte(random));
                // A random CR or LF would add a line end in the middle, so a space takes its place
                // and the CR LF below is what ends a line.
                data += c == '\r' || c == '\n' ? ' ' : c;
            }
            data += "\r\n";
        }
        std::string base = (dir / std::to_string(i)).string();
        mailtest::spit(base + ".bin", data);
        mailtest::spit(base + ".b64", joined(encode<TBase64>(data)));
        mailtest::spit(base + ".uu", joined(encode<TUUCode>(data)));
        if (text) mailtest::spit(base + ".qp", joined(encode<TQuotedPrintable>(data)));
    }
    // One run of the script checks the whole folder, which saves starting Python for each source.
    EXPECT_EQ(mailtest::runPython("check_encoders.py", {dir.path().string()}), 0);
}

} // namespace
