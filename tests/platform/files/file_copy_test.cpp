#include "platform/files/file_copy.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/bytes.h"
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

    EXPECT_TRUE(FileCopy(Path("tempw.bmp"), Path("out.bmp"), false));
    EXPECT_EQ(testing::ReadBytes(Path("out.bmp")), source);
    EXPECT_EQ(Entries(), 2U) << "no temporary file stays behind";

    testing::WriteBytes(Path("empty.bmp"), {});
    EXPECT_TRUE(FileCopy(Path("empty.bmp"), Path("out.bmp"), false));
    EXPECT_TRUE(testing::ReadBytes(Path("out.bmp")).empty());
}

TEST_F(CopyFileTest, FailuresLeaveTheDestinationAsItWas)
{
    testing::WriteBytes(Path("source.bmp"), Content(100));
    testing::WriteBytes(Path("kept.bmp"), Content(5));

    EXPECT_FALSE(FileCopy(Path("source.bmp"), Path("kept.bmp"), true)) << "fail if it exists";
    EXPECT_FALSE(FileCopy(Path("absent.bmp"), Path("kept.bmp"), false));
    EXPECT_FALSE(FileCopy(Path("source.bmp"), Path("no-folder/out.bmp"), false));
    EXPECT_FALSE(FileCopy(Path("source.bmp"), folder_.path().string(), false)) << "a folder is not replaced";
    EXPECT_FALSE(FileCopy("", Path("kept.bmp"), false));
    EXPECT_EQ(testing::ReadBytes(Path("kept.bmp")), Content(5));
    EXPECT_EQ(Entries(), 2U);

    EXPECT_TRUE(FileCopy(Path("source.bmp"), Path("new.bmp"), true)) << "a new name is fine either way";
}

}  // namespace
}  // namespace hoarvale::platform
