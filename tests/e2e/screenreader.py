# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running editor over AT-SPI, the bus a screen reader listens to.

Lists the inputs the window shows, with their names, and fails when fewer
than the window's 69 are there and named. Then walks ten stops with the Tab
key and fails unless each stop announces the control that took the focus,
by name, in the window's keyboard order.

Run by scripts/screenreader.sh, which starts the display, the buses and the
editor; this script only reads and presses keys.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "Quorvel's Might & Magic Savegame Editor"
INPUTS = 69
INPUT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_CHECK_BOX}
# The first stops of the keyboard order after the tab strip, by the names a
# screen reader speaks.
TAB_WALK = ["Name", "Level", "XP", "HP", "Skillpoints", "Class",
            "Elemental", "Spirit", "Light"]
TIMEOUT = float(os.environ.get("MM9_A11Y_TIMEOUT", "90"))


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe):
    """Polls probe until it returns something true; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            result = probe()
        except Exception:  # the bus may answer late or drop a dying object
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        pump(0.1)


def pump(seconds):
    """Runs the event loop that delivers AT-SPI events, for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def states(accessible):
    state = accessible.getState()
    return {name for name, bit in (("showing", pyatspi.STATE_SHOWING),
                                   ("focusable", pyatspi.STATE_FOCUSABLE),
                                   ("focused", pyatspi.STATE_FOCUSED))
            if state.contains(bit)}


def editor():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == APPLICATION:
            return application
    return None


def shown_inputs(accessible):
    """The inputs a user can reach: showing and focusable. A combo box's own
    list and edit are parts of it, not inputs of their own."""
    found = []
    role = accessible.getRole()
    if role in INPUT_ROLES and {"showing", "focusable"} <= states(accessible):
        found.append(accessible)
    if role == pyatspi.ROLE_COMBO_BOX:
        return found
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            found += shown_inputs(child)
    return found


def focused_object(accessible):
    if "focused" in states(accessible):
        return accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        found = child is not None and focused_object(child)
        if found:
            return found
    return None


def named_inputs():
    application = editor()
    if application is None:
        return None
    inputs = shown_inputs(application)
    return inputs if sum(1 for i in inputs if i.name) >= INPUTS else None


def list_inputs():
    inputs = wait_for(f"{INPUTS} named inputs", named_inputs)
    for accessible in inputs:
        print(f"  {accessible.getRoleName():10} {accessible.name!r}")
    named = sum(1 for i in inputs if i.name)
    print(f"{len(inputs)} showing inputs, {named} named")
    if named < INPUTS:
        fail(f"only {named} of the {INPUTS} inputs are named")


def listen_to_focus():
    """Notes each object that takes the focus. The editor learns of a new
    listener over the bus, so this starts before anything else."""
    focused = []

    def on_focus(event):
        if event.detail1:
            focused.append((event.source.getRoleName(), event.source.name))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    return focused


def tab_walk(focused):
    window = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", "Savegame Editor v"],
        check=True, capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    # The window takes the focus on the first control of the keyboard order.
    # It may do so before the editor has heard of the listener, so the
    # first stop is asked for; the Tab key's stops are heard.
    first = wait_for("the first focus", lambda: focused_object(editor()))
    stops = [(first.getRoleName(), first.name)]
    for _ in TAB_WALK:
        before = len(focused)
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        wait_for("the focus to move", lambda: len(focused) > before)
        stops.append(focused[-1])
    print("Tab walk:")
    for number, (role, name) in enumerate(stops):
        print(f"  {number:2} {role:10} {name!r}")
    if stops[0][0] not in ("page tab list", "page tab"):
        fail("the walk does not start on the tab strip")
    if [name for _, name in stops[1:]] != TAB_WALK:
        fail(f"the stops announced are not {TAB_WALK}")


def main():
    list_inputs()
    focused = listen_to_focus()
    tab_walk(focused)
    print("PASS")


if __name__ == "__main__":
    main()
