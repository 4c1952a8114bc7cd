# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The stub programs. They are built by a second configuration of this
# project (STOWIX_STUBS_ONLY), in which every library is compiled for size
# (cmake/build_flags.cmake); the main build runs that configuration and
# copies its programs into its own bin folder, where the tool's `pack` finds
# them, and from where they are installed.
#
# The second configuration runs either with this build's compiler
# (STOWIX_STUB_BUILD=host) or inside a Debian 11 root
# (STOWIX_STUB_BUILD=debian11, scripts/debian11): its g++ 10 and C library,
# with the C++ run-time linked statically, give stubs that start on every
# Linux distribution with glibc 2.17 or newer. `make build`, `make install`
# and `make demo` build them there.

# The dialog backend of each program: presetup opens a window when a display
# answers, else the terminal dialog; presetup-tty is the terminal dialog only
# and needs no X library at all. A program whose backend this machine cannot
# build is left out.
# On Linux the window is the x11 backend (Xlib and Xft loaded at run time,
# so neither the build nor the program needs X libraries).
# On Windows both programs show the Win32 dialog: presetup.exe is a GUI
# program (a double click opens no console), presetup-con.exe the same stub
# as a console program, which cmd and scripts wait for and whose exit status
# they see.
set(stowix_stub_backend_presetup-tty stowix_vcl_terminal)
if(WIN32)
  set(stowix_stub_backend_presetup stowix_vcl_win32)
  set(stowix_stub_backend_presetup-con stowix_vcl_win32)
  set(stowix_stub_candidates presetup presetup-con)
else()
  set(stowix_stub_backend_presetup stowix_vcl_x11)
  set(stowix_stub_candidates presetup presetup-tty)
endif()
# The Windows file description of each stub (VERSIONINFO).
set(stowix_stub_description_presetup "Setup")
set(stowix_stub_description_presetup-con "Setup (console)")
set(stowix_stub_description_presetup-tty "Setup")

if(STOWIX_STUBS_ONLY)
  # Which programs to build, comma-separated; all that can be built when empty.
  set(STOWIX_STUB_PROGRAMS "" CACHE STRING "the stub programs to build (comma-separated; empty: all)")
  string(REPLACE "," ";" wanted "${STOWIX_STUB_PROGRAMS}")
  if(NOT wanted)
    foreach(p IN LISTS stowix_stub_candidates)
      if(TARGET ${stowix_stub_backend_${p}})
        list(APPEND wanted ${p})
      endif()
    endforeach()
  endif()
  option(STOWIX_STUB_STATIC_RUNTIME "Link the C++ run-time (libstdc++, libgcc) into the stubs" OFF)

  set(link_flags -Wl,--gc-sections -Wl,-O1)
  if(NOT WIN32)
    list(APPEND link_flags -Wl,-z,noseparate-code -Wl,--build-id=none)
    if(STOWIX_STUB_STATIC_RUNTIME)
      list(APPEND link_flags -static-libstdc++ -static-libgcc)
    endif()
  endif()
  if(NOT STOWIX_SANITIZE)
    list(APPEND link_flags -s)
  endif()
  # What fills each image: bench/stub-map reads these (a map lists every
  # input section the same whether the output keeps its symbols or not).
  set(map_dir ${PROJECT_BINARY_DIR}/maps)
  file(MAKE_DIRECTORY ${map_dir})

  foreach(p IN LISTS wanted)
    set(backend ${stowix_stub_backend_${p}})
    if(NOT p IN_LIST stowix_stub_candidates)
      message(FATAL_ERROR "STOWIX_STUB_PROGRAMS: no stub program \"${p}\" (there are: ${stowix_stub_candidates})")
    endif()
    if(NOT TARGET ${backend})
      message(FATAL_ERROR "${p} needs the dialog backend ${backend}, which this machine cannot build")
    endif()
    if(WIN32)
      # The Windows stubs carry the icon as the resource MAINICON (and
      # VERSIONINFO and the manifest, cmake/release.cmake). The icon file is
      # drawn from the same pictures by a small program compiled for the
      # build machine, so the build needs no Wine; the stubs share it.
      set(icon ${CMAKE_CURRENT_BINARY_DIR}/presetup.ico)
      if(NOT TARGET stowix_stub_icon)
        find_program(STOWIX_HOST_CXX NAMES g++ c++ clang++ REQUIRED)
        set(icon_tool ${CMAKE_CURRENT_BINARY_DIR}/make_icon)
        set(icon_sources ${CMAKE_CURRENT_SOURCE_DIR}/win32/make_icon.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pictures.cpp
          ${PROJECT_SOURCE_DIR}/platform/vcl/icon_file.cpp ${PROJECT_SOURCE_DIR}/platform/vcl/bitmap.cpp)
        add_custom_command(OUTPUT ${icon}
          COMMAND ${STOWIX_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR} ${icon_sources} -o ${icon_tool}
          COMMAND ${icon_tool} ${icon}
          DEPENDS ${icon_sources} VERBATIM)
        add_custom_target(stowix_stub_icon DEPENDS ${icon})
      endif()
      set(rc ${CMAKE_CURRENT_BINARY_DIR}/${p}.rc)
      file(WRITE ${rc} "MAINICON ICON \"${icon}\"\n")
      set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
      # presetup.exe is a GUI program; presetup-con.exe a console one.
      if(p STREQUAL "presetup")
        add_executable(${p} WIN32 main.cpp quiet_terminate.cpp ${rc})
      else()
        add_executable(${p} main.cpp quiet_terminate.cpp ${rc})
      endif()
      add_dependencies(${p} stowix_stub_icon)
    else()
      add_executable(${p} main.cpp quiet_terminate.cpp)
    endif()
    target_link_libraries(${p} PRIVATE stowix_stub ${backend})
    target_link_options(${p} PRIVATE ${link_flags})
    # Version, commit, notices and the version marker (cmake/release.cmake);
    # the link map goes to maps/, where tests/release and bench/stub-map read it.
    stowix_release_info(${p} ${p}${CMAKE_EXECUTABLE_SUFFIX} STUB MAP ${map_dir}/${p}.map
      DESCRIPTION "${stowix_stub_description_${p}}")
  endforeach()
  return()
