# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The compile and link flags of this project's targets. They are set on each
# target of the project's folders (not on the directory), so that a project
# that adds this one with add_subdirectory, and the GoogleTest sources a
# cross build compiles, keep their own flags. Each flag is written for the
# compilers that take it.

set(stowix_gnu_like "$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>")
set(STOWIX_COMPILE_FLAGS
  "$<${stowix_gnu_like}:-Wall;-Wextra;-Wpedantic;-Wconversion;-Wno-sign-conversion>"
  "$<$<AND:$<BOOL:${STOWIX_WERROR}>,${stowix_gnu_like}>:-Werror>"
  # GCC 12 warns wrongly on string concatenation in its own headers (PR 105329).
  "$<$<AND:$<PLATFORM_ID:Windows>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>")
# The Windows system header without its rarely used parts and min/max macros.
set(STOWIX_COMPILE_DEFINITIONS "$<$<PLATFORM_ID:Windows>:WIN32_LEAN_AND_MEAN;NOMINMAX>")
set(STOWIX_LINK_FLAGS)
if(STOWIX_SANITIZE)
  list(APPEND STOWIX_COMPILE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  list(APPEND STOWIX_LINK_FLAGS -fsanitize=address,undefined)
endif()
if(STOWIX_FUZZ)
  list(APPEND STOWIX_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  list(APPEND STOWIX_LINK_FLAGS -fsanitize=address,undefined)
endif()

# The stubs' configuration builds for size: the trailer can only describe an
# image of up to 655,359 bytes. Every library is compiled at -Os with each
# function and datum in a section of its own, so that the linker drops what
# the stub does not call; the codecs keep the build's own optimisation, as
# the expansion's speed is what a user waits for.
set(STOWIX_STUB_SPEED_TARGETS stowix_lzh stowix_lh5)
set(stowix_sections -ffunction-sections -fdata-sections)

# stowix_apply_build_flags(DIR): the flags above on every target defined in
# DIR and the folders below it that belong to this project.
function(stowix_apply_build_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    target_compile_options(${t} PRIVATE ${STOWIX_COMPILE_FLAGS})
    target_compile_definitions(${t} PRIVATE ${STOWIX_COMPILE_DEFINITIONS})
    if(STOWIX_STUBS_ONLY)
      if(t IN_LIST STOWIX_STUB_SPEED_TARGETS)
        target_compile_options(${t} PRIVATE ${stowix_sections})
      else()
        target_compile_options(${t} PRIVATE -Os ${stowix_sections})
      endif()
    endif()
    if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "OBJECT_LIBRARY")
      target_link_options(${t} PRIVATE ${STOWIX_LINK_FLAGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    string(FIND "${sub}/" "${PROJECT_SOURCE_DIR}/" at)
    if(at EQUAL 0)
      stowix_apply_build_flags(${sub})
    endif()
  endforeach()
endfunction()
