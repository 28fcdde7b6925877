/*
 * Exercises key lookup, reading, writing and refusal through TRegistry, TRegIniFile and the
 * backend's value functions, on the system registry under Windows and on hive files elsewhere. The
 * usual course is to lay down a hive by hand, snapshot what is stored, run the calls, then compare
 * the text or number read and the snapshot. Parameterised suites run one body over rows that pair
 * a stored form, a cause of failure or an odd file with its expected outcome. The tests kept from
 * Windows look at the hive as a file: its exact text, its lock, links, leftovers and a second
 * process. The last ones set the file's time and count the bytes this process reads, which shows
 * whether a parsed hive was used again.
 */
#include "platform/registry/registry.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/file.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/base/exceptions.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/registry_backend.h"
#include "support/build_paths.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/processes.h"
#include "support/test_files.h"
#include "support/test_registry_keys.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using testing::kSectionLine;
using testing::kStoreKeyLine;
using testing::PrintTo;
using testing::ReadText;
using testing::WriteHive;

// GoogleTest builds a new fixture object for every test, so no test sees another's folders_
// object. The folder name set in the constructor is different: it is kept outside the fixture and
// outlives it.
class Registry : public ::testing::Test {
protected:
    // folders_ is a member, so it is already built when this body runs. Setting the name here for
    // every test also undoes the test that clears it and does not put it back.
    Registry() { SetRegistryFolderName(testing::kHiveFolderName); }

    fs::path UserHive() const { return testing::UserHivePath(folders_); }
    fs::path MachineHive() const { return testing::MachineHivePath(folders_); }
    void WriteSection(std::string_view values)
    {
        WriteHive(UserHive(), std::string(kSectionLine) + std::string(values));
    }
    // Every later write fails: the lock beside the hive cannot be opened, even by root.
    void BlockWrites() { fs::create_directories(UserHive().string() + ".lock"); }
    // Everything the store holds: the hive files, or on Windows the registry's keys.
    std::map<std::string, std::string> Stored() const { return testing::FolderSnapshot(folders_.root()); }
    // The section's value as the registry holds it, whatever holds the registry.
    static std::optional<RegistryValue> StoredValue(std::string_view name)
    {
        // Asks the backend directly with the key's path split into its parts, so a test can check
        // the stored type and bytes without going through the TRegIniFile that wrote them.
        return backend::ReadValue(HKEY_CURRENT_USER, {"Software", "Brannick", "Rimefold"}, name);
    }

    // The hive paths and the snapshots are all worked out from this object, so a file made below
    // its root() shows up in a before-and-after comparison.
    testing::IsolatedUserFolders folders_;
};

// The name goes to RowName, which supplies the test's name. GoogleTest takes only ASCII letters,
// digits and underscores there, so the rows are named without spaces or punctuation.
struct OpenedPath {
    const char *name;
    // A view is enough because the rows pass string literals, which live as long as the program. A
    // row built from a temporary string would leave it dangling.
    std::string_view path;
    bool exists;
};

// Registry already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class RegistryOpenKey : public Registry, public ::testing::WithParamInterface<OpenedPath> {};

TEST_P(RegistryOpenKey, FindsExistingKeysInAnyLetterCaseAndNeverCreatesOne)
{
    // The hive holds the line of Software\Brannick and nothing else. That is why "\Software"
    // counts as existing, as its parent, while Rimefold below it does not.
    WriteHive(UserHive(), kStoreKeyLine);
    // Taken before the TRegistry is built, so a key created by the constructor would be noticed as
    // well as one created by OpenKey.
    const auto before = Stored();
    TRegistry registry;
    EXPECT_EQ(registry.OpenKey(GetParam().path, false), GetParam().exists);
    EXPECT_EQ(Stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, RegistryOpenKey,
                         ::testing::Values(OpenedPath{"FromTheRoot", "\\Software\\Brannick", true},
                                           OpenedPath{"InAnotherLetterCase", "\\SOFTWARE\\brannick", true},
                                           // Nothing is open yet, so the root is where it starts.
                                           OpenedPath{"WithoutTheLeadingDelimiter", "Software\\Brannick", true},
                                           // A parent exists while something below it does.
                                           OpenedPath{"ParentOfAKey", "\\Software", true},
                                           OpenedPath{"BelowAKey", "\\Software\\Brannick\\Rimefold", false},
                                           OpenedPath{"BesideAKey", "\\Software\\Other", false}),
                         testing::RowName());

// Until the program names the hive files' folder there are none: nothing reads, nothing is written.
TEST_F(Registry, WithoutAFolderNameNothingIsReadOrWritten)
{
    // The value 80 is stored while the folder still has its name. A later result of 70 therefore
    // means the hive was not consulted, not that there was nothing to find.
    WriteSection("\"Winter\"=\"80\"\n");
    const auto before = Stored();
    SetRegistryFolderName("");
    // Opened for writing, yet the constructor must not throw when its key cannot be created. The
    // exception is expected from WriteInteger.
    TRegIniFile store("\\Software\\Brannick");
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), testing::kHiveFilesHere ? 70 : 80);
    if (testing::kHiveFilesHere) {
        EXPECT_THROW(store.WriteInteger("Rimefold", "Winter", 90), ERegistryException);
        EXPECT_EQ(RegistryStoreLocation(HKEY_CURRENT_USER), "");
    }
    EXPECT_EQ(Stored(), before);
}

