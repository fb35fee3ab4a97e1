# The program's modules: shared libraries it loads at their first use, so no start pays for the libraries under
# them. The program looks for each beside its executable only.

# tecoro_modulo(alvo ARQUIVO <file name without prefix and suffix> FONTES <sources> LIBS <libraries>)
function(tecoro_modulo alvo)
    cmake_parse_arguments(M "" "ARQUIVO" "FONTES;LIBS" ${ARGN})
    add_library(${alvo} MODULE ${M_FONTES})
    set_target_properties(${alvo} PROPERTIES OUTPUT_NAME ${M_ARQUIVO})
    target_include_directories(${alvo} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${alvo} PRIVATE ${M_LIBS} tecoro_warnings)
endfunction()

# Puts the module beside the executable alvo, where the program looks for it.
function(tecoro_com_modulo alvo modulo)
    add_dependencies(${alvo} ${modulo})
    add_custom_command(TARGET ${alvo} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${modulo}> $<TARGET_FILE_DIR:${alvo}>
                       VERBATIM)
endfunction()
