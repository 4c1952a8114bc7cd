# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# find_package(XXHash): xxHash's header (the library is used header-only,
# with XXH_INLINE_ALL) as the imported target xxhash::xxhash.
#
# A cross build searches its target's folders first. The header is portable
# C, so where the target has none, the build machine's is taken, copied into
# a folder of its own: the cross compiler then sees that header and none of
# the build machine's others.
find_path(XXHASH_INCLUDE_DIR xxhash.h)
if(NOT XXHASH_INCLUDE_DIR AND CMAKE_CROSSCOMPILING)
  find_file(XXHASH_BUILD_MACHINE_HEADER xxhash.h NO_CMAKE_FIND_ROOT_PATH)
  if(XXHASH_BUILD_MACHINE_HEADER)
    set(stowix_xxhash_copy ${PROJECT_BINARY_DIR}/xxhash)
    configure_file(${XXHASH_BUILD_MACHINE_HEADER} ${stowix_xxhash_copy}/xxhash.h COPYONLY)
    set(XXHASH_INCLUDE_DIR ${stowix_xxhash_copy} CACHE PATH "the folder of xxhash.h" FORCE)
  endif()
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(XXHash
  REQUIRED_VARS XXHASH_INCLUDE_DIR
  REASON_FAILURE_MESSAGE "install libxxhash-dev (scripts/install-deps)")
mark_as_advanced(XXHASH_INCLUDE_DIR XXHASH_BUILD_MACHINE_HEADER)
if(XXHash_FOUND AND NOT TARGET xxhash::xxhash)
  add_library(xxhash::xxhash INTERFACE IMPORTED)
  set_target_properties(xxhash::xxhash PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${XXHASH_INCLUDE_DIR})
endif()
