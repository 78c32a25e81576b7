// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of a sanitizer build (MM9_SANITIZE): the
// options each program starts with, however it is started. A test, a
// program a test starts with its own environment (mm9party under
// tst_mm9party, the editor under the end-to-end scripts), and a run as
// another user all halt on the first report and look for leaks at exit.
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS, where set, still add to or
// override these.

extern "C" {

// The sanitizers' runtime asks for these by name; its own versions are
// weak and give nothing.
const char *__asan_default_options();
const char *__ubsan_default_options();
const char *__lsan_default_suppressions();

const char *__asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1";
}

const char *__ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Every leak is reported: nothing is suppressed.
const char *__lsan_default_suppressions() { return ""; }
}
