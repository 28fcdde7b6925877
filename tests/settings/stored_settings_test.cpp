/*
 * Checks how the texture folder and the two season numbers are read from the user's registry
 * settings and written back. Tests for reading place text in the hive, open the store and compare
 * the values, covering defaults, odd spellings and values of the wrong type. Tests for writing
 * pass an open store to StoreSettings, which clears the caller's pointer on success and leaves it
 * set when a write fails. All of them share a fixture that gives each test its own user folders,
 * so the hive must be written before the store is opened.
 */
#include "settings/stored_settings.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/test_files.h"
#include "support/test_registry_keys.h"

namespace hoarvale::settings {
namespace {

namespace fs = std::filesystem;
using platform::ERegistryException;
using testing::kSectionLine;
using testing::kStoreKeyLine;
using testing::PrintTo;

class StoredSettings : public ::testing::Test {
protected:
    fs::path UserHive() const { return testing::UserHivePath(folders_); }
    // Puts the section's key line in front of the values, so callers pass only value lines. An
    // empty text gives a section that exists but holds nothing.
    void WriteSection(std::string_view values)
    {
        testing::WriteHive(UserHive(), std::string(kSectionLine) + std::string(values));
    }

    // The test framework builds a new fixture for each test, so no settings carry over from one
    // test or row to the next.
    testing::IsolatedUserFolders folders_;
};

TEST_F(StoredSettings, FirstStartCreatesTheEmptyStoreKeyAndReadsDefaults)
{
    const auto store = OpenSettingsStore();
    // The false asks for an existing key only. The check would prove nothing if this call could
    // create the key itself.
    EXPECT_TRUE(platform::TRegistry().OpenKey(kStoreKey, false));
#ifndef _WIN32
    // Comparing the whole file also shows that opening adds neither a settings section nor default
    // values.
    EXPECT_EQ(testing::ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine));
#endif
    // With nothing stored, the reader returns the fallback it was given, even an empty one.
    EXPECT_EQ(ReadTextureFolder(*store, "/opt/CFS/Texture"), "/opt/CFS/Texture");
    EXPECT_EQ(ReadTextureFolder(*store, ""), "");
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.winter, 70);
    EXPECT_EQ(numbers.fall, 12);
}

struct StoredCase {
    std::string name;
    std::string values;  // Lines in the settings section.
    std::string texture;
    // These equal the defaults of the reader, so a row that leaves them out expects the default
    // numbers.
    std::int32_t winter = 70;
    std::int32_t fall = 12;
};

// The fixture is already a test class, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class StoredValues : public StoredSettings, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ReadAsTheWindowStartsWithThem)
{
    WriteSection(GetParam().values);
    // Read access is enough here because the section is already in the hive.
    const auto store = OpenSettingsStore(platform::RegistryAccess::Read);
    EXPECT_EQ(ReadTextureFolder(*store, "/derived/Texture"), GetParam().texture);
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.winter, GetParam().winter);
    EXPECT_EQ(numbers.fall, GetParam().fall);
}

// A stored empty texture counts as stored and hides the derived folder, while an empty number
// falls back to its default. Zero-byte values are accepted whatever their type. Numbers may be
// hexadecimal, so "0x50" and "$50" both give 80, and leading blanks are allowed. A trailing blank
// makes the text no number, so "80 " gives 70. No range is applied: 300 is returned unchanged.
// Text ends at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(StoredCase{"NothingStored", "", "/derived/Texture"},
                      StoredCase{"StoredTextureWins", "\"Texture\"=\"/mine/tex\"\n", "/mine/tex"},
                      StoredCase{"ZeroByteTextureIsEmpty", "\"Texture\"=\"\"\n", ""},
                      StoredCase{"ZeroByteHexTextureIsEmpty", "\"Texture\"=hex(1):\n", ""},
                      StoredCase{"ZeroByteBinaryTextureIsEmpty", "\"Texture\"=hex:\n", ""},
                      StoredCase{"ZeroByteDwordWinterGivesTheDefault", "\"Winter\"=hex(4):\n", "/derived/Texture"},
                      StoredCase{"AllThree", "\"texture\"=\"/t\"\n\"WINTER\"=\"90\"\n\"fall\"=\"-5\"\n", "/t", 90, -5},
                      StoredCase{"WinterWithZeroX", "\"Winter\"=\"0x50\"\n", "/derived/Texture", 80},
                      StoredCase{"WinterWithDollar", "\"Winter\"=\"$50\"\n", "/derived/Texture", 80},
                      StoredCase{"WinterWithLeadingBlanks", "\"Winter\"=\"  60\"\n", "/derived/Texture", 60},
                      StoredCase{"WinterWithTrailingBlank", "\"Winter\"=\"80 \"\n", "/derived/Texture", 70},
                      StoredCase{"WinterAsAWord", "\"Winter\"=\"eighty\"\n", "/derived/Texture", 70},
                      StoredCase{"WinterBeyondItsField", "\"Winter\"=\"300\"\n", "/derived/Texture", 300},
                      StoredCase{"EmptyFall", "\"Fall\"=\"\"\n", "/derived/Texture", 70, 12},
                      StoredCase{"FallUpToItsNul", "\"Fall\"=hex(1):33,00,39\n", "/derived/Texture", 70, 3},
                      StoredCase{"FallAsExpandText", "\"Fall\"=hex(2):34\n", "/derived/Texture", 70, 4}),
    testing::RowName());

