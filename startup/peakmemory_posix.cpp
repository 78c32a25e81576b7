// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakmemory.h"

#include <sys/resource.h>

// Takes the peak from getrusage, whose ru_maxrss Linux counts in KiB.
long long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