TEST_F(Registry, OpenKeyGoesBelowTheOpenKeyUnlessThePathStartsAtTheRoot)
{
    // Each key names itself in a value, which tells which key is open.
    WriteHive(UserHive(), std::string(kSectionLine) +
                              "[HKEY_CURRENT_USER\\Software\\Brannick]\n\"Key\"=\"Software\\\\Brannick\"\n"
                              "[HKEY_CURRENT_USER\\Rimefold]\n\"Key\"=\"Rimefold\"\n");
    TRegistry registry;
    // Software has no line of its own in this hive; it can be opened because keys exist below it.
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    ASSERT_TRUE(registry.OpenKey("Brannick", false));
    EXPECT_EQ(registry.ReadString("Key"), "Software\\Brannick");
    ASSERT_TRUE(registry.OpenKey("\\Rimefold", false));
    // The value tells the two readings of the path apart. Taken from the open key, "\Rimefold"
    // would lead to Software\Brannick\Rimefold, which also exists here but has no "Key" value, so
    // the text would be empty.
    EXPECT_EQ(registry.ReadString("Key"), "Rimefold");
    EXPECT_FALSE(registry.OpenKey("Missing", false));
    EXPECT_EQ(registry.ReadString("Key"), "Rimefold") << "a failed open leaves the open key as it was";
}

#ifndef _WIN32
// Without a hive file: the real registry always holds Software under both roots.
TEST_F(Registry, OpenKeyWithoutAnyHiveFailsAndWritesNothing)
{
    const auto before = testing::FolderSnapshot(folders_.root());
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("\\Software\\Brannick", false));
    // The same object is moved to the other root. "\Software" opens in tests whose hive has a key
    // below it; with no machine hive there is no such key, so even this short path fails.
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKey("\\Software", false));
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}
#endif

// One value line as a hive file spells it, without its line end, and what reading "Winter" from it
// gives. With raises set, expected is compared with the exception's message instead of with the
// text.
struct StoredForm {
    std::string name;
    std::string line;
    std::string expected;  // The text read, or the exception's message.
    bool raises = false;
};

class RegistryReadString : public Registry, public ::testing::WithParamInterface<StoredForm> {};

TEST_P(RegistryReadString, ReadsTextUpToItsFirstNulAndRefusesOtherTypes)
{
    WriteSection(GetParam().line + "\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Brannick\\Rimefold", false));
    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    if (GetParam().raises) {
        // A try block instead of EXPECT_THROW, because the message is compared too. FAIL records
        // the failure and returns from the test body, so the checks after the block are left out
        // when nothing was thrown.
        try {
            registry.ReadString("Winter");
            FAIL() << "no exception";
        } catch (const ERegistryException &error) {
            EXPECT_EQ(error.Message(), GetParam().expected);
        }
        EXPECT_THROW(store.ReadString("Rimefold", "Winter", "default"), ERegistryException);
        // A number is refused as well when it is stored as a dword: dword:00000046 is 70, the same
        // as the default passed here, so it is the exception and not the result that tells the
        // cases apart.
        EXPECT_THROW(store.ReadInteger("Rimefold", "Winter", 70), ERegistryException);
    } else {
        EXPECT_EQ(registry.ReadString("Winter"), GetParam().expected);
        // The fallback is "default" so that an empty value can be told from a missing one. A
        // stored "" must come back as "", not as the fallback.
        EXPECT_EQ(store.ReadString("Rimefold", "Winter", "default"), GetParam().expected);
    }
}

// The type matters only when the value holds data. hex(0) with one byte raises, while hex(0), hex
// and hex(4) without bytes read as empty text. For text, 37,30,00,39 stops at the 00 and gives
// "70", and the same text without a closing 00 is accepted too.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, RegistryReadString,
    ::testing::Values(StoredForm{"Text", R"("Winter"="70")", "70"},
                      StoredForm{"TextInOtherLetterCase", R"("WINTER"="70")", "70"},
                      StoredForm{"Escapes", R"("Winter"="a\\b\"c")", "a\\b\"c"},
                      StoredForm{"EmptyText", R"("Winter"="")", ""},
                      StoredForm{"HexTextUpToNul", "\"Winter\"=hex(1):37,30,00,39", "70"},
                      StoredForm{"HexTextWithoutNul", "\"Winter\"=hex(1):37,30", "70"},
                      StoredForm{"HexTextNoBytes", "\"Winter\"=hex(1):", ""},
                      StoredForm{"HexTextOnlyNul", "\"Winter\"=hex(1):00", ""},
                      StoredForm{"ExpandTextLiterally", "\"Winter\"=hex(2):25,57,25", "%W%"},
                      StoredForm{"Dword", "\"Winter\"=dword:00000046", "Invalid data type for 'Winter'", true},
                      StoredForm{"Binary", "\"Winter\"=hex:37,30", "Invalid data type for 'Winter'", true},
                      StoredForm{"MultiText", "\"Winter\"=hex(7):37,00,00", "Invalid data type for 'Winter'", true},
                      StoredForm{"NoneTypeWithData", "\"Winter\"=hex(0):00", "Invalid data type for 'Winter'", true},
                      StoredForm{"NoneTypeWithoutData", "\"Winter\"=hex(0):", ""},
                      StoredForm{"BinaryWithoutData", "\"Winter\"=hex:", ""},
                      StoredForm{"DwordWithoutData", "\"Winter\"=hex(4):", ""}),
    testing::RowName());

// Only a key that exists takes a value: setting one never creates its key.
TEST_F(Registry, AValueOfAMissingKeyIsNotSet)
{
    WriteSection("\"Winter\"=\"80\"\n");
    // The backend reports the missing key by returning false; it does not throw. The exceptions
    // other tests expect come from the classes above it.
    EXPECT_FALSE(backend::WriteValue(HKEY_CURRENT_USER, {"Software", "Brannick", "Missing"}, "Winter",
                                     RegistryValue{REG_SZ, {'7', '0'}}));
    // A new TRegistry has no key open, so the lookup starts at the root and does not depend on
    // what was done before.
    EXPECT_FALSE(TRegistry().OpenKey("\\Software\\Brannick\\Missing", false));
    EXPECT_EQ(TRegIniFile("\\Software\\Brannick", RegistryAccess::Read).ReadString("Rimefold", "Winter", ""), "80");
}

