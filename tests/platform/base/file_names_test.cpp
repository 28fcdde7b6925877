/*
 * Pins which file names are refused, and for what reason, on Windows and elsewhere. Each row lists
 * the answer for both kinds of system, and the test picks the column of the one it was built for,
 * so a single table serves both builds. A second test covers folder paths whose last name ends in
 * dots or blanks.
 */
#include "platform/base/file_names.h"

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using testing::PrintTo;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct NameCase {
    const char *name;
    // A view with its own length, so that a name can hold a zero byte: "nul_byte" passes 3
    // explicitly, as the literal alone would end after the "a".
    std::string_view fileName;
    NameProblem onWindows;
    NameProblem elsewhere;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, AreRefusedByThisSystemsRule)
{
    EXPECT_EQ(FileNameProblem(GetParam().fileName), kWindows ? GetParam().onWindows : GetParam().elsewhere);
}

constexpr NameProblem kNone = NameProblem::None;
constexpr NameProblem kElsewhere = NameProblem::ReachesElsewhere;
constexpr NameProblem kForbidden = NameProblem::ForbiddenCharacter;
constexpr NameProblem kDevice = NameProblem::Device;
constexpr NameProblem kAnother = NameProblem::OpensAnotherName;

// Separators of either kind, "." and "..", and a zero byte are refused on both systems; the other
// refusals are for Windows alone. A device is recognised by what stands before the first dot, with
// blanks dropped and letter case ignored: "aux .bmp" is one, while CONSOLE.bmp and COM0.bmp are
// ordinary names.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNames,
    ::testing::Values(
        NameCase{"texture", "010203s1.bmp", kNone, kNone}, NameCase{"dot_inside", "a.b.c", kNone, kNone},
        NameCase{"dot", ".", kElsewhere, kElsewhere}, NameCase{"dot_dot", "..", kElsewhere, kElsewhere},
        NameCase{"slash", "a/b", kElsewhere, kElsewhere}, NameCase{"backslash", "a\\b", kElsewhere, kElsewhere},
        NameCase{"nul_byte", std::string_view("a\0b", 3), kElsewhere, kElsewhere},
        NameCase{"question_mark", "0102?3s1.bmp", kForbidden, kNone}, NameCase{"star", "*.bmp", kForbidden, kNone},
        NameCase{"angle", "a<b", kForbidden, kNone}, NameCase{"quote", "a\"b", kForbidden, kNone},
        NameCase{"bar", "a|b", kForbidden, kNone}, NameCase{"colon_names_a_stream", "a.bmp:stream", kForbidden, kNone},
        NameCase{"control_character", "a\tb", kForbidden, kNone}, NameCase{"console", "CON", kDevice, kNone},
        NameCase{"device_any_case_with_extension", "nul.bmp", kDevice, kNone},
        NameCase{"device_with_two_extensions", "CON.01s1.bmp", kDevice, kNone},
        NameCase{"device_blank_before_dot", "aux .bmp", kDevice, kNone},
        NameCase{"numbered_device", "LPT1.1s1.bmp", kDevice, kNone},
        NameCase{"console_input", "conin$", kDevice, kNone},
        NameCase{"device_zero_is_a_name", "COM0.bmp", kNone, kNone},
        NameCase{"device_prefix_is_a_name", "CONSOLE.bmp", kNone, kNone},
        NameCase{"trailing_dot", "010203s1.bm.", kAnother, kNone},
        NameCase{"trailing_blank", "010203s1.bm ", kAnother, kNone}),
    testing::RowName());

TEST(FolderNames, EndingInDroppedCharactersAsTheSystemOpensThem)
{
    // Where nothing is dropped the answer is false for these three as well, hence kWindows as the
    // expected value.
    EXPECT_EQ(EndsInDroppedCharacters("C:\\tex "), kWindows);
    EXPECT_EQ(EndsInDroppedCharacters("C:\\out.."), kWindows);
    // A closing separator does not hide the dot in front of it.
    EXPECT_EQ(EndsInDroppedCharacters("C:\\out.\\"), kWindows);
    // "." and ".." as whole names are steps through folders, so their dots do not count as
    // dropped.
    EXPECT_FALSE(EndsInDroppedCharacters("C:\\out\\.."));
    EXPECT_FALSE(EndsInDroppedCharacters("."));
    EXPECT_FALSE(EndsInDroppedCharacters("C:\\a.b\\out"));
}

}  // namespace
}  // namespace hoarvale::platform
