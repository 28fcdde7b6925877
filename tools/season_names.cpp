// Prints, for every name in a texture list, the summer name and its winter and fall names on one line, so scripts
// name the results by the same rule as the program instead of cutting names apart themselves.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "season/season.h"

int main(int argc, char **argv)
{
    using hoarvale::season::Season;
    if (argc != 2) {
        std::cerr << "Usage: season_names LIST_FILE\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "season_names: cannot read '" << argv[1] << "'\n";
        return 1;
    }
    std::string line;
    while (std::getline(list, line)) {
        const std::string name = line.substr(0, line.find_first_of(" \t\r"));
        if (name.empty())
            continue;
        const std::optional<std::string> winter = hoarvale::season::SeasonTextureName(name, Season::Winter);
        const std::optional<std::string> fall = hoarvale::season::SeasonTextureName(name, Season::Fall);
        if (!winter || !fall) {
            std::cerr << "season_names: skipping '" << name << "': too short to carry a season letter\n";
            continue;
        }
        std::cout << name << ' ' << *winter << ' ' << *fall << '\n';
    }
    return 0;
}
