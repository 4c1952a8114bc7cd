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
foreach(stub presetup presetup-tty)
  if(TARGET ${stub})
    install(TARGETS ${stub} RUNTIME DESTINATION ${STOWIX_INSTALL_STUBDIR})
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/man.cmake)

# ---- the component as one static library ----
# libstowix.a holds the objects of stowix_archive and of every library of
# this project it links, found by walking the link lists, so that a library
# split or added later comes along. Links to anything outside the project
# become the library's own interface links.
set(stowix_parts)
set(stowix_outside_links)
set(queue stowix_archive)
while(queue)
  list(POP_FRONT queue lib)
  if(lib IN_LIST stowix_parts)
    continue()
  endif()
  list(APPEND stowix_parts ${lib})
  get_target_property(links ${lib} LINK_LIBRARIES)
  if(NOT links)
    continue()
  endif()
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        message(FATAL_ERROR "stowix_archive now links the imported target ${link}; "
          "cmake/install.cmake must find it in stowixConfig.cmake too")
      endif()
      list(APPEND queue ${link})
    else()
      list(APPEND stowix_outside_links ${link})
    endif()
  endforeach()
endwhile()
list(REMOVE_DUPLICATES stowix_outside_links)

set(stowix_objects)
foreach(lib IN LISTS stowix_parts)
  # A headers-only part (an interface library) has no objects to bring.
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND stowix_objects $<TARGET_OBJECTS:${lib}>)
  endif()
endforeach()
add_library(stowix_library STATIC ${stowix_objects})
set_target_properties(stowix_library PROPERTIES OUTPUT_NAME stowix EXPORT_NAME stowix LINKER_LANGUAGE CXX)
target_include_directories(stowix_library INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/stowix>)
target_compile_features(stowix_library INTERFACE cxx_std_20)
target_link_libraries(stowix_library INTERFACE ${stowix_outside_links})
# A sanitizer build's objects need the sanitizer runtimes wherever they link.
set(stowix_link_flags)
if(STOWIX_SANITIZE)
  set(stowix_link_flags -fsanitize=address,undefined)
  target_link_options(stowix_library INTERFACE ${stowix_link_flags})
endif()
add_library(stowix::stowix ALIAS stowix_library)

# ---- the public headers ----
# archive/stowix.h and platform/rtl/streams.h (the streams its operations
# take), and whatever they include from this project, found by reading their
# #include "..." lines. They keep their paths below include/stowix/.
set(stowix_headers)
set(queue archive/stowix.h platform/rtl/streams.h)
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
