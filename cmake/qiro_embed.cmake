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

# A static library of a generated asset table: its index (thousands of constant entries, no
# code worth optimising) compiles without optimisation or debug information, which at -O2 -g
# took the compiler minutes, and its blob goes in with .incbin.
function(qiro_asset_table_library name asset_dir)
  qiro_embed_file(blob_asm qiro_asset_blob "${asset_dir}/asset_blob.bin")
  set_source_files_properties("${asset_dir}/asset_index.cpp" PROPERTIES COMPILE_OPTIONS "-O0;-g0")
  add_library(${name} STATIC "${asset_dir}/asset_index.cpp" ${blob_asm})
  target_link_libraries(${name} PUBLIC qiro_config)
endfunction()
