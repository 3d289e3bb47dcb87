# Installs FILE (in the build tree) compressed into DESTINATION, as Debian's policy wants manual
# pages and changelogs: gzip -9n stores no name and no time, so the same file gives the same
# bytes. TARGET names the step that makes it.
function(quillmark_install_gzipped target file destination)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND gzip -9nkf ${file}
                     DEPENDS ${file}
                     VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
  install(FILES ${file}.gz DESTINATION ${destination})
endfunction()

# Installs the manual page docs/NAME.1, compressed.
function(quillmark_man_page name)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.1 ${page} COPYONLY)
  quillmark_install_gzipped(${name}-man ${page} ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
