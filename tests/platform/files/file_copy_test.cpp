/*
 * Checks FileCopy on real files in a temporary folder, where an empty result means the copy was
 * made and a CopyFailure says which side stopped it and why. The fixture supplies paths and a
 * count of the folder's entries, and that count shows whether a copy left a stray file behind.
 * Failing cases run as parameters over the same two starting files, so each can also show that the
 * existing destination kept its bytes.
 */
#include "platform/files/file_copy.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Larger than one block and not a multiple of it, with every byte value, so a short or shifted copy shows.
Bytes Content(std::size_t length)
{
    Bytes bytes(length);
    // Seven is odd, so each run of 256 bytes holds every value once, and i / 256 moves the next
    // run on by one: byte 0 is 0, byte 256 is 1.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class CopyFileTest : public ::testing::Test {
protected:
    std::string Path(const char *name) const { return (folder_ / name).string(); }
    std::size_t Entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_.path()), {}));
    }

    testing::TempDir folder_;
};

TEST_F(CopyFileTest, CopiesEveryByteAndReplacesAnExistingDestination)
{
    const Bytes source = Content(200'003);
    testing::WriteBytes(Path("tempw.bmp"), source);
    testing::WriteBytes(Path("out.bmp"), Content(10));

    EXPECT_FALSE(FileCopy(Path("tempw.bmp"), Path("out.bmp"), false));
    EXPECT_EQ(testing::ReadBytes(Path("out.bmp")), source);
    EXPECT_EQ(Entries(), 2U) << "no temporary file stays behind";

    // The destination still holds 200,003 bytes here, so an empty source has to cut it down to
    // nothing.
    testing::WriteBytes(Path("empty.bmp"), {});
    EXPECT_FALSE(FileCopy(Path("empty.bmp"), Path("out.bmp"), false));
    EXPECT_TRUE(testing::ReadBytes(Path("out.bmp")).empty());
}

// A copy that cannot be made, which file stopped it, and why.
struct Failure {
    const char *name;
    const char *source;  // Names in the test's folder; "" for an empty path, "@" for the folder itself.
    const char *destination;
    bool failIfExists;
    CopyFailure::Side side;
    std::errc reason;
};

// Takes the parameter interface alone, because TestWithParam would bring in a second
// ::testing::Test base beside the one from CopyFileTest.
class CopyFileFails : public CopyFileTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(CopyFileFails, NamingTheFileAndWhyAndLeavingTheDestinationAsItWas)
{
    const Failure &c = GetParam();
    testing::WriteBytes(Path("source.bmp"), Content(100));
    testing::WriteBytes(Path("kept.bmp"), Content(5));
    // The empty name is passed on untouched: joined to the folder it would name the folder itself,
    // which is another case.
    const auto path = [this](const std::string &name) {
        return name.empty() ? name : name == "@" ? folder_.path().string() : Path(name.c_str());
    };

    const std::optional<CopyFailure> failed = FileCopy(path(c.source), path(c.destination), c.failIfExists);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->side, c.side);
    // The failure must give the path just as the caller passed it, and the message below is built
    // from that same text.
    EXPECT_EQ(failed->file, path(c.side == CopyFailure::Side::Source ? c.source : c.destination));
    EXPECT_EQ(failed->reason, std::make_error_code(c.reason)) << failed->reason.message();
    const std::string named = c.side == CopyFailure::Side::Source ? testing::CannotOpenFile(failed->file)
                                                                  : testing::CannotCreateFile(failed->file);
    EXPECT_EQ(failed->Message(), named + ": " + failed->reason.message());
    EXPECT_EQ(testing::ReadBytes(Path("kept.bmp")), Content(5));
    // The two are source.bmp and kept.bmp, so a missing destination folder must not have been
    // created either.
    EXPECT_EQ(Entries(), 2U) << "nothing is left beside the destination";
}

using enum CopyFailure::Side;

// The first case fails through its flag alone, as the same kind of copy without it replaces the
// destination. The cases with a bad source all aim at kept.bmp, to show that it is not emptied
// before the source proves readable.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileFails,
    ::testing::Values(
        Failure{"FailIfExists", "source.bmp", "kept.bmp", true, Destination, std::errc::file_exists},
        Failure{"SourceMissing", "absent.bmp", "kept.bmp", false, Source, std::errc::no_such_file_or_directory},
        Failure{"SourceIsAFolder", "@", "kept.bmp", false, Source, std::errc::is_a_directory},
        Failure{"NoSourceNamed", "", "kept.bmp", false, Source, std::errc::no_such_file_or_directory},
        Failure{"DestinationFolderMissing", "source.bmp", "no-folder/out.bmp", false, Destination,
                std::errc::no_such_file_or_directory},
        Failure{"DestinationIsAFolder", "source.bmp", "@", false, Destination, std::errc::is_a_directory}),
    testing::RowName());

// The flag refuses only a destination that exists; with nothing there the copy goes ahead.
TEST_F(CopyFileTest, ANewNameIsCopiedToEitherWay)
{
    testing::WriteBytes(Path("source.bmp"), Content(100));
    EXPECT_FALSE(FileCopy(Path("source.bmp"), Path("new.bmp"), true));
    EXPECT_EQ(testing::ReadBytes(Path("new.bmp")), Content(100));
}

}  // namespace
}  // namespace hoarvale::platform
