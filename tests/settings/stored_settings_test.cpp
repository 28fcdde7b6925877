/*
 * Follows the settings through their whole life: opening the store, reading values or defaults,
 * limiting the numbers, choosing a destination folder and writing all of it back. The tests that
 * use a store share a fixture with private user folders, and write the hive there before they open
 * the store. Reading returns numbers as stored; StartingNumbers is the later step that limits
 * them. StoreSettings takes the caller's store pointer and empties it on success, but leaves it
 * set when a write fails. Failures arrive as ERegistryException and are compared by their message.
 */
#include "settings/stored_settings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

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
    // Puts the section's key line before the values, so empty text gives a section that exists but
    // holds nothing. The tests call it before they open the store.
    void WriteSection(std::string_view values)
    {
        testing::WriteHive(UserHive(), std::string(kSectionLine) + std::string(values));
    }

    testing::IsolatedUserFolders folders_;
};

TEST_F(StoredSettings, FirstStartCreatesTheEmptyStoreKeyAndReadsDefaults)
{
    const auto store = OpenSettingsStore();
    // The false forbids OpenKey to create the key, so success shows that opening the store had
    // already made it.
    EXPECT_TRUE(platform::TRegistry().OpenKey(kStoreKey, false));
#ifndef _WIN32
    // The whole file is compared: the store key is there, but the settings section below it is not
    // made until something is stored.
    EXPECT_EQ(testing::ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine));
#endif
    EXPECT_EQ(ReadTextureFolder(*store, "/opt/CFS/Texture"), "/opt/CFS/Texture");
    // The fallback is passed through as it is, even when the caller has no folder to offer.
    EXPECT_EQ(ReadTextureFolder(*store, ""), "");
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.Of(season::Season::Winter), 70);
    EXPECT_EQ(numbers.Of(season::Season::Fall), 12);
}

// The numbers start as the defaults, so a row that names neither also checks that both defaults
// survive its values.
struct StoredCase {
    std::string name;
    std::string values;  // Lines in the settings section.
    std::string texture;
    std::int32_t winter = 70;
    std::int32_t fall = 12;
};

// StoredSettings is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StoredValues : public StoredSettings, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ReadAsTheWindowStartsWithThem)
{
    WriteSection(GetParam().values);
    // Read access is enough for all three values.
    const auto store = OpenSettingsStore(platform::RegistryAccess::Read);
    EXPECT_EQ(ReadTextureFolder(*store, "/derived/Texture"), GetParam().texture);
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.Of(season::Season::Winter), GetParam().winter);
    EXPECT_EQ(numbers.Of(season::Season::Fall), GetParam().fall);
}

// A stored texture wins even when it is empty: only a missing value gives the derived folder.
// Numbers are stored as text, and "0x50" and "$50" both read as 5 * 16 = 80. Blanks are accepted
// before the digits but not after them, and text that is no number gives the default. Text ends at
// its first zero byte, so 33,00,39 reads as "3". 300 comes back whole, since reading applies no
// limit. A zero-byte value counts as empty whatever its type, without a type error.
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

// Stored numbers and those the fields start with.
struct HeldNumbers {
    const char *name;
    SeasonNumbers stored;
    SeasonNumbers starting;
};

class StartingNumbersHeld : public ::testing::TestWithParam<HeldNumbers> {};

// The window's fields take the winter threshold up to 255 and the fall adjustment up to 25, each down to -1000: a
// stored number beyond is started with at the field's end, by the window and the command line alike.
TEST_P(StartingNumbersHeld, WithinTheFieldsLimits)
{
    // Winter and fall are limited separately, each against its own maximum.
    const SeasonNumbers starting = StartingNumbers(GetParam().stored);
    EXPECT_EQ(starting.numbers, GetParam().starting.numbers);
}

// The ends of the type show that the limiting itself does not overflow.
constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSmallest = std::numeric_limits<std::int32_t>::min();

// In each pair the winter threshold comes first. The limits belong to the range: 255 and 25 stay,
// while 256 and 26 come back as 255 and 25. Likewise -1000 stays and -1001 is raised to it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StartingNumbersHeld,
    ::testing::Values(HeldNumbers{.name = "WithinTheFields", .stored = {90, -5}, .starting = {90, -5}},
                      HeldNumbers{.name = "AtTheMaximums", .stored = {255, 25}, .starting = {255, 25}},
                      HeldNumbers{.name = "OneAboveTheMaximums", .stored = {256, 26}, .starting = {255, 25}},
                      HeldNumbers{.name = "TheLargestNumbers", .stored = {kLargest, kLargest}, .starting = {255, 25}},
                      HeldNumbers{.name = "AtTheMinimums", .stored = {-1000, -1000}, .starting = {-1000, -1000}},
                      HeldNumbers{
                          .name = "BelowTheMinimums", .stored = {-1001, kSmallest}, .starting = {-1000, -1000}}),
    testing::RowName());