endif()

# ---- the main build: runs the stubs' configuration ----
set(STOWIX_STUB_BUILD host CACHE STRING
  "where the stub programs are built: host (this build's compiler) or debian11 (a Debian 11 root)")
set_property(CACHE STOWIX_STUB_BUILD PROPERTY STRINGS host debian11)
if(NOT STOWIX_STUB_BUILD MATCHES "^(host|debian11)$")
  message(FATAL_ERROR "STOWIX_STUB_BUILD is \"${STOWIX_STUB_BUILD}\": host or debian11")
endif()
# The programs the Debian 11 root builds, where STOWIX_STUB_BUILD says so
# (all of Linux's); the others come from this build's compiler.
set(STOWIX_DEBIAN11_STUBS presetup presetup-tty)
set(STOWIX_STUB_JOBS "" CACHE STRING "parallel jobs of the stubs' build (empty: the build tool's default)")

set(stubs)
set(stubs_debian11)
set(stubs_host)
foreach(p IN LISTS stowix_stub_candidates)
  if(NOT TARGET ${stowix_stub_backend_${p}})
    continue()
  endif()
  list(APPEND stubs ${p})
  if(STOWIX_STUB_BUILD STREQUAL "debian11" AND p IN_LIST STOWIX_DEBIAN11_STUBS)
    list(APPEND stubs_debian11 ${p})
  else()
    list(APPEND stubs_host ${p})
  endif()
endforeach()

set(stowix_bin ${PROJECT_BINARY_DIR}/bin)
set(stowix_stub_maps)
set(jobs)
if(STOWIX_STUB_JOBS)
  set(jobs --parallel ${STOWIX_STUB_JOBS})
endif()

# stowix_stub_build(WHERE PROGRAM...): one run of the stubs' configuration
# in ${PROJECT_BINARY_DIR}/stubs-WHERE; its programs are copied into bin/.
# The target runs on every build (the inner build tool then finds what is
# out of date); each program's name is a target that stands for it.
function(stowix_stub_build where)
  set(programs ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/stubs-${where})
  list(JOIN programs "," names)
  # The commit is this build's (cmake/release.cmake): the Debian 11 root has
  # no git, and a worktree's .git lies outside what it sees of the source.
  set(args -DSTOWIX_STUBS_ONLY=ON -DSTOWIX_STUB_PROGRAMS=${names} -DCMAKE_BUILD_TYPE=$<CONFIG>
    -DSTOWIX_WERROR=${STOWIX_WERROR} -DSTOWIX_SANITIZE=${STOWIX_SANITIZE} -DSTOWIX_COMMIT=${STOWIX_COMMIT})
  if(where STREQUAL "debian11")
    set(run ${PROJECT_SOURCE_DIR}/scripts/debian11 build ${PROJECT_SOURCE_DIR} ${dir}
      ${args} -DSTOWIX_STUB_STATIC_RUNTIME=ON)
    set(build)
  else()
    set(same_tools -G ${CMAKE_GENERATOR} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
    if(CMAKE_TOOLCHAIN_FILE)
      get_filename_component(toolchain ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      list(APPEND same_tools -DCMAKE_TOOLCHAIN_FILE=${toolchain})
    endif()
    if(CMAKE_MAKE_PROGRAM)
      list(APPEND same_tools -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM})
    endif()
    set(run ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${dir} ${same_tools} ${args})
    set(build COMMAND ${CMAKE_COMMAND} --build ${dir} --config $<CONFIG> ${jobs})
  endif()
  set(copies)
  set(outputs)
  foreach(p IN LISTS programs)
    set(file ${p}${CMAKE_EXECUTABLE_SUFFIX})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dir}/bin/${file} ${stowix_bin}/${file})
    list(APPEND outputs ${stowix_bin}/${file})
  endforeach()
  add_custom_target(stowix_stubs_${where} ALL
    COMMAND ${run}
    ${build}
    ${copies}
    BYPRODUCTS ${outputs}
    COMMENT "Building ${names} (the stubs' configuration, ${where})"
    USES_TERMINAL VERBATIM)
  set(maps ${stowix_stub_maps})
  foreach(p IN LISTS programs)
    add_custom_target(${p})
    add_dependencies(${p} stowix_stubs_${where})
    list(APPEND maps ${dir}/maps/${p}.map)
  endforeach()
  set(stowix_stub_maps ${maps} PARENT_SCOPE)
endfunction()

if(stubs_debian11)
  stowix_stub_build(debian11 ${stubs_debian11})
endif()
if(stubs_host)
  stowix_stub_build(host ${stubs_host})
endif()

# For the tests and the install rules: the stubs' names and where they are.
set(STOWIX_STUBS ${stubs} PARENT_SCOPE)
set(STOWIX_PORTABLE_STUBS ${stubs_debian11} PARENT_SCOPE)
set(STOWIX_STUB_DIR ${stowix_bin} PARENT_SCOPE)
# Each stub's link map (bench/stub-map reads them).
set(STOWIX_STUB_MAPS ${stowix_stub_maps} PARENT_SCOPE)
