# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The component as one static library, stowix::stowix: what a project that
# adds this one (add_subdirectory, FetchContent) links, and what
# cmake/install.cmake installs with its headers and package files.

include(GNUInstallDirs)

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
  # (An interface library has its links as its interface only; CMake 3.18
  # refuses to read LINK_LIBRARIES there.)
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${lib} LINK_LIBRARIES)
  endif()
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