TEST_F(Registry, MissingValuesReadAsEmptyOrTheDefault)
{
    WriteSection("\"Fall\"=\"12\"\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Brannick\\Rimefold", false));
    // TRegistry::ReadString takes no default, so a missing value can only show as empty text. The
    // store's calls below return the default they were given.
    EXPECT_EQ(registry.ReadString("Winter"), "");
    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_EQ(store.ReadString("Rimefold", "Winter", "def"), "def");
    // "Fall" does exist, but in Rimefold. Getting "def" shows that a missing section is not made
    // up for by a value of the same name elsewhere.
    EXPECT_EQ(store.ReadString("Missing", "Fall", "def"), "def");
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 70);
    // Both names are in another letter case than stored. The default is 5, so 12 can only have
    // come from the hive.
    EXPECT_EQ(store.ReadInteger("RIMEFOLD", "fall", 5), 12);
}

TEST_F(Registry, TheMachineRootReadsTheMachineKeysAndReadAccessWritesNothing)
{
    // Both roots get the same key and value name with different text, so the text read tells which
    // root answered.
    WriteHive(MachineHive(), "[HKEY_LOCAL_MACHINE\\Software\\Host]\n\"path\"=\"/opt/host\"\n");
    WriteHive(UserHive(), "[HKEY_CURRENT_USER\\Software\\Host]\n\"path\"=\"/home/host\"\n");
    const auto before = Stored();
    TRegistry reader(RegistryAccess::Read);
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reader.OpenKey("\\Software\\Host", false));
    EXPECT_EQ(reader.ReadString("path"), "/opt/host");
    EXPECT_THROW(reader.WriteString("path", "/elsewhere"), ERegistryException);
    // The second argument asks for the key to be created. OpenKey answers a refusal with false,
    // while the WriteString above throws.
    EXPECT_FALSE(reader.OpenKey("\\Software\\New", true)) << "read access creates no key";
    EXPECT_EQ(Stored(), before);
}

#ifndef _WIN32
// The machine hive is a file the program never writes, whatever access it asks for. On Windows an administrator
// may write the machine-wide keys, as the registry's own rights decide.
TEST_F(Registry, TheMachineHiveIsNeverWritten)
{
    WriteHive(MachineHive(), "[HKEY_LOCAL_MACHINE\\Software\\Host]\n\"path\"=\"/opt/host\"\n");
    // Built without an access argument, unlike the reader in the test before, so here the refusal
    // has to come from the root and not from read access.
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Host", false));
    const std::string before = ReadText(MachineHive());
    EXPECT_THROW(registry.WriteString("path", "/elsewhere"), ERegistryException);
    EXPECT_FALSE(registry.OpenKey("\\Software\\New", true));
    EXPECT_EQ(ReadText(MachineHive()), before);
}
#endif

TEST_F(Registry, TheStoreCreatesItsKeyOnceAndOnlyWhenItMayWrite)
{
    {
        // The store is built and destroyed without a call on it, so what the checks below find is
        // the constructor's doing alone.
        TRegIniFile readOnly("\\Software\\Brannick", RegistryAccess::Read);
    }
    EXPECT_FALSE(TRegistry().OpenKey("\\Software\\Brannick", false)) << "reading creates nothing";
#ifndef _WIN32
    EXPECT_FALSE(fs::exists(UserHive().parent_path()));
#endif

    {
        // Building a store that may write is enough to create its key; no value has to be written
        // first.
        TRegIniFile store("\\Software\\Brannick");
    }
    EXPECT_TRUE(TRegistry().OpenKey("\\Software\\Brannick", false));
    const auto created = Stored();
    {
        // The path differs from the stored key in letter case alone. It must find that key, or a
        // second one would show up in the snapshot.
        TRegIniFile again("\\SOFTWARE\\BRANNICK");
    }
    EXPECT_EQ(Stored(), created);
#ifndef _WIN32
    // The new hive has a line for Software\Brannick and none for Software, which exists merely as
    // its parent.
    EXPECT_EQ(ReadText(UserHive()), "REGEDIT4\n\n" + std::string(kStoreKeyLine));
    // Writing the same bytes again would leave the text equal, so the time of the last write is
    // compared instead.
    const auto written = fs::last_write_time(UserHive());
    {
        TRegIniFile third("\\Software\\Brannick");
    }
    EXPECT_EQ(fs::last_write_time(UserHive()), written) << "an existing key is not written again";
#endif
}

// Text as the store keeps it: its bytes, and in the system registry the terminating NUL counted in its size.
RegistryValue StoredText(std::string_view text)
{
    RegistryBytes bytes(text.begin(), text.end());
#ifdef _WIN32
    // Under Windows "70" is thus compared as the three bytes 37 30 00, and with hive files as the
    // two bytes 37 30.
    bytes.push_back(0);
#endif
    return {REG_SZ, bytes};
}

// The text goes in and must come back the same everywhere; line is compared only where there is a
// hive file to read.
struct WrittenText {
    const char *name;
    std::string text;
    std::string line;  // As the hive file keeps it.
};

class RegistryWriteString : public Registry, public ::testing::WithParamInterface<WrittenText> {};

TEST_P(RegistryWriteString, WritesTextAsItsBytesAndReadsItBack)
{
    const std::string &text = GetParam().text;
    TRegIniFile store("\\Software\\Brannick");
    store.WriteString("Rimefold", "Winter", text);
    EXPECT_EQ(StoredValue("Winter"), StoredText(text));
#ifndef _WIN32
    // The whole file is compared, so order and spacing count: the constructor's key line, an empty
    // line, then the section that the first write created with its value.
    EXPECT_EQ(ReadText(UserHive()),
              "REGEDIT4\n\n" + std::string(kStoreKeyLine) + "\n" + std::string(kSectionLine) + GetParam().line + "\n");
#endif
    // None of the rows writes the text "default", so a value that was not found cannot pass as one
    // that was read back.
    EXPECT_EQ(store.ReadString("Rimefold", "Winter", "default"), text);
}