// Values in the section, and the message of the failure they cause.
struct StoredFailure {
    const char *name;
    std::string values;
    std::string message;
};

class StoredOfAnotherType : public StoredSettings, public ::testing::WithParamInterface<StoredFailure> {};

TEST_P(StoredOfAnotherType, StopsTheStart)
{
    WriteSection(GetParam().values);
    const auto store = OpenSettingsStore();
    // The reads run in the order of a start, and each row spoils one value, so whichever read
    // meets it must throw. Reaching ADD_FAILURE means that all of them accepted it.
    try {
        ReadTextureFolder(*store, "");
        ReadSeasonNumbers(*store);
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
}

// A value with data must be text. The bytes 31,32 would spell "12", yet as binary they are
// refused, whereas the zero-byte binary and dword values of the suite above pass as empty.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredOfAnotherType,
    ::testing::Values(StoredFailure{"TextureAsDword", "\"Texture\"=dword:00000001\n",
                                    "Invalid data type for 'Texture'"},
                      StoredFailure{"WinterAsDword", "\"Winter\"=dword:00000046\n", "Invalid data type for 'Winter'"},
                      StoredFailure{"FallAsBinary", "\"Fall\"=hex:31,32\n", "Invalid data type for 'Fall'"}),
    testing::RowName());

TEST_F(StoredSettings, StoringWritesTheFourValuesInOrderAndClosesTheStore)
{
    // Not const, because StoreSettings resets the pointer once everything is written.
    auto store = OpenSettingsStore();
    StoreSettings(
        store,
        {.textureFolder = "/home/pilot/tex", .numbers = SeasonNumbers{70, -4}, .destinationFolder = "/home/pilot/out"});
    EXPECT_EQ(store, nullptr);
#ifdef _WIN32
    // Windows lists a key's values in the order they were first set. Wine keeps them sorted by name, so there only
    // the set of values shows; the order is seen where the hive files keep it.
    std::vector<std::string> order{"Texture", "Winter", "Fall", "Destination"};
    if (testing::UnderWine())
        std::ranges::sort(order);
    EXPECT_EQ(testing::UserValueNames("Software\\Brannick\\Rimefold"), order);
#else
    // Comparing the whole file fixes the order of the values, and shows that the numbers are
    // written as decimal text and not as dwords.
    EXPECT_EQ(testing::ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine) + "\n" +
                                                 std::string(kSectionLine) +
                                                 "\"Texture\"=\"/home/pilot/tex\"\n\"Winter\"=\"70\"\n\"Fall\"=\"-4\"\n"
                                                 "\"Destination\"=\"/home/pilot/out\"\n");
#endif

    // A newly opened store has to take the values from what was written, not from the closed
    // object.
    auto next = OpenSettingsStore();
    EXPECT_EQ(ReadTextureFolder(*next, "/derived"), "/home/pilot/tex");
    EXPECT_EQ(ReadSeasonNumbers(*next).Of(season::Season::Fall), -4);
    EXPECT_EQ(ReadDestinationFolder(*next), "/home/pilot/out");
    // The second round overwrites existing values, this time with empty folders.
    StoreSettings(next, {.textureFolder = "", .numbers = SeasonNumbers{255, 12}, .destinationFolder = ""});
    auto third = OpenSettingsStore();
    // The fallback "/derived" must not return here: a folder the user cleared stays cleared at the
    // next start.
    EXPECT_EQ(ReadTextureFolder(*third, "/derived"), "") << "an empty folder is stored as empty text";
    EXPECT_EQ(ReadSeasonNumbers(*third).Of(season::Season::Winter), 255);
    EXPECT_EQ(ReadDestinationFolder(*third), "");
}

// Where the destination starts, in the test's folder with a stored, a program and a host texture folder in it.
struct DestinationCase {
    const char *name;
    const char *stored;           // A path in the test's folder: "stored", a file in it, or "gone", which is not there.
    bool programWritable = true;  // Whether files can be made in the program's folder.
    bool hostFound = true;
    const char *starts;  // "stored", "program" or "host".
};

