# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# cmake -DFILE=PROGRAM -DLIMIT=BYTES -P check_size.cmake: fails when the
# program is larger than LIMIT (the trailer's 655,359 bytes less the headroom
# the stubs keep), or needs a DLL of the compiler's (it must run on its own).
file(SIZE ${FILE} size)
message(STATUS "${FILE}: ${size} bytes (limit ${LIMIT})")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than ${LIMIT}")
endif()
file(READ ${FILE} image HEX)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  string(HEX "${dll}" pattern)
  string(FIND "${image}" "${pattern}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${FILE} imports ${dll}: it is not linked statically")
  endif()
endforeach()
