#include "platform/base/native_path.h"

#include <string>

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using testing::PrintTo;

struct PathText {
    const char *name;
    std::string text;        // UTF-8.
    const wchar_t *windows;  // What Windows names by it.
};

class NativePath : public ::testing::TestWithParam<PathText> {};

// Text becomes a path and back again unchanged, whatever code page the system runs with: the backups' manifests and
// every message rely on it.
TEST_P(NativePath, TextComesBackAsItWas)
{
    const PathText &row = GetParam();
    const std::filesystem::path path = PathOf(row.text);
#ifdef _WIN32
    EXPECT_EQ(path.native(), std::wstring(row.windows));
#endif
    EXPECT_EQ(TextOf(path), row.text);
    EXPECT_EQ(TextOf(path.filename()), TextOf(PathOf(row.text.substr(row.text.find_last_of("\\/") + 1))));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NativePath,
    ::testing::Values(PathText{"Empty", "", L""}, PathText{"Ascii", "out/010101w1.bmp", L"out/010101w1.bmp"},
                      PathText{"LatinLetters", "caf\xc3\xa9/\xc3\xa9t\xc3\xa9.bmp", L"caf\u00e9/\u00e9t\u00e9.bmp"},
                      PathText{"HanOutsideEveryAnsiCodePageOfTheWest",
                               "\xe6\xbc\xa2/01\xe6\xbc\xa2"
                               "1w1.bmp",
                               L"\u6f22/01\u6f221w1.bmp"},
                      PathText{"OutsideTheBasicPlane", "\xf0\x9f\x8c\xb2.bmp", L"\U0001f332.bmp"}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::platform