// A quoted value has to fit on one line, so text with a line feed is kept as hex(1), here nine
// bytes for nine characters with no closing 00. In quoted text a backslash is doubled and a quote
// gets a backslash in front.
INSTANTIATE_TEST_SUITE_P(
    Texts, RegistryWriteString,
    ::testing::Values(WrittenText{"Number", "70", "\"Winter\"=\"70\""},
                      WrittenText{"NegativeNumber", "-5", "\"Winter\"=\"-5\""},
                      WrittenText{"Empty", "", "\"Winter\"=\"\""},
                      WrittenText{"BackslashesAndQuotes", "C:\\CFS \"1\"", "\"Winter\"=\"C:\\\\CFS \\\"1\\\"\""},
                      WrittenText{"Utf8", "/home/v\xC3\xA5r", "\"Winter\"=\"/home/v\xC3\xA5r\""},
                      WrittenText{"LineBreakAsHexText", "two\nlines", "\"Winter\"=hex(1):74,77,6f,0a,6c,69,6e,65,73"}),
    testing::RowName());

TEST_F(Registry, WritesAnIntegerAsTextUnderTheNameItAlreadyHas)
{
    TRegIniFile store("\\Software\\Brannick");
    store.WriteString("Rimefold", "Winter", "70");
    // This is the smallest 32-bit int, -2147483648. It is spelled as a difference because
    // 2147483648 does not fit an int, so the plain literal with a minus sign would have a wider
    // type.
    store.WriteInteger("rimefold", "WINTER", -2147483647 - 1);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), -2147483647 - 1);
    // StoredText is of type REG_SZ, so this also checks that WriteInteger keeps the number as
    // decimal text and not as a dword. The lookup uses a third spelling of the name.
    EXPECT_EQ(StoredValue("winter"), StoredText("-2147483648"));
#ifndef _WIN32
    EXPECT_NE(ReadText(UserHive()).find("\"Winter\"=\"-2147483648\"\n"), std::string::npos)
        << "a name in another letter case replaces the value, which keeps its name";
#endif
}

#ifdef _WIN32
// Only the system registry has its own export and import. Text is stored as the system's own tools expect it,
// terminator counted: it comes back whole after the registry's export and import, every character of it.
TEST_F(Registry, TextComesBackWholeThroughTheSystemsExportAndImport)
{
    const std::string texture = reinterpret_cast<const char *>(u8"C:\\Games\\\u6f22\u5b57 \u00e9\\Texture");
    {
        TRegIniFile store("\\Software\\Brannick");
        store.WriteString("Rimefold", "Texture", texture);
        store.WriteInteger("Rimefold", "Winter", 70);
    }
    const fs::path reg = fs::path(std::getenv("SystemRoot")) / "system32" / "reg.exe";
    const std::string key = "HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold";
    const fs::path exported = folders_.root() / "exported.reg";
    const auto exporting = testing::RunProcess(reg, {"export", key, exported.string(), "/y"});
    ASSERT_EQ(exporting.exitCode, 0) << exporting.err;
    // Without clearing the keys, the values written above would still be there and the test would
    // pass even if the import did nothing. The next check confirms that they are gone.
    testing::ClearTestKeys(testing::TestRoot::CurrentUser);
    ASSERT_EQ(TRegIniFile("\\Software\\Brannick", RegistryAccess::Read).ReadString("Rimefold", "Texture", "gone"),
              "gone");
    const auto importing = testing::RunProcess(reg, {"import", exported.string()});
    ASSERT_EQ(importing.exitCode, 0) << importing.err;

    const TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_EQ(store.ReadString("Rimefold", "Texture", ""), texture);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 0), 70);
}
#endif

#ifndef _WIN32
// A hive file is rewritten whole; the real registry keeps its other keys itself.
TEST_F(Registry, WritesKeepEverythingElseInTheHive)
{
    // The comment line at the top is there on purpose: the expected text below does not have it.
    // What a rewrite keeps is the other keys and values, in their order and spelling.
    WriteHive(UserHive(), "; kept values\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Bin\"=hex:01,02\n\n" +
                              std::string(kSectionLine) + "\"Fall\"=dword:0000000c\n\"Texture\"=\"/t\"\n");
    TRegIniFile store("\\Software\\Brannick");
    store.WriteString("Rimefold", "Winter", "70");
    // The new value comes after the ones its section already had. Software\Brannick gets no line
    // of its own, because it already exists as Rimefold's parent.
    EXPECT_EQ(ReadText(UserHive()), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Bin\"=hex:01,02\n\n" +
                                        std::string(kSectionLine) +
                                        "\"Fall\"=dword:0000000c\n\"Texture\"=\"/t\"\n\"Winter\"=\"70\"\n");
}
#endif

