// Writes seed inputs for fuzz_savegame: the party area of a few sample
// savegames (the fuzzer puts the prefix back itself).
#include "samplesave.h"
#include "savegamelayout.h"

#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        auto image = savegame::MakeSampleSave(seed);
        image.erase(image.begin(), image.begin() + savegame::PartyOffset);
        image[0] &= 0xFE; // even first byte: "party area only"
        std::ofstream out(std::string(argv[1]) + "/sample" + std::to_string(seed),
                          std::ios::binary);
        out.write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
    }
}
