# bw_install_gzipped(FILE DESTINATION): installs FILE compressed (FILE.gz, gzip -9n) into
# DESTINATION, as manual pages and changelogs are shipped.
function(bw_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/gzipped/${destination}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped/${destination}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination})
endfunction()

# bw_add_manpage(PAGE): a section 1 manual page (roff source) into share/man/man1.
function(bw_add_manpage page)
  bw_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
