# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# What `cmake --install` puts where: the tool, the two stub programs, the man
# pages, and the component as a library with its headers, CMake package and
# pkg-config file. Everything here names targets; the source lists stay with
# their folders.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(STOWIX_PACKAGE_VERSION ${PROJECT_VERSION})

# ---- the tool and its stubs ----
# The stubs are programs only `stowix pack` reads, so they go with the
# package's private programs. stowix looks for them beside itself first (the
# build tree) and then at this path relative to its own folder, so the
# installed tree can be moved as a whole.
set(STOWIX_INSTALL_STUBDIR ${CMAKE_INSTALL_LIBEXECDIR}/stowix)
file(RELATIVE_PATH stowix_stub_dir_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/stowix)
if(TARGET stowix)
  target_compile_definitions(stowix PRIVATE STOWIX_STUB_DIR_FROM_BIN="${stowix_stub_dir_from_bin}")
  install(TARGETS stowix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The stubs come from their own configuration (stub/programs.cmake), as
# files in the build's bin folder.
foreach(stub IN LISTS STOWIX_STUBS)
  install(PROGRAMS ${STOWIX_STUB_DIR}/${stub}${CMAKE_EXECUTABLE_SUFFIX} DESTINATION ${STOWIX_INSTALL_STUBDIR})
endforeach()

# ---- the public headers ----
# archive/stowix.h (the component), archive/archive_listing.h (reading an
# archive's entries), archive/archive_writer.h (writing one),
# archive/method_names.h and platform/rtl/streams.h (the streams their
# operations take), and whatever they include from this project, found by
# reading their #include "..." lines. They keep their paths below
# include/stowix/.
set(stowix_headers)
set(queue archive/stowix.h archive/archive_listing.h archive/archive_writer.h archive/method_names.h
  platform/rtl/streams.h)
while(queue)
  list(POP_FRONT queue header)
  if(header IN_LIST stowix_headers)
    continue()
  endif()
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
    message(FATAL_ERROR "public header ${header} is included but not in the source tree")
  endif()
  list(APPEND stowix_headers ${header})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${header})
  file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND queue ${included})
  endforeach()
endwhile()
foreach(header IN LISTS stowix_headers)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/stowix/${dir})
endforeach()

# ---- the CMake package and the pkg-config file ----
set(STOWIX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/stowix)
install(TARGETS stowix_library EXPORT stowixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT stowixTargets NAMESPACE stowix:: FILE stowixTargets.cmake DESTINATION ${STOWIX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/stowixConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/stowixConfig.cmake INSTALL_DESTINATION ${STOWIX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/stowixConfigVersion.cmake
  VERSION ${STOWIX_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stowixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/stowixConfigVersion.cmake
  DESTINATION ${STOWIX_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so that an installed
# tree moved elsewhere (or installed with --prefix or DESTDIR) still works.
file(RELATIVE_PATH STOWIX_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" STOWIX_PC_PREFIX_FROM_PCDIR "${STOWIX_PC_PREFIX_FROM_PCDIR}")
set(STOWIX_PC_LIBS)
foreach(link IN LISTS stowix_outside_links)
  if(link MATCHES "^-" OR link MATCHES "/")
    string(APPEND STOWIX_PC_LIBS " ${link}")  # a flag or a library's path, as it is
  else()
    string(APPEND STOWIX_PC_LIBS " -l${link}")
  endif()
endforeach()
foreach(flag IN LISTS stowix_link_flags)
  string(APPEND STOWIX_PC_LIBS " ${flag}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/stowix.pc.in ${CMAKE_CURRENT_BINARY_DIR}/stowix.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/stowix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
