// SPDX-License-Identifier: GPL-3.0-or-later
// Does, one per run, what a sanitizer build exists to catch. Its tests pass
// only on the report: a build whose checks were switched off, or weakened by
// the environment, fails them instead of passing every other test unchecked.
//   sanitizercanary leak       loses blocks: reported at exit
//   sanitizercanary overflow   a signed overflow: the program stops there
#include <cstdio>
#include <limits>
#include <string_view>

namespace {

int *volatile lost;

// Many blocks: the last one's address may linger in a register or on the
// stack, where the leak check finds it and counts it as reachable.
int LoseBlocks()
{
    for (int i = 0; i < 64; ++i)
        lost = new int[4];
    lost = nullptr;
    return 0;
}

int OverflowAndGoOn(int step)
{
    volatile int most = std::numeric_limits<int>::max();
    const int beyond = most + step;
    std::printf("went on past the overflow to %d\n", beyond);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string_view fault = argc == 2 ? argv[1] : "";
    if (fault == "leak")
        return LoseBlocks();
    if (fault == "overflow")
        return OverflowAndGoOn(argc);
    std::fputs("usage: sanitizercanary leak|overflow\n", stderr);
    return 2;
}