#ifndef _WIN32
// The hive's lock, kept as a stuck writer in another process keeps it, until destroyed.
class HeldLock {
public:
    // O_CREAT makes the lock file when there is none but not its folder, so the hive has to be
    // written first. An flock belongs to the opened file, not to the process, so this lock also
    // shuts out a store that opens the file again in the same process.
    explicit HeldLock(const fs::path &hive) : file_(open((hive.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600))
    {
        // LOCK_NB makes a lock that is already taken fail the test instead of hanging it. A
        // constructor cannot use ASSERT_EQ, which returns from the function with a value-less
        // return that GoogleTest does not allow there.
        EXPECT_EQ(flock(file_, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the descriptor releases the lock, as no copy of the descriptor was made.
    ~HeldLock() { close(file_); }
    // A copy would share the descriptor, and the first of the two to be destroyed would release
    // the lock while the other still counted on it.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    int file_;
};

// A stuck writer never keeps the program from starting: the store opens, and reading goes on, while its key cannot
// be created.
TEST_F(Registry, AWriterKeepingTheLockNeverStopsTheStoreFromOpeningAndReading)
{
    WriteHive(UserHive(), std::string(kSectionLine) + "\"Winter\"=\"80\"\n");
    const HeldLock held(UserHive());
    // Taken after the lock is held, because HeldLock itself may have created the lock file.
    const auto before = Stored();
    // A store whose key is missing tries to create it, gives up after a while and reads the defaults.
    TRegIniFile fresh("\\Software\\Elsewhere");
    EXPECT_EQ(fresh.ReadInteger("Rimefold", "Winter", 70), 70);
    TRegIniFile store("\\Software\\Brannick");
    // This store's key exists, so there is nothing to create, and the stored 80 is read while the
    // lock is still held.
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80);
    EXPECT_EQ(Stored(), before);
}
#endif

struct WriteFailure {
    std::string name;
    std::string hive;  // The hive's body, or nothing for no hive.
    // The cause selects how the test prepares its failure: a folder in place of the lock file, a
    // lock held through HeldLock, a folder in place of the hive, a store opened with read access,
    // or a volatile store key. The last is used by the Windows row alone.
    enum Cause { LockBlocked, LockHeldByAnother, HiveIsAFolder, ReadOnlyStore, VolatileStoreKey } cause;
    std::string message;
};

class RegistryWriteFailure : public Registry, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(RegistryWriteFailure, RaisesWithTheNameAndChangesNothing)
{
    const WriteFailure &failure = GetParam();
    if (failure.cause == WriteFailure::HiveIsAFolder)
        fs::create_directories(UserHive());
    else if (failure.cause == WriteFailure::VolatileStoreKey)
        testing::MakeVolatileUserKey("Software\\Brannick");
    else
        WriteHive(UserHive(), failure.hive);
    if (failure.cause == WriteFailure::LockBlocked)
        BlockWrites();
#ifndef _WIN32
    // Declared outside the if so that the lock lasts to the end of the test, past the write and
    // the last snapshot. It is built in place with emplace because a HeldLock cannot be copied.
    std::optional<HeldLock> held;
    if (failure.cause == WriteFailure::LockHeldByAnother)
        held.emplace(UserHive());
#endif
    const auto before = testing::FolderSnapshot(folders_.root());

    // Stands outside the try block: opening the store must succeed under every cause, and a
    // failure is to surface at the first write.
    TRegIniFile store("\\Software\\Brannick",
                      failure.cause == WriteFailure::ReadOnlyStore ? RegistryAccess::Read : RegistryAccess::ReadWrite);
    try {
        store.WriteInteger("Rimefold", "Winter", 80);
        FAIL() << "no exception";
    } catch (const ERegistryException &error) {
        // The message shows how far the write got. When the section is missing, creating it fails
        // first and the key is named; when it is there, setting the value fails and the value is
        // named.
        EXPECT_EQ(error.Message(), failure.message);
    }
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Causes, RegistryWriteFailure,
                         ::testing::Values(
#ifdef _WIN32
                             WriteFailure{"SectionUnderAVolatileKey", "", WriteFailure::VolatileStoreKey,
                                          "Failed to create key Rimefold"},
#else
                             WriteFailure{"SectionCannotBeCreated", "", WriteFailure::LockBlocked,
                                          "Failed to create key Rimefold"},
                             WriteFailure{"ValueCannotBeSet", std::string(kSectionLine) + "\"Winter\"=\"70\"\n",
                                          WriteFailure::LockBlocked, "Failed to set data for 'Winter'"},
                             WriteFailure{"HiveCannotBeRead", "", WriteFailure::HiveIsAFolder,
                                          "Failed to create key Rimefold"},
                             // Another process that keeps the lock makes a write fail after a while, not hang.
                             WriteFailure{"LockKeptByAnother", std::string(kSectionLine) + "\"Winter\"=\"70\"\n",
                                          WriteFailure::LockHeldByAnother, "Failed to set data for 'Winter'"},
#endif
                             WriteFailure{"ReadOnlyStoreWithoutSection", std::string(kStoreKeyLine),
                                          WriteFailure::ReadOnlyStore, "Failed to create key Rimefold"},
                             WriteFailure{"ReadOnlyStoreWithSection", std::string(kSectionLine),
                                          WriteFailure::ReadOnlyStore, "Failed to set data for 'Winter'"}),
                         testing::RowName());

#ifndef _WIN32
// A damaged file and two processes racing on one file are the hive files' own troubles; the registry has neither.
TEST_F(Registry, ADamagedHiveReadsAsEmptyAndIsKeptAsideBeforeTheFirstWrite)
{
    // The closing quote of the value is missing, and this one line makes the whole file count as
    // damaged.
    const std::string damaged = "REGEDIT4\n\n" + std::string(kSectionLine) + "\"Winter\"=\"70\n";
    fs::create_directories(UserHive().parent_path());
    testing::WriteText(UserHive(), damaged);

    TRegIniFile readOnly("\\Software\\Brannick", RegistryAccess::Read);
    // The default is 55 and not 70, so a value rescued from the broken line would be noticed.
    EXPECT_EQ(readOnly.ReadInteger("Rimefold", "Winter", 55), 55);
    EXPECT_EQ(ReadText(UserHive()), damaged) << "reading changes nothing";

    // The store's key is not found in a damaged hive, so the constructor already has something to
    // write, before WriteInteger is called.
    TRegIniFile store("\\Software\\Brannick");
    store.WriteInteger("Rimefold", "Fall", 12);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Fall", 0), 12);

    std::vector<fs::path> aside;
    for (const auto &entry : fs::directory_iterator(UserHive().parent_path()))
        if (entry.path().filename().string().starts_with("user.reg.damaged-"))
            aside.push_back(entry.path());
    // The store writes more than once in this test, but the damaged file is set aside a single
    // time. The check is an ASSERT because aside[0] is read next.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), damaged);
}

struct BrokenKeyName {
    const char *name;
    // A std::string and not a C string, because the row with a NUL inside the name would otherwise
    // end at that NUL.
    std::string section;
};

class RegistryBrokenKeyName : public Registry, public ::testing::WithParamInterface<BrokenKeyName> {};

TEST_P(RegistryBrokenKeyName, IsRefusedAndTheHiveStaysReadable)
{
    WriteSection("\"Winter\"=\"80\"\n");
    const std::string before = ReadText(UserHive());
    TRegIniFile store("\\Software\\Brannick");
    try {
        store.WriteString(GetParam().section, "Winter", "90");
        // ADD_FAILURE does not leave the test, unlike FAIL, so the checks on the hive below still
        // run and show whether the name did damage.
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &error) {
        EXPECT_EQ(error.Message(), "Failed to create key " + GetParam().section);
    }
    EXPECT_EQ(ReadText(UserHive()), before);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80);
}

// The length 9 in the Nul row counts "Rime", the NUL and "fold"; without it the name would be just
// "Rime". In the last row Software and Brannick are two levels, Rimefold is the third and 510
// times "\a" adds the rest: 2 + 1 + 510 = 513.
INSTANTIATE_TEST_SUITE_P(Sections, RegistryBrokenKeyName,
                         ::testing::Values(BrokenKeyName{"LineFeed", "Rime\nfold"},
                                           BrokenKeyName{"CarriageReturnAndLineFeedBelow", "Rimefold\\Sub\r\nKey"},
                                           BrokenKeyName{"Nul", std::string("Rime\0fold", 9)},
                                           BrokenKeyName{"NameOf256Characters", std::string(256, 'n')},
                                           BrokenKeyName{"Level513BelowTheRoot",
                                                         "Rimefold" + testing::RepeatedText(510, "\\a")}),
                         testing::RowName());

TEST_F(Registry, OpenKeyCreatesNoKeyWhoseNameHasALineBreak)
{
    WriteSection("\"Winter\"=\"80\"\n");
    const std::string before = ReadText(UserHive());
    TRegistry registry;
    // Creation is asked for, and the bad name is answered with false; the store's write methods
    // raise an exception for such a name.
    EXPECT_FALSE(registry.OpenKey("\\Software\\Brannick\\Two\nLines", true));
    EXPECT_EQ(ReadText(UserHive()), before);
}

struct HiveLink {
    const char *name;
    bool relative;
};

class RegistryLinkedHive : public Registry, public ::testing::WithParamInterface<HiveLink> {};

TEST_P(RegistryLinkedHive, TakesAWriteThroughToItsTarget)
{
    const fs::path dotfiles = folders_.root() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(UserHive().parent_path());
    testing::WriteText(dotfiles / "user.reg", "REGEDIT4\n\n" + std::string(kSectionLine) + "\"Fall\"=\"12\"\n");
    // A relative link is resolved from the folder that holds it, not from the working folder.
    // "../../dotfiles" therefore relies on the hive's folder being two levels below
    // folders_.root().
    fs::create_symlink(GetParam().relative ? fs::path("../../dotfiles/user.reg") : dotfiles / "user.reg", UserHive());

    TRegIniFile store("\\Software\\Brannick");
    store.WriteInteger("Rimefold", "Winter", 80);
    EXPECT_TRUE(fs::is_symlink(UserHive())) << "the link stays";
    // Reads the target by its own path, so a write that had replaced the link with a regular file
    // would not be found here.
    EXPECT_NE(ReadText(dotfiles / "user.reg").find("\"Winter\"=\"80\""), std::string::npos);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Fall", 0), 12);
    // The count of one also means that no lock file is put in the target's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1)
        << "no temporary file is left beside the target";
}

INSTANTIATE_TEST_SUITE_P(Links, RegistryLinkedHive,
                         ::testing::Values(HiveLink{"Relative", true}, HiveLink{"Absolute", false}),
                         testing::RowName());

TEST_F(Registry, ADamagedLinkedHiveIsKeptAsideBesideItsTarget)
{
    const fs::path target = folders_.root() / "dotfiles" / "user.reg";
    fs::create_directories(target.parent_path());
    fs::create_directories(UserHive().parent_path());
    // Damaged in another way than an unclosed quote: the value comes before any key line, so it
    // belongs to no key.
    testing::WriteText(target, "REGEDIT4\n\"Winter\"=\"70\"\n");
    fs::create_symlink(target, UserHive());

    TRegIniFile store("\\Software\\Brannick");
    store.WriteInteger("Rimefold", "Winter", 80);
    EXPECT_TRUE(fs::is_symlink(UserHive()));
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 0), 80);
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(target.parent_path()))
        names.push_back(entry.path().filename().string());
    // The two files are the new hive and the damaged one set aside, both in the target's folder
    // and not in the link's.
    ASSERT_EQ(names.size(), 2u);
    // A directory iterator gives its entries in no particular order, so either name may be the one
    // set aside.
    EXPECT_TRUE(names[0].starts_with("user.reg.damaged-") || names[1].starts_with("user.reg.damaged-"));
}

