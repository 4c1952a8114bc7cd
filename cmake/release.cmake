# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# What each program carries of the release: the version (the project's, the
# one place it is set), the commit the build was made from when the source
# is a git checkout, and the notices of the third-party parts linked into
# it, which --licenses prints. Stubs also carry a version marker that
# `stowix info` reads without running them: an ELF note on Linux, the
# VERSIONINFO resource on Windows.
#
# A library names the third-party parts its objects bring with the target
# property STOWIX_NOTICES (file names in notices/ without ".txt"; an interface
# library with INTERFACE_STOWIX_NOTICES); a program
# prints the parts of every library it links, followed along the link lists,
# plus those the tool chain links into every program (STOWIX_TOOLCHAIN_NOTICES).

set(STOWIX_NOTICES_DIR ${PROJECT_SOURCE_DIR}/notices)

# Start files and run-time libraries the compiler links into every program
# (found from the link maps; tests/release checks them against each map).
if(WIN32)
  set(STOWIX_TOOLCHAIN_NOTICES gcc-runtime mingw-w64 winpthreads)
else()
  set(STOWIX_TOOLCHAIN_NOTICES gcc-runtime glibc-startup)
endif()

# The commit, read once at configure time; the configuration is run again
# when HEAD moves, so that a new commit is not shown as the old one.
# A build from a copy of the tree (the Debian packages) may be told the
# commit with -DSTOWIX_COMMIT=...
set(STOWIX_COMMIT "${STOWIX_COMMIT}")
find_package(Git QUIET)
if(NOT STOWIX_COMMIT AND GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --abbrev=12 --match "v[0-9]*"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE STOWIX_COMMIT
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(STOWIX_COMMIT "")
  endif()
  # HEAD, and the branch file it names (absent once the refs are packed).
  execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(name HEAD ${branch})
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${name}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(file)
      get_filename_component(file ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      if(EXISTS ${file})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      endif()
    endif()
  endforeach()
endif()

# stowix_write_if_changed(FILE TEXT): FILE holds TEXT, rewritten only when it
# differs, so that an unchanged file is not compiled again. (CMake 3.18's
# file(CONFIGURE) refuses a "<" in its text.)
function(stowix_write_if_changed file text)
  file(WRITE ${file}.new "${text}")
  configure_file(${file}.new ${file} COPYONLY)
  file(REMOVE ${file}.new)
endfunction()

# The parts named by target and by every library of this project it links.
function(stowix_collect_notices target out)
  set(parts)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(t ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    # An interface library has no link list of its own, and CMake 3.18 (the
    # stubs' configuration runs on Debian 11's) refuses to read any property
    # of one but the INTERFACE_ ones: it names its parts with those alone.
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(own_property INTERFACE_STOWIX_NOTICES)
      set(link_properties INTERFACE_LINK_LIBRARIES)
    else()
      set(own_property STOWIX_NOTICES)
      set(link_properties LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    endif()
    get_target_property(own ${t} ${own_property})
    if(own)
      list(APPEND parts ${own})
    endif()
    foreach(prop IN LISTS link_properties)
      get_target_property(links ${t} ${prop})
      if(links)
        list(APPEND queue ${links})
      endif()
    endforeach()
  endwhile()
  list(APPEND parts ${STOWIX_TOOLCHAIN_NOTICES})
  list(REMOVE_DUPLICATES parts)
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# stowix_windows_resources(TARGET PROGRAM DESCRIPTION): what Explorer and the
# loader read of a Windows program. VERSIONINFO: the numbers, and the
# program's name, version and description as texts. The application
# manifest (resource 1 of type 24): run as the caller (asInvoker), Windows 7
# to 11 supported, per-monitor DPI awareness (PerMonitorV2, PerMonitor on
# Windows 8.1 and early 10, "true/pm" before), long paths, and version 6 of
# the common controls (themed buttons).
#
# The execution level keeps room for the longest level: spaces behind its
# closing quote, where XML ignores them, so that `stowix pack --elevate`
# can write requireAdministrator in place (payload/pe_manifest.h) without
# moving a byte of the image.
function(stowix_windows_resources target program description)
  if(NOT description)
    set(description "${program}")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/release)
  set(v ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  string(REGEX REPLACE "\\.exe$" "" identity "${program}")
  # "requireAdministrator" is 11 characters longer than "asInvoker".
  set(level_room "           ")
  stowix_write_if_changed(${dir}/${target}.manifest
"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>
<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">
  <assemblyIdentity type=\"win32\" name=\"stowix.${identity}\" version=\"${PROJECT_VERSION}.0\" processorArchitecture=\"*\"/>
  <description>${description}</description>
  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level=\"asInvoker\"${level_room} uiAccess=\"false\"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">
    <application>
      <!-- Windows 7 -->
      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>
      <!-- Windows 8 -->
      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>
      <!-- Windows 8.1 -->
      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>
      <!-- Windows 10 and 11 -->
      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>
    </application>
  </compatibility>
  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <windowsSettings>
      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>
      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>
      <longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>
    </windowsSettings>
  </application>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>
    </dependentAssembly>
  </dependency>
</assembly>
")
  stowix_write_if_changed(${dir}/${target}_version.rc
"1 VERSIONINFO
FILEVERSION ${v}
PRODUCTVERSION ${v}
FILEOS 0x40004
FILETYPE 1
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${identity}\"
      VALUE \"OriginalFilename\", \"${program}\"
      VALUE \"ProductName\", \"stowix\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
      VALUE \"LegalCopyright\", \"the stowix authors (zlib licence); --licenses\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
1 24 \"${dir}/${target}.manifest\"
")
  set_source_files_properties(${dir}/${target}_version.rc PROPERTIES OBJECT_DEPENDS ${dir}/${target}.manifest)
  target_sources(${target} PRIVATE ${dir}/${target}_version.rc)
endfunction()

# stowix_release_info(TARGET PROGRAM [STUB] [MAP FILE] [DESCRIPTION TEXT]):
# the version, the commit and the notices compiled into TARGET
# (platform/rtl/release_info.h declares them). PROGRAM is the name
# --licenses and the marker give (presetup, presetup.exe). STUB adds the
# version marker (on Windows every program carries VERSIONINFO, which is the
# stubs' marker). MAP names the link map (default: the program file's name
# with ".map" added). DESCRIPTION is the Windows file description. Call it
# once the target's links are set.
function(stowix_release_info target program)
  cmake_parse_arguments(R "STUB" "MAP;DESCRIPTION" "" ${ARGN})
  if(NOT R_MAP)
    set(R_MAP "$<TARGET_FILE:${target}>.map")
  endif()
  stowix_collect_notices(${target} parts)
  set_property(TARGET ${target} PROPERTY STOWIX_PRINTED_NOTICES ${parts})

  set(text "${program} ${PROJECT_VERSION}: the stowix authors' code, under the zlib licence,\n")
  string(APPEND text "and the third-party parts linked into this program, each under its own\n")
  string(APPEND text "notice. Shipping this program (an installer made with it, say) asks no\n")
  string(APPEND text "more than to pass these notices on, as it prints them with --licenses.\n")
  set(rule "========================================================================")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE own)
  string(APPEND text "\n${rule}\nstowix\n\n${own}")
  set(depends ${PROJECT_SOURCE_DIR}/LICENSE)
  foreach(part IN LISTS parts)
    set(file ${STOWIX_NOTICES_DIR}/${part}.txt)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${target} names the third-party part '${part}', which has no notice ${file}")
    endif()
    file(READ ${file} notice)
    string(APPEND text "\n${rule}\n${notice}")
    list(APPEND depends ${file})
  endforeach()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})

  set(dir ${CMAKE_BINARY_DIR}/release)
  file(WRITE ${dir}/${target}.notices.txt "${text}")
  file(READ ${dir}/${target}.notices.txt hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
    "\\1\n    " bytes "${bytes}")

  set(marker "")
  if(R_STUB AND NOT WIN32)
    # An ELF note (owner "stowix", type 1) that the linker keeps and places
    # in the image's note segment; `readelf -n` shows it too.
    set(desc "${program} ${PROJECT_VERSION}")
    string(LENGTH "${desc}" desc_length)
    math(EXPR desc_size "${desc_length} + 1")
    math(EXPR desc_room "(${desc_size} + 3) / 4 * 4")
    set(marker "\nnamespace {\nstruct VersionNote {\n    std::uint32_t NameSize, DescSize, Type;\n")
    string(APPEND marker "    char Name[8];\n    char Desc[${desc_room}];\n};\n")
    string(APPEND marker "__attribute__((section(\".note.stowix\"), used, aligned(4)))\n")
    string(APPEND marker "const VersionNote kVersionNote = {7, ${desc_size}, 1, \"stowix\", \"${desc}\"};\n}  // namespace\n")
  endif()
  stowix_write_if_changed(${dir}/${target}_release.cpp
"// Written by cmake/release.cmake for ${program}; changes are lost on the next run.
#include <cstdint>

#include \"platform/rtl/release_info.h\"

namespace stowix::release {
const char kProgram[] = \"${program}\";
const char kVersion[] = \"${PROJECT_VERSION}\";
const char kCommit[] = \"${STOWIX_COMMIT}\";
const char kNotices[] = {
    ${bytes}0};
}  // namespace stowix::release
${marker}")
  target_sources(${target} PRIVATE ${dir}/${target}_release.cpp)

  if(WIN32)
    stowix_windows_resources(${target} ${program} "${R_DESCRIPTION}")
  endif()

  # The link map, which tests/release reads to check the notices.
  target_link_options(${target} PRIVATE "-Wl,-Map=${R_MAP}")
endfunction()
