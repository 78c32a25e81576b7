// SPDX-License-Identifier: GPL-3.0-or-later
#include "peakmemory.h"

#include <windows.h>

#include <psapi.h>

// Reads the process's peak working set and turns bytes into whole KiB; a failed query gives 0.
long long PeakMemoryKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
}
