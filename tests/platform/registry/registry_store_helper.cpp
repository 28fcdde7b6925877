// registry_store_helper PREFIX COUNT: writes PREFIX0 .. PREFIX<COUNT-1>, each holding its number, into the section
// "Rimefold" of the key "\Software\Brannick", one write at a time.
#include <iostream>
#include <string>

#include "platform/base/exceptions.h"
#include "platform/registry/registry.h"
#include "support/hive_test_files.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string prefix = argv[1];
    const int count = std::stoi(argv[2]);
    try {
        hoarvale::platform::SetRegistryFolderName(hoarvale::testing::kHiveFolderName);
        hoarvale::platform::TRegIniFile store("\\Software\\Brannick");
        for (int i = 0; i < count; ++i)
            store.WriteInteger("Rimefold", prefix + std::to_string(i), i);
    } catch (const hoarvale::platform::Exception &error) {
        std::cerr << error.Message() << "\n";
        return 1;
    }
    return 0;
}
