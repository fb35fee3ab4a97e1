# Charge monitor: payment detection latency and idle cost, against the demonstration service and, when the test
# support is built, the PSP simulator.
file(GLOB TECORO_BENCH_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/app/*.cpp)
if(NOT TARGET tecoro_test_simulador)
    list(FILTER TECORO_BENCH_APP_SOURCES EXCLUDE REGEX "PSP_bench\\.cpp$")
endif()
if(TARGET tecoro_workflow AND TECORO_BENCH_APP_SOURCES)
    add_executable(bench_app ${TECORO_BENCH_APP_SOURCES})
    target_link_libraries(bench_app PRIVATE tecoro_workflow tecoro_storage tecoro_demo_service_lib PkgConfig::HTTPLIB
                                            benchmark::benchmark_main tecoro_warnings)
    if(TARGET tecoro_test_simulador)
        target_link_libraries(bench_app PRIVATE tecoro_test_simulador)
    endif()
endif()