TEST_F(Registry, ALinkedLockFileIsNotFollowed)
{
    WriteSection("\"Winter\"=\"70\"\n");
    const fs::path victim = folders_.root() / "elsewhere" / "victim";
    // The folder exists but the victim file does not. An open that creates files and follows the
    // link would therefore succeed and leave a new file there, which is what the check below looks
    // for.
    fs::create_directories(victim.parent_path());
    fs::create_symlink(victim, UserHive().string() + ".lock");
    const std::string before = ReadText(UserHive());

    TRegIniFile store("\\Software\\Brannick");
    EXPECT_THROW(store.WriteInteger("Rimefold", "Winter", 80), ERegistryException);
    EXPECT_FALSE(fs::exists(victim)) << "nothing is created through the link";
    EXPECT_EQ(ReadText(UserHive()), before);
}

TEST_F(Registry, TheNextWriterRemovesTemporaryFilesAKilledWriterLeft)
{
    WriteSection("\"Winter\"=\"70\"\n");
    const fs::path folder = UserHive().parent_path();
    const std::string leftOver[] = {".user.reg.tmp-a1B2c3", ".user.reg.tmp-zzzzzz"};
    // ".user.reg.tmp-short" has the prefix of a temporary file but five characters after it, where
    // the two left over have six. It must stay, so the cleanup has to match the full form of the
    // name and not just its beginning.
    const std::string kept[] = {"user.reg.backup", ".user.reg.tmp-short", "notes.txt"};
    for (const std::string &name : leftOver)
        testing::WriteText(folder / name, "REGEDIT4\n[HKEY_CURRENT_USER\\Soft");
    for (const std::string &name : kept)
        testing::WriteText(folder / name, "mine");

    TRegIniFile store("\\Software\\Brannick");
    // The cleanup belongs to this write: the store's key already exists, so the constructor had
    // nothing to create.
    store.WriteInteger("Rimefold", "Winter", 80);
    for (const std::string &name : leftOver)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string &name : kept)
        EXPECT_EQ(ReadText(folder / name), "mine") << name;
}

