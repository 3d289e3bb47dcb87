# The Debian package (cpack -G DEB): both programs with the companion's manual page and bash
# completion, and the window's desktop entry, icon and software-centre entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Quillmark authors")
set(CPACK_PACKAGE_CONTACT "Quillmark authors <quillmark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "inserts Javadoc comment skeletons into every Java file of a folder tree")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The text below the summary line.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmark gives every class, field and method of the Java sources under a
folder a comment skeleton: a class comment with its author and version, and
method comments with their parameter, return and exception lines, leaving the
descriptive text to be written. The window quillmark previews and makes the
change; quillmark-batch does the same from a terminal, a script or CI.")
# The libraries the programs link come from dpkg-shlibdeps. The window draws its icons through
# Qt's SVG plugins, which it loads at run time and so links nothing of.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUILLMARK_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
endif()
# git decides which files are ignored and gives the default author; without it nothing is
# skipped and the login name is the author.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS git)

# The copyright file and the changelog Debian's policy wants of every package, the changelog
# compressed as Debian ships it.
if(NOT WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/Gzipped.cmake)
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quillmark)
  configure_file(${PROJECT_SOURCE_DIR}/docs/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
  quillmark_install_gzipped(quillmark-changelog ${CMAKE_BINARY_DIR}/doc/changelog ${doc_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright DESTINATION ${doc_dir})
endif()

include(CPack)
