// SPDX-License-Identifier: GPL-3.0-or-later
#include "starttext.h"

#include "system/consoletext.h"
#include "system/showntext.h"
#include "system/widetext.h"

#include <windows.h>

namespace {

std::intptr_t Number(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A window program has standard streams only where whoever started it sent
// them somewhere: a file, a pipe, or a console it handed on.
HANDLE GivenStream(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    SetLastError(NO_ERROR);
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return nullptr;
    return handle;
}

// The console of the program that started the editor (cmd, PowerShell).
HANDLE ParentConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return nullptr;
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    return screen == INVALID_HANDLE_VALUE ? nullptr : screen;
}

void ShowInMessageBox(TStartTextStream stream, const std::string &text)
{
    std::wstring shown;
    try {
        shown = WideFromUtf8(text);
    } catch (const EConvertText &) {
        shown = L"mm9edit: the command line could not be read.";
    }
    const UINT icon = stream == TStartTextStream::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(nullptr, shown.c_str(), L"mm9edit", MB_OK | icon);
}

} // namespace

void ShowStartText(TStartTextStream stream, const std::string &text)
{
    HANDLE target = GivenStream(stream == TStartTextStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!target)
        target = ParentConsole();
    // Started from Explorer (files dropped on the program, a shortcut):
    // nobody would ever see a stream.
    // What the user typed is escaped already; this keeps any control
    // character from a console whatever the text holds.
    const std::string shownText = target && IsConsole(Number(target)) ? shown::TerminalMessage(text) : text;
    if (!target || WriteText(Number(target), shownText) != 0)
        ShowInMessageBox(stream, text);
}

bool IsSystemHelpWord(std::string_view word) { return word == "/?"; }
