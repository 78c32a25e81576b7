# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which C++ threads and Qt need). Used for Qt itself and for the editor.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MM9_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MM9_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MM9_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MM9_MINGW_PREFIX}-windres)

# GCC's interprocedural register allocation lets a caller rely on which
# registers its callee leaves alone. With static libraries that is unsafe:
# an inline function (std::mt19937's, say) compiled in both Qt and the
# editor ends up as one copy, the linker's pick, and a Qt caller that
# relied on its own copy's registers was measured here writing through a
# clobbered one. So neither Qt nor the editor relies on it.
set(CMAKE_C_FLAGS_INIT -fno-ipa-ra)
set(CMAKE_CXX_FLAGS_INIT -fno-ipa-ra)

# Headers and libraries come from the MinGW tree (and from CMAKE_PREFIX_PATH,
# such as the cross-built Qt); programs run here, so they come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MM9_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
