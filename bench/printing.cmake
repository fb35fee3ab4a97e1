# Receipt translation timings (tag language on the Epson model).
file(GLOB TECORO_BENCH_PRINTING_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/printing/*.cpp)
add_executable(bench_printing ${TECORO_BENCH_PRINTING_SOURCES})
target_link_libraries(bench_printing PRIVATE tecoro_printing benchmark::benchmark_main tecoro_warnings)
