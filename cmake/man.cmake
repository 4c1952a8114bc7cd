# SPDX-FileCopyrightText: 2026 the stowix authors
# SPDX-License-Identifier: Zlib
# The man pages: scdoc sources beside the programs they describe, turned into
# roff at build time (build/man/) and installed into section 1.

find_program(STOWIX_SCDOC scdoc)
if(NOT STOWIX_SCDOC)
  message(FATAL_ERROR "scdoc is needed to build the man pages (scripts/install-deps installs it)")
endif()

# scdoc dates a page by SOURCE_DATE_EPOCH, else by the clock.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(stowix_man_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(stowix_man_epoch ${STOWIX_RELEASE_EPOCH})
endif()

set(stowix_man_pages
  ${PROJECT_SOURCE_DIR}/tools/stowix/stowix.1.scd
  ${PROJECT_SOURCE_DIR}/stub/presetup.1.scd)
set(stowix_man_outputs)
foreach(source IN LISTS stowix_man_pages)
  get_filename_component(page ${source} NAME_WLE)
  set(output ${PROJECT_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${stowix_man_epoch}
            sh -c "\"$0\" < \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"" ${STOWIX_SCDOC} ${source} ${output}
    DEPENDS ${source}
    COMMENT "Writing the man page ${page}"
    VERBATIM)
  list(APPEND stowix_man_outputs ${output})
endforeach()
add_custom_target(stowix_man_pages ALL DEPENDS ${stowix_man_outputs})
if(NOT STOWIX_INSTALL)
  return()
endif()
include(GNUInstallDirs)
install(FILES ${stowix_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# presetup-tty is the same program with the terminal dialog only.
install(CODE "file(CREATE_LINK presetup.1 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/presetup-tty.1\" SYMBOLIC)")