struct OddHive {
    std::string name;
    enum Kind { Fifo, LinkToDevZero, TooLarge, Damaged, BeyondTheLimits, TooCostly, Good } kind;
    // After the hive's quoted path, with "{line}" for the line the reader stopped at; empty for none.
    std::string problem;
};

class RegistryOddHive : public Registry, public ::testing::WithParamInterface<OddHive> {};

// Files that are no hive read as empty at once, say why, and are never moved aside or replaced.
TEST_P(RegistryOddHive, ReadsAsEmptyWithAReasonAndIsLeftAlone)
{
    // Neither mkfifo nor create_symlink makes missing folders, so the hive's folder has to be
    // there first.
    fs::create_directories(UserHive().parent_path());
    switch (GetParam().kind) {
    case OddHive::Fifo:
        // Opening a FIFO for reading normally waits until something opens it for writing. Nothing
        // does so here, so a reader that took it for a plain file would hang the test.
        ASSERT_EQ(mkfifo(UserHive().c_str(), 0600), 0);
        break;
    case OddHive::LinkToDevZero:
        // /dev/zero never reaches an end, so it has to be refused for what it is and not after
        // reading it through.
        fs::create_symlink("/dev/zero", UserHive());
        break;
    case OddHive::TooLarge:
        WriteSection("\"Winter\"=\"80\"\n");
        // Grows the file to 16777217 bytes, one more than 16 MiB, by adding zero bytes. The valid
        // value stays at the front, so reading just the beginning would give 80 and fail the test.
        fs::resize_file(UserHive(), 16 * 1024 * 1024 + 1);
        break;
    case OddHive::Damaged:
        // The broken line is the file's fifth: the "REGEDIT4" line, the empty line, the section
        // line and "Winter" come before it. This is the 5 in the expected message.
        WriteSection("\"Winter\"=\"80\"\n\"Fall\"=\"1\n");
        break;
    case OddHive::BeyondTheLimits:
        WriteSection("\"Winter\"=\"80\"\n[HKEY_CURRENT_USER" + testing::RepeatedText(513, "\\a") + "]\n");
        break;
    case OddHive::TooCostly: {
        // Short values by the hundred thousand cost many times their few bytes each to hold.
        std::string values = "\"Winter\"=\"80\"\n";
        // The longest of these lines, "199999"="" with its line feed, takes 12 bytes, so the file
        // stays below 2.5 MB. It is therefore not the 16 MiB limit that refuses it.
        for (int i = 0; i < 200'000; ++i)
            values += "\"" + std::to_string(i) + "\"=\"\"\n";
        WriteSection(values);
        break;
    }
    case OddHive::Good:
        WriteSection("\"Winter\"=\"80\"\n");
        break;
    }
    const auto before = testing::FolderSnapshot(folders_.root());

    TRegIniFile readOnly("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_EQ(readOnly.ReadInteger("Rimefold", "Winter", 70), GetParam().kind == OddHive::Good ? 80 : 70);
    const std::optional<std::string> problem = RegistryReadProblem(HKEY_CURRENT_USER);
    std::string expected = GetParam().problem;
    // Six is the length of "{line}". Where the reader gives up on a costly file depends on how it
    // counts memory, so the number is taken from ParseHive on the same text and not written into
    // the row.
    if (const std::size_t line = expected.find("{line}"); line != std::string::npos)
        expected.replace(line, 6, std::to_string(ParseHive(ReadText(UserHive())).failedLine));
    if (expected.empty())
        EXPECT_FALSE(problem) << *problem;
    else
        EXPECT_EQ(problem.value_or(""), "cannot read '" + UserHive().string() + "': " + expected);
    // The location is the hive's own path, also when a link stands there, and it is given whether
    // or not the file can be read.
    EXPECT_EQ(RegistryStoreLocation(HKEY_CURRENT_USER), UserHive().string());

    // This leaves the FIFO, the link to /dev/zero and the file that is too large. For these a
    // write must fail and leave everything in place, while a damaged hive, as tested above, is set
    // aside by the first write.
    if (GetParam().kind != OddHive::Damaged && GetParam().kind != OddHive::BeyondTheLimits &&
        GetParam().kind != OddHive::TooCostly && GetParam().kind != OddHive::Good) {
        TRegIniFile store("\\Software\\Brannick");
        EXPECT_THROW(store.WriteInteger("Rimefold", "Winter", 90), ERegistryException);
        EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before) << "nothing moved aside or written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryOddHive,
    ::testing::Values(OddHive{"Fifo", OddHive::Fifo, "not a regular file"},
                      OddHive{"LinkToDevZero", OddHive::LinkToDevZero, "not a regular file"},
                      OddHive{"TooLarge", OddHive::TooLarge, "larger than 16 MiB, the most a settings file may hold"},
                      OddHive{"Damaged", OddHive::Damaged, "line 5 is not in the registry export format"},
                      OddHive{"BeyondTheLimits", OddHive::BeyondTheLimits,
                              "line 5 is not in the registry export format"},
                      OddHive{"TooCostly", OddHive::TooCostly,
                              "its lines up to line {line} would take more than 5 times the file's size in memory"},
                      OddHive{"Good", OddHive::Good, ""}),
    testing::RowName());

TEST_F(Registry, TwoProcessesStoringAtOnceLoseNothing)
{
    constexpr int kValuesEach = 40;
    // Declared outside the inner block so that they outlive the threads. Each thread fills one of
    // them, so they need no lock.
    testing::ProcessResult first, second;
    {
        // A std::jthread joins when it is destroyed, so the closing brace waits for both helpers
        // and the results are complete when they are checked. With a plain std::thread, leaving
        // the block without a join would end the program.
        std::jthread a([&] {
            first = testing::RunProcess(testing::build::kStoreHelper, {"A", std::to_string(kValuesEach)});
        });
        std::jthread b([&] {
            second = testing::RunProcess(testing::build::kStoreHelper, {"B", std::to_string(kValuesEach)});
        });
    }
    // The helper returns 1 and prints the message when a write raises, and 2 when its arguments
    // are wrong, so a failed run is reported here before its values are looked for.
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;

    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    for (int i = 0; i < kValuesEach; ++i) {
        // The numbers written start at 0, so -1 can only mean a lost value. The prefixes keep the
        // helpers' names apart: a loss means that one rewrote the file from a copy without the
        // other's latest value.
        EXPECT_EQ(store.ReadInteger("Rimefold", "A" + std::to_string(i), -1), i);
        EXPECT_EQ(store.ReadInteger("Rimefold", "B" + std::to_string(i), -1), i);
    }
    std::set<std::string> files;
    for (const auto &entry : fs::directory_iterator(UserHive().parent_path()))
        files.insert(entry.path().filename().string());
    // The lock file is expected to stay after the last writer is done.
    EXPECT_EQ(files, (std::set<std::string>{"user.reg", "user.reg.lock"})) << "no temporary file is left behind";
}

// A hive file is parsed once for as long as it stays as it is, but only once its last change is a while back: file
// times move in steps, so a file changed twice within one step could keep its time. The tests set the times.
const fs::file_time_type kAnHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);

// A value that makes the hive far larger than anything else the process reads meanwhile, so that whether the file
// was read shows in the bytes this process read.
const std::string kPadding = "\"Padding\"=\"" + std::string(256 * 1024, 'x') + "\"\n";

// The bytes this process has read through the system so far; none where the system does not say.
std::optional<std::uint64_t> BytesRead()
{
    // Linux lists counters here as "name: number" pairs. rchar counts the bytes that read calls
    // returned, also when they came from the page cache, so a small file read again still counts.
    // Where the file is missing, the loop ends at once and the result is empty.
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return std::nullopt;
}

// Whether the action read the hive file again: a read of the whole padded file, rather than of a few bytes.
bool ReadsTheHive(const std::function<void()> &action)
{
    const std::optional<std::uint64_t> before = BytesRead();
    action();
    const std::optional<std::uint64_t> after = BytesRead();
    // The padding line is 11 + 262144 + 2 = 262157 bytes, so one read of the whole hive reaches
    // the limit, while reading the counters themselves adds far less. Without counters the answer
    // is false, which is why the tests that call this skip first.
    return before && after && *after - *before >= kPadding.size();
}

TEST_F(Registry, ASettledHiveIsReadOnceUntilItChanges)
{
    if (!BytesRead())
        GTEST_SKIP() << "the system does not say how much this process read";
    WriteSection("\"Winter\"=\"80\"\n" + kPadding);
    // The time is set back before the first read, so that read already finds a settled file and
    // its parsed copy may be kept.
    fs::last_write_time(UserHive(), kAnHourAgo);
    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_TRUE(ReadsTheHive([&] { EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80); }));
    // Covers a value that is there and one that is not; a missing value must not send the store
    // back to the file either.
    EXPECT_FALSE(ReadsTheHive([&] {
        EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80);
        EXPECT_EQ(store.ReadString("Rimefold", "Fall", "none"), "none");
    })) << "the parsed copy is taken";

    // The new hive has no padding and a fresh time, so it differs from the parsed copy in both
    // size and time. The value read is enough to show that it was noticed.
    WriteSection("\"Winter\"=\"90\"\n");
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 90) << "a changed file is read again";
}

