# Installation as a Linux program and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]   programs to bin, manual pages to
#                                          share/man/man1, the examples to
#                                          share/doc/canvaro/examples
#   cpack -G DEB (in BUILD)                BUILD/packages/canvaro_<version>_<arch>.deb,
#                                          installing under /usr
include(GNUInstallDirs)

foreach(program canvaro canvaro_convert)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Manual pages, compressed as Debian keeps them (gzip -9n: no name or time
# stamp inside, so the package is the same from one build to the next).
find_program(CANVARO_GZIP gzip REQUIRED)
set(canvaro_man_pages "")
foreach(page canvaro.1 canvaro-convert.1)
  set(copy ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page} ${copy}
    COMMAND ${CANVARO_GZIP} -9nf ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND canvaro_man_pages ${copy}.gz)
endforeach()
add_custom_target(canvaro_man_pages ALL DEPENDS ${canvaro_man_pages})
install(FILES ${canvaro_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME canvaro)
set(CPACK_PACKAGE_VENDOR "Canvaro developers")
set(CPACK_PACKAGE_CONTACT "Canvaro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for BBS display screens")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Canvaro draws 80 x 23 bulletin-board screens cell by cell in code page 437\n\
characters and PC colours in a Linux terminal: box lines with the arrow\n\
keys, special characters from function-key sets, copying, moving, filling\n\
and framing of rectangles, and the board's control codes. It loads ANSI,\n\
Avatar and text screens (music included) as a caller's terminal shows them\n\
and saves them as ANSI, Avatar, plain text or program source.\n\
canvaro-convert converts screen files without a terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the programs link (ncursesw, ALSA, the C++ run
# time) become the package's dependencies through dpkg-shlibdeps; the
# picture library the converter opens at run time is added to them (see
# app/CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CANVARO_PNG_LIBRARY_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CANVARO_PNG_LIBRARY_DEPENDS}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX packages)
include(CPack)
