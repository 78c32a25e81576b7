#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the application manifest back out of built Windows programs, where
Windows itself looks for it (resource 1 of type RT_MANIFEST), and checks what
it tells Windows: made for Windows 10 and 11, sharp at every monitor's scale
(per-monitor DPI awareness v2), run with the rights of whoever starts it.

    manifest.py PROGRAM.exe...
"""
import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_MANIFEST = 24
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
NS = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}


def manifest_of(path):
    program = pefile.PE(path, fast_load=True)
    program.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not hasattr(program, "DIRECTORY_ENTRY_RESOURCE"):
        return None
    for kind in program.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_MANIFEST:
            continue
        for name in kind.directory.entries:
            if name.id != 1:
                continue
            data = name.directory.entries[0].data.struct
            return program.get_data(data.OffsetToData, data.Size)
    return None


def problems_of(text):
    root = ElementTree.fromstring(text)
    found = []
    os_ids = [e.get("Id") for e in root.findall("compat:compatibility/compat:application/compat:supportedOS", NS)]
    if WINDOWS_10_AND_11 not in os_ids:
        found.append("no supportedOS entry for Windows 10 and 11: %s" % os_ids)
    settings = "asm3:application/asm3:windowsSettings/"
    awareness = root.findtext(settings + "ws2016:dpiAwareness", namespaces=NS)
    if awareness is None or awareness.strip() != "PerMonitorV2":
        found.append("dpiAwareness is %r, not PerMonitorV2" % awareness)
    aware = root.findtext(settings + "ws2005:dpiAware", namespaces=NS)
    if aware is None or aware.strip() != "true/pm":
        found.append("dpiAware (for Windows before 10) is %r, not true/pm" % aware)
    level = root.find("asm3:trustInfo/asm3:security/asm3:requestedPrivileges/asm3:requestedExecutionLevel", NS)
    if level is None or level.get("level") != "asInvoker":
        found.append("requestedExecutionLevel is not asInvoker")
    return found


def main(paths):
    failed = False
    for path in paths:
        text = manifest_of(path)
        if text is None:
            print("FAIL: %s has no application manifest (resource 1 of type 24)" % path)
            failed = True
            continue
        problems = problems_of(text)
        for problem in problems:
            print("FAIL: %s: %s" % (path, problem))
        failed = failed or bool(problems)
        if not problems:
            print("%s: Windows 10/11, per-monitor DPI v2, asInvoker" % path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
