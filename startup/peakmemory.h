// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The most memory the process has held in RAM so far, in KiB: the peak
// resident set on Linux, the peak working set on Windows. One file per
// platform.

long long PeakMemoryKiB();
