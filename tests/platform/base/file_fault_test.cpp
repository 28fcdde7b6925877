/*
 * Pins down how a file fault reaches the user: the text of its message, the type of exception
 * thrown for it and the wording of byte counts. The rows of one table feed a single parameterized
 * test, which checks a FileError's own message first and then what RaiseFileError throws for it. A
 * second test covers ByteSizeText, whose wording a too-large row also expects.
 */
#include "platform/base/file_fault.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

struct FaultCase {
    const char *name;
    FileError error;
    std::string message;
    // Whether the exception raised for it is of the expected type.
    std::function<bool(const Exception &)> isExpectedType;
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

template <typename T>
bool Is(const Exception &error)
{
    // The cast is on a pointer, so a mismatch gives null instead of throwing std::bad_cast; an
    // exception derived from T passes as well.
    return dynamic_cast<const T *>(&error) != nullptr;
}

class FileFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileFaults, RaiseThePlatformsExceptionWithTheirMessage)
{
    const FaultCase &c = GetParam();
    EXPECT_EQ(c.error.Message(), c.message);
    // The expected answer comes from the row's own text: NamesTheFile has to agree with whether
    // the path occurs in the message.
    EXPECT_EQ(c.error.NamesTheFile(), c.message.find(c.error.path) != std::string::npos);
    try {
        RaiseFileError(c.error);
        ADD_FAILURE() << "nothing was raised";
    } catch (const Exception &raised) {
        EXPECT_EQ(raised.Message(), c.message);
        EXPECT_TRUE(c.isExpectedType(raised)) << typeid(raised).name();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaults,
    ::testing::Values(
        FaultCase{"Missing", {FileFault::Missing, "/t/a.bmp"}, testing::CannotOpenFile("/t/a.bmp"), Is<EFOpenError>},
        FaultCase{
            "OnlyAFolder", {FileFault::OnlyAFolder, "/t/a.bmp"}, testing::CannotOpenFile("/t/a.bmp"), Is<EFOpenError>},
        FaultCase{
            "Unreadable", {FileFault::Unreadable, "/t/a.bmp"}, testing::CannotOpenFile("/t/a.bmp"), Is<EFOpenError>},
        FaultCase{"NotAFile", {FileFault::NotAFile, "/t/a.bmp"}, testing::CannotOpenFile("/t/a.bmp"), Is<EFOpenError>},
        FaultCase{"TooLargeNamesItsLimit",
                  {FileFault::TooLarge, "/t/a.bmp", {}, testing::kTextureLimitBytes},
                  testing::TooLargeToOpen("/t/a.bmp"),
                  Is<EFOpenError>},
        FaultCase{"TooLargeWithAnotherLimit",
                  {FileFault::TooLarge, "/t/a.bmp", {}, std::uintmax_t{3} * 1024},
                  testing::TooLargeToOpen("/t/a.bmp", "3 KiB"),
                  Is<EFOpenError>},
        FaultCase{"StreamRead", {FileFault::StreamRead, "/t/a.bmp"}, testing::kStreamReadError, Is<EReadError>},
        FaultCase{"NotValid", {FileFault::NotValid, "/t/a.bmp"}, testing::kNotAValidBitmap, Is<EInvalidGraphic>}),
    testing::RowName());

TEST(ByteSizeText, UsesTheLargestWholeUnit)
{
    EXPECT_EQ(ByteSizeText(0), "0 bytes");
    EXPECT_EQ(ByteSizeText(1000), "1000 bytes");
    EXPECT_EQ(ByteSizeText(1024), "1 KiB");
    EXPECT_EQ(ByteSizeText(testing::kTextureLimitBytes), testing::kTextureLimitText);
    // 65 MiB and 1 KiB is not a whole number of MiB, so the exact form drops to KiB: 65 * 1024 + 1
    // = 66561.
    EXPECT_EQ(ByteSizeText(std::uintmax_t{65} * 1024 * 1024 + 1024), "66561 KiB");
    // At a glance: one decimal of the largest unit that fits, bytes below a KiB.
    EXPECT_EQ(ByteSizeText(1000, SizeRounding::OneDecimal), "1000 bytes");
    EXPECT_EQ(ByteSizeText(1126, SizeRounding::OneDecimal), "1.1 KiB");
    // 19600000 / 1048576 is about 18.69, which rounds to 18.7.
    EXPECT_EQ(ByteSizeText(std::uintmax_t{19'600'000}, SizeRounding::OneDecimal), "18.7 MiB");
    // TiB is the largest unit used, so 2^50 bytes stay 1024.0 TiB.
    EXPECT_EQ(ByteSizeText(std::uintmax_t{1} << 50, SizeRounding::OneDecimal), "1024.0 TiB");
    EXPECT_EQ(ByteSizeText(std::uintmax_t{1} << 40), "1 TiB");
}

}  // namespace
}  // namespace hoarvale::platform
