# Places a file's bytes in the executable with the assembler's .incbin, so large data costs
# the compiler nothing. Defines <symbol> and <symbol>_end.
function(qiro_embed_file out_var symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.S")
  set(QIRO_EMBED_SYMBOL "${symbol}")
  set(QIRO_EMBED_FILE "${file}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embed_file.S.in" "${asm}" @ONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  set(${out_var} "${asm}" PARENT_SCOPE)
endfunction()
