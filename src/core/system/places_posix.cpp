// SPDX-License-Identifier: GPL-3.0-or-later
// Where a player's files lie on Linux: the environment's answers about the
// home, and the user database's where $HOME is unset.
#include "system/places.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace os {

namespace {

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

TSystemFacts Facts()
{
    TLinuxFacts facts;
    facts.home = Environment("HOME");
    if (facts.home.empty())
        if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
            facts.home = user->pw_dir;
    facts.winePrefix = Environment("WINEPREFIX");
    // The XDG base directories, as the launchers take them: only an
    // absolute name counts.
    facts.dataHome = Environment("XDG_DATA_HOME");
    if (facts.dataHome.empty() || facts.dataHome[0] != '/')
        facts.dataHome = facts.home + "/.local/share";
    facts.configHome = Environment("XDG_CONFIG_HOME");
    if (facts.configHome.empty() || facts.configHome[0] != '/')
        facts.configHome = facts.home + "/.config";
    TSystemFacts system;
    if (!facts.home.empty())
        system.linuxFacts = facts;
    return system;
}

} // namespace os