// Values in the section, and the message of the failure they cause.
struct StoredFailure {
    const char *name;
    std::string values;
    std::string message;
};

class StoredOfAnotherType : public StoredSettings, public ::testing::WithParamInterface<StoredFailure> {};

// A value of the wrong type must raise an exception and not quietly become a default, as
// unreadable text does.
TEST_P(StoredOfAnotherType, StopsTheStart)
{
    WriteSection(GetParam().values);
    const auto store = OpenSettingsStore();
    try {
        // The texture is read first, so in its row the exception comes before the numbers are
        // read. The other rows store no texture and pass this line.
        ReadTextureFolder(*store, "");
        ReadSeasonNumbers(*store);
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
}

// These values hold data. That separates them from the zero-byte values of other types, which are
// read as empty or as the default.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredOfAnotherType,
    ::testing::Values(StoredFailure{"TextureAsDword", "\"Texture\"=dword:00000001\n",
                                    "Invalid data type for 'Texture'"},
                      StoredFailure{"WinterAsDword", "\"Winter\"=dword:00000046\n", "Invalid data type for 'Winter'"},
                      StoredFailure{"FallAsBinary", "\"Fall\"=hex:31,32\n", "Invalid data type for 'Fall'"}),
    testing::RowName());

TEST_F(StoredSettings, StoringWritesTheThreeValuesInOrderAndClosesTheStore)
{
    auto store = OpenSettingsStore();
    // The store is passed as the variable itself, because a successful call closes it and sets the
    // pointer to null. Code that needs the settings afterwards must open a new store, as the lines
    // below do.
    StoreSettings(store, "/home/pilot/tex", SeasonNumbers{70, -4});
    EXPECT_EQ(store, nullptr);
#ifdef _WIN32
    // Windows lists a key's values in the order they were first set. Wine keeps them sorted by name, so there only
    // the set of values shows; the order is seen where the hive files keep it.
    std::vector<std::string> order{"Texture", "Winter", "Fall"};
    if (testing::UnderWine())
        std::ranges::sort(order);
    EXPECT_EQ(testing::UserValueNames("Software\\Brannick\\Rimefold"), order);
#else
    EXPECT_EQ(testing::ReadText(UserHive()),
              "REGEDIT4\n\n" + std::string(kStoreKeyLine) + "\n" + std::string(kSectionLine) +
                  "\"Texture\"=\"/home/pilot/tex\"\n\"Winter\"=\"70\"\n\"Fall\"=\"-4\"\n");
#endif

    auto next = OpenSettingsStore();
    EXPECT_EQ(ReadTextureFolder(*next, "/derived"), "/home/pilot/tex");
    EXPECT_EQ(ReadSeasonNumbers(*next).fall, -4);
    // Storing over existing values must replace them. The empty folder matters most, since
    // skipping it would leave the old path in place.
    StoreSettings(next, "", SeasonNumbers{255, 12});
    auto third = OpenSettingsStore();
    EXPECT_EQ(ReadTextureFolder(*third, "/derived"), "") << "an empty folder is stored as empty text";
    EXPECT_EQ(ReadSeasonNumbers(*third).winter, 255);
}

class StoreThatFails : public StoredSettings, public ::testing::WithParamInterface<StoredFailure> {};

// Here the values are the whole hive, whose every write fails.
TEST_P(StoreThatFails, LeavesTheRestUnwrittenAndTheStoreOpen)
{
#ifdef _WIN32
    testing::MakeVolatileUserKey("Software\\Brannick");
#else
    testing::WriteHive(UserHive(), GetParam().values);
    fs::create_directories(UserHive().string() + ".lock");  // No write can take the lock.
#endif
    // Taken after the set-up but before the store is opened, so the comparison at the end covers
    // opening as well as the failed write.
    const auto before = testing::FolderSnapshot(folders_.root());
    auto store = OpenSettingsStore();
    try {
        StoreSettings(store, "/new", SeasonNumbers{80, 20});
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    // The exception leaves StoreSettings before the pointer is cleared, so the caller still owns
    // an open store.
    EXPECT_NE(store, nullptr) << "a later close tries again";
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

// The message names the first step that fails. Without a section, creating it fails; with one, the
// first value written is Texture, so its name appears and the old values of all three remain.
INSTANTIATE_TEST_SUITE_P(
    Hives, StoreThatFails,
#ifdef _WIN32
    // A section cannot be made below a volatile key; Wine offers no way to refuse one value of a writable key.
    ::testing::Values(StoredFailure{"SectionUnderAVolatileKey", "", "Failed to create key Rimefold"}),
#else
    ::testing::Values(StoredFailure{"NoSection", std::string(kStoreKeyLine), "Failed to create key Rimefold"},
                      StoredFailure{
                          "SectionWithValues",
                          std::string(kSectionLine) + "\"Texture\"=\"/old\"\n\"Winter\"=\"60\"\n\"Fall\"=\"9\"\n",
                          "Failed to set data for 'Texture'"}),
#endif
    testing::RowName());

}  // namespace
}  // namespace hoarvale::settings
