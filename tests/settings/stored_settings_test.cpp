#include <gtest/gtest.h>

#include <algorithm>

#include "settings/stored_settings.h"
#include "hive_test_files.h"
#include "platform/core/exceptions.h"

namespace hoarvale::settings {
namespace {

namespace fs = std::filesystem;
using platform::ERegistryException;

constexpr std::string_view kStoreKeyLine = "[HKEY_CURRENT_USER\\Software\\Brannick]\n";
constexpr std::string_view kSectionLine = "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n";

class StoredSettings : public ::testing::Test {
protected:
    fs::path UserHive() const { return testing::UserHivePath(folders_); }
    void WriteSection(std::string_view values)
    {
        testing::WriteHive(UserHive(), std::string(kSectionLine) + std::string(values));
    }

    testing::IsolatedUserFolders folders_;
};

TEST_F(StoredSettings, FirstStartCreatesTheEmptyStoreKeyAndReadsDefaults)
{
    const auto store = OpenSettingsStore();
    EXPECT_TRUE(platform::TRegistry().OpenKey(kStoreKey, false));
#ifndef _WIN32
    EXPECT_EQ(testing::ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine));
#endif
    EXPECT_EQ(ReadTextureFolder(*store, "/opt/CFS/Texture"), "/opt/CFS/Texture");
    EXPECT_EQ(ReadTextureFolder(*store, ""), "");
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.winter, 70);
    EXPECT_EQ(numbers.fall, 12);
}

struct StoredCase {
    std::string description;
    std::string values;  // Lines in the settings section.
    std::string texture;
    std::int32_t winter = 70;
    std::int32_t fall = 12;
};

void PrintTo(const StoredCase &stored, std::ostream *out)
{
    *out << stored.description;
}

class StoredValues : public StoredSettings, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, ReadAsTheWindowStartsWithThem)
{
    WriteSection(GetParam().values);
    const auto store = OpenSettingsStore(platform::RegistryAccess::Read);
    EXPECT_EQ(ReadTextureFolder(*store, "/derived/Texture"), GetParam().texture);
    const SeasonNumbers numbers = ReadSeasonNumbers(*store);
    EXPECT_EQ(numbers.winter, GetParam().winter);
    EXPECT_EQ(numbers.fall, GetParam().fall);
}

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
    [](const auto &info) { return info.param.description; });

TEST_F(StoredSettings, AValueOfAnotherTypeStopsTheStart)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\"Texture\"=dword:00000001\n", "Invalid data type for 'Texture'"},
        {"\"Winter\"=dword:00000046\n", "Invalid data type for 'Winter'"},
        {"\"Fall\"=hex:31,32\n", "Invalid data type for 'Fall'"},
    };
    for (const auto &[values, message] : cases) {
        WriteSection(values);
        const auto store = OpenSettingsStore();
        try {
            ReadTextureFolder(*store, "");
            ReadSeasonNumbers(*store);
            ADD_FAILURE() << "no exception for " << values;
        } catch (const ERegistryException &error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

TEST_F(StoredSettings, StoringWritesTheThreeValuesInOrderAndClosesTheStore)
{
    auto store = OpenSettingsStore();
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
    EXPECT_EQ(testing::ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine) + "\n" +
                                                 std::string(kSectionLine) +
                                                 "\"Texture\"=\"/home/pilot/tex\"\n\"Winter\"=\"70\"\n\"Fall\"=\"-4\"\n");
#endif

    auto next = OpenSettingsStore();
    EXPECT_EQ(ReadTextureFolder(*next, "/derived"), "/home/pilot/tex");
    EXPECT_EQ(ReadSeasonNumbers(*next).fall, -4);
    StoreSettings(next, "", SeasonNumbers{255, 12});
    auto third = OpenSettingsStore();
    EXPECT_EQ(ReadTextureFolder(*third, "/derived"), "") << "an empty folder is stored as empty text";
    EXPECT_EQ(ReadSeasonNumbers(*third).winter, 255);
}

TEST_F(StoredSettings, AFailedStoreLeavesTheRestUnwrittenAndTheStoreOpen)
{
#ifdef _WIN32
    // A section cannot be made below a volatile key; Wine offers no way to refuse one value of a writable key.
    const std::pair<std::string, std::string> cases[] = {{"", "Failed to create key Rimefold"}};
#else
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kStoreKeyLine), "Failed to create key Rimefold"},
        {std::string(kSectionLine) + "\"Texture\"=\"/old\"\n\"Winter\"=\"60\"\n\"Fall\"=\"9\"\n",
         "Failed to set data for 'Texture'"},
    };
#endif
    for (const auto &[hive, message] : cases) {
#ifdef _WIN32
        testing::MakeVolatileUserKey("Software\\Brannick");
#else
        testing::WriteHive(UserHive(), hive);
        fs::create_directories(UserHive().string() + ".lock");  // No write can take the lock.
#endif
        const auto before = testing::FolderSnapshot(folders_.root());
        auto store = OpenSettingsStore();
        try {
            StoreSettings(store, "/new", SeasonNumbers{80, 20});
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException &error) {
            EXPECT_EQ(error.Message(), message);
        }
        EXPECT_NE(store, nullptr) << "a later close tries again";
        EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
        fs::remove(UserHive().string() + ".lock");
    }
}

}  // namespace
}  // namespace hoarvale::settings
