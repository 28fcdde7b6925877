// Runs a fuzz target once over every file in the folders named on the command line, in name order, without
// libFuzzer: the seed corpora replay as ordinary tests. A crash ends the run; an empty corpus fails it, so a corpus
// that went missing cannot pass unnoticed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        if (error) {
            std::cerr << "replay: cannot read '" << argv[i] << "': " << error.message() << "\n";
            return 1;
        }
    }
    if (inputs.empty()) {
        std::cerr << "replay: no inputs\n";
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    // An empty vector's data may be null; the target gets a valid pointer either way.
    static const std::uint8_t nothing = 0;
    for (const std::filesystem::path &input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::cerr << "replay: cannot read '" << input.string() << "'\n";
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(bytes.empty() ? &nothing : reinterpret_cast<const std::uint8_t *>(bytes.data()),
                               bytes.size());
    }
    std::cout << "replayed " << inputs.size() << " inputs\n";
    return 0;
}
