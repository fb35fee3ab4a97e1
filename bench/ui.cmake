# Main window: the cold start against an empty Qt Widgets window, and to the complete window against a baseline
# window holding the same kinds of widgets, in two fonts and in the main window's ten (each a fresh process of the
# helpers below), the memory after start, the 50 ms timer tick and "Criar QRCode" in demonstration mode.
if(TARGET tecoro_app)
    add_executable(tecoro-medida-inicio ${CMAKE_CURRENT_LIST_DIR}/ui/TkoMedidaInicio.cpp)
    target_compile_definitions(tecoro-medida-inicio PRIVATE TECORO_MEDIDA_PROGRAMA)
    target_link_libraries(tecoro-medida-inicio PRIVATE tecoro_app tecoro_warnings)
    add_executable(tecoro-medida-vazia ${CMAKE_CURRENT_LIST_DIR}/ui/TkoMedidaInicio.cpp)
    target_link_libraries(tecoro-medida-vazia PRIVATE Qt6::Widgets tecoro_warnings)
    add_executable(tecoro-medida-base ${CMAKE_CURRENT_LIST_DIR}/ui/TkoMedidaInicio.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/ui/TkoJanelaBase.cpp)
    target_compile_definitions(tecoro-medida-base PRIVATE TECORO_MEDIDA_BASE)
    target_link_libraries(tecoro-medida-base PRIVATE Qt6::Widgets tecoro_warnings)
    add_executable(tecoro-medida-base-fontes ${CMAKE_CURRENT_LIST_DIR}/ui/TkoMedidaInicio.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/ui/TkoJanelaBase.cpp)
    target_compile_definitions(tecoro-medida-base-fontes PRIVATE TECORO_MEDIDA_BASE TECORO_MEDIDA_BASE_FONTES)
    target_link_libraries(tecoro-medida-base-fontes PRIVATE Qt6::Widgets tecoro_warnings)

    add_executable(bench_ui ${CMAKE_CURRENT_LIST_DIR}/ui/TFrmPIX_bench.cpp)
    target_link_libraries(bench_ui PRIVATE tecoro_app tecoro_demo_service_lib PkgConfig::HTTPLIB benchmark::benchmark
                                           tecoro_warnings)
    add_dependencies(bench_ui tecoro-medida-inicio tecoro-medida-vazia tecoro-medida-base tecoro-medida-base-fontes)
    tecoro_com_modulo(tecoro-medida-inicio tecoro_sons)
    tecoro_com_modulo(bench_ui tecoro_sons)
endif()
