// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
// What the stub does when an exception escapes or the C++ run-time gives up:
// one line on the error output and an abnormal end. GNU's run-time would
// print the exception's type through its demangler, which is a large part
// of the run-time's code; the stub's own errors are all caught and said in
// their own words, so an escaping exception is a fault of the stub and its
// type name would help no user. Defining the run-time's default handler here
// keeps the run-time's own (and the demangler) out of the image.

#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
#include <cxxabi.h>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::fputs("presetup: internal error (an unexpected exception); nothing more can be done\n", stderr);
    std::abort();
}
}  // namespace __gnu_cxx
#endif
