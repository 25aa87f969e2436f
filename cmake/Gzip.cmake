# peec_gzip(INPUT OUTPUT): OUTPUT is INPUT compressed as Debian wants documentation and manual
# pages, at the highest level and without the name and time of the input (gzip -9n), so that
# two builds give the same bytes. Made with the default build target.
find_program(PEEC_GZIP gzip REQUIRED)
function(peec_gzip input output)
    add_custom_command(OUTPUT ${output}
                       COMMAND sh -c "\"${PEEC_GZIP}\" -9nc \"${input}\" >\"${output}\""
                       DEPENDS ${input}
                       VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${output}" target)
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