// Another copy of the program replaces the file whole: its size and time may be the old ones, its place is not.
TEST_F(Registry, ASettledHiveReplacedByOneOfTheSameSizeAndTimeIsReadAgain)
{
    WriteSection("\"Winter\"=\"80\"\n");
    fs::last_write_time(UserHive(), kAnHourAgo);
    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80);

    const fs::path replacement = UserHive().string() + ".new";
    testing::WriteText(replacement, "REGEDIT4\n\n" + std::string(kSectionLine) + "\"Winter\"=\"90\"\n");
    // The same constant as above, so both files carry exactly the same time and it cannot give the
    // change away.
    fs::last_write_time(replacement, kAnHourAgo);
    // Guards the premise of the test: 80 and 90 are equally long, but a different header from
    // WriteHive would change the size and let the replacement be noticed for the wrong reason.
    ASSERT_EQ(fs::file_size(replacement), fs::file_size(UserHive()));
    // A rename puts another file under the old name and leaves its size and time as they are, so
    // just the file's identity is different.
    fs::rename(replacement, UserHive());
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 90);
}

TEST_F(Registry, AHiveThatHasNotSettledIsReadEveryTime)
{
    if (!BytesRead())
        GTEST_SKIP() << "the system does not say how much this process read";
    WriteSection("\"Winter\"=\"80\"\n" + kPadding);
    // A minute ahead, so the file cannot settle however slowly the test runs.
    fs::last_write_time(UserHive(), fs::file_time_type::clock::now() + std::chrono::minutes(1));
    TRegIniFile store("\\Software\\Brannick", RegistryAccess::Read);
    EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80);
    // The read before this one has already parsed the file, so a copy kept in spite of the recent
    // time would show here as no large read.
    EXPECT_TRUE(ReadsTheHive([&] { EXPECT_EQ(store.ReadInteger("Rimefold", "Winter", 70), 80); }));
}

#endif

}  // namespace
}  // namespace hoarvale::platform
