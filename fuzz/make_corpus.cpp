// SPDX-License-Identifier: GPL-3.0-or-later
// Writes seed inputs for fuzz_savegame: four control bytes (party area
// only; a fault chosen by the seed, at a request spread over the save),
// then the party area of a sample savegame (the fuzzer puts the prefix
// back itself).
#include "samplesave.h"
#include "savegamelayout.h"

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        auto image = savegame::MakeSampleSave(seed);
        image.erase(image.begin(), image.begin() + savegame::PartyOffset);
        const unsigned request = seed * 97;
        const std::uint8_t control[] = {0, std::uint8_t(seed % 5), std::uint8_t(request),
                                        std::uint8_t(request >> 8)};
        image.insert(image.begin(), std::begin(control), std::end(control));
        std::ofstream out(std::string(argv[1]) + "/sample" + std::to_string(seed),
                          std::ios::binary);
        out.write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
    }
}
