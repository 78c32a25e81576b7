// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/consoletext.h"

#include "system/widetext.h"

#include <algorithm>
#include <string>
#include <windows.h>

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One request moves at most this much; a longer text takes several.
constexpr std::size_t LongestRequest = 1 << 20;

// Bytes that are not UTF-8 (part of a name Linux would keep) show as U+FFFD
// rather than losing the whole line.
std::wstring ShownText(std::string_view text)
{
    try {
        return WideFromUtf8(text);
    } catch (const EConvertText &) {
        std::wstring shown;
        // Flags of 0, not MB_ERR_INVALID_CHARS, let the bad bytes through as U+FFFD. This first
        // call has no buffer and only counts the UTF-16 units that the second one fills in.
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
        shown.resize(std::size_t(std::max(length, 0)));
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), shown.data(), length);
        return shown;
    }
}

int WriteWide(HANDLE handle, std::wstring_view text)
{
    while (!text.empty()) {
        DWORD moved = 0;
        const auto count = DWORD(std::min<std::size_t>(text.size(), LongestRequest));
        if (!WriteConsoleW(handle, text.data(), count, &moved, nullptr))
            return int(GetLastError());
        // A request that succeeds but moves nothing would leave the text as long as before, and
        // the loop would never end.
        if (moved == 0)
            return ERROR_WRITE_FAULT;
        text.remove_prefix(moved);
    }
    return 0;
}

} // namespace

bool IsConsole(std::intptr_t handle)
{
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so its success is the test; the mode itself is
    // not used.
    return handle != 0 && AsHandle(handle) != INVALID_HANDLE_VALUE && GetConsoleMode(AsHandle(handle), &mode);
}

int WriteText(std::intptr_t handle, std::string_view text)
{
    // Must come before IsConsole, which also answers false for these handles and would send them
    // on to WriteBytes.
    if (handle == 0 || AsHandle(handle) == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    if (IsConsole(handle))
        return WriteWide(AsHandle(handle), ShownText(text));
    return WriteBytes(handle, text);
}

// Empty input returns 0 without a request to the system.
int WriteBytes(std::intptr_t handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD moved = 0;
        if (!WriteFile(AsHandle(handle), bytes.data(), DWORD(std::min(bytes.size(), LongestRequest)), &moved,
                       nullptr))
            return int(GetLastError());
        if (moved == 0)
            return ERROR_WRITE_FAULT;
        // Drops only what was taken: of 1,500,000 bytes, a full first request takes 1,048,576 and
        // leaves 451,424.
        bytes.remove_prefix(moved);
    }
    return 0;
}
