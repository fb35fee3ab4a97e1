# Charge monitor: payment detection latency and idle cost, against the demonstration service.
file(GLOB TECORO_BENCH_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/app/*.cpp)
if(TARGET tecoro_workflow AND TECORO_BENCH_APP_SOURCES)
    add_executable(bench_app ${TECORO_BENCH_APP_SOURCES})
    target_link_libraries(bench_app PRIVATE tecoro_workflow tecoro_storage tecoro_demo_service_lib PkgConfig::HTTPLIB
                                            benchmark::benchmark_main tecoro_warnings)
endif()
