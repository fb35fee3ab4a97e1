# PIX records and BR Code timings; the PSP round trip against the simulator when it is there.
file(GLOB TECORO_BENCH_PIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pix/*.cpp)
if(TARGET tecoro_pix AND TECORO_BENCH_PIX_SOURCES)
    add_executable(bench_pix ${TECORO_BENCH_PIX_SOURCES})
    target_link_libraries(bench_pix PRIVATE tecoro_pix benchmark::benchmark_main tecoro_warnings)
endif()
