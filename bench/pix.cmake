# PIX records and BR Code timings; the PSP round trip against the simulator when the test support is built.
file(GLOB TECORO_BENCH_PIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pix/*.cpp)
if(TARGET tecoro_pix AND TECORO_BENCH_PIX_SOURCES)
    add_executable(bench_pix ${TECORO_BENCH_PIX_SOURCES})
    target_link_libraries(bench_pix PRIVATE tecoro_pix benchmark::benchmark_main tecoro_warnings)
endif()
file(GLOB TECORO_BENCH_PIX_PSP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pix/psp/*.cpp)
if(TARGET tecoro_pix AND TARGET tecoro_test_simulador AND TECORO_BENCH_PIX_PSP_SOURCES)
    add_executable(bench_pix_psp ${TECORO_BENCH_PIX_PSP_SOURCES})
    target_link_libraries(bench_pix_psp PRIVATE tecoro_pix tecoro_test_simulador tecoro_test_support CURL::libcurl
                                                OpenSSL::SSL benchmark::benchmark_main tecoro_warnings)
endif()