class StartingDestinations : public StoredSettings, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(StartingDestinations, AreTheStoredFolderWhileItIsThereElseAWritableOne)
{
    const DestinationCase &row = GetParam();
    const fs::path root = folders_.root();
    // All three folders exist for every row, so a row turns on what it passes and on whether the
    // program's folder takes files.
    for (const char *folder : {"stored", "program", "host"})
        fs::create_directories(root / folder);
    testing::WriteText(root / "stored" / "file", "x");
    // Joining an empty name to root would give the root folder itself, which exists and would
    // count as a stored one.
    const std::string stored = std::string(row.stored).empty() ? "" : (root / row.stored).string();
    // The slash at the end is part of the comparison: the program's folder must come back exactly
    // as it was passed in.
    std::string program = (root / "program").string() + "/";
    const std::string host = row.hostFound ? (root / "host").string() : "";
    if (!row.programWritable) {
#ifdef _WIN32
        GTEST_SKIP() << "no folder refuses this test's files on every Windows and under Wine";
#else
        // No one makes files here, not even the superuser the tests may run as.
        program = "/proc/";
#endif
    }
    // Taken after the preparation and just before the call, so a file made to try out a folder has
    // to be gone again by the second snapshot.
    const auto before = testing::FolderSnapshot(root);
    const std::string starts = StartingDestination(stored, program, host);
    // Turns the row's word into the very text passed in; the last branch stands for "host".
    const std::string expected = std::string(row.starts) == "stored"    ? stored
                                 : std::string(row.starts) == "program" ? program
                                                                        : host;
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(testing::FolderSnapshot(root), before) << "looking leaves nothing behind";
}

// The stored folder is taken if it is an existing folder, without asking whether it is writable.
// Otherwise the program's folder is taken if files can be made there, then the host's texture
// folder. With "gone" stored and an unwritable program folder the answer is host; if host is empty
// too, the program's folder is returned after all, unwritable as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingDestinations,
    ::testing::Values(DestinationCase{.name = "StoredFolderThatIsThere", .stored = "stored", .starts = "stored"},
                      DestinationCase{.name = "StoredFolderWinsOverAnUnwritableProgramFolder",
                                      .stored = "stored",
                                      .programWritable = false,
                                      .starts = "stored"},
                      DestinationCase{.name = "NoneStored", .stored = "", .starts = "program"},
                      DestinationCase{.name = "StoredFolderGone", .stored = "gone", .starts = "program"},
                      DestinationCase{.name = "StoredFileIsNoFolder", .stored = "stored/file", .starts = "program"},
                      DestinationCase{.name = "InstalledCopyStartsAtTheTextureFolder",
                                      .stored = "gone",
                                      .programWritable = false,
                                      .starts = "host"},
                      DestinationCase{.name = "InstalledCopyWithoutHostKeepsTheProgramFolder",
                                      .stored = "",
                                      .programWritable = false,
                                      .hostFound = false,
                                      .starts = "program"}),
    testing::RowName());

class StoreThatFails : public StoredSettings, public ::testing::WithParamInterface<StoredFailure> {};

// Here the values are the whole hive, whose every write fails.
TEST_P(StoreThatFails, LeavesTheRestUnwrittenAndTheStoreOpen)
{
#ifdef _WIN32
    testing::MakeVolatileUserKey("Software\\Brannick");
#else
    testing::WriteHive(UserHive(), GetParam().values);
    // A folder stands where the lock file would go, so the lock cannot be made, even by a
    // superuser whom file permissions would not stop.
    fs::create_directories(UserHive().string() + ".lock");  // No write can take the lock.
#endif
    // Comes after the hive and the blocking folder are made, so that both belong to the expected
    // state.
    const auto before = testing::FolderSnapshot(folders_.root());
    // Opening stands outside the try: it has to succeed even here, and only the storing may fail.
    auto store = OpenSettingsStore();
    try {
        StoreSettings(store, {.textureFolder = "/new", .numbers = SeasonNumbers{80, 20}, .destinationFolder = "/out"});
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    EXPECT_NE(store, nullptr) << "a later close tries again";
    // Neither a part of the new values nor a leftover file may remain after the failure.
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

// The message shows how far storing got. Without a section it stops at creating the key; with one,
// it stops at the first value, Texture, and the old values stay.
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
