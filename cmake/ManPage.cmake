# Installs docs/NAME.1 compressed, as Debian's policy wants manual pages: gzip -9n stores no name
# and no time, so the same page gives the same bytes.
function(quillmark_man_page name)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.1 ${page} COPYONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND gzip -9nkf ${page}
                     DEPENDS ${page}
                     VERBATIM)
  add_custom_target(${name}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
