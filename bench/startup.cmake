# The start-up benchmark: the application and a minimal WebKitGTK window as processes of their
# own under a display (./dev bench runs it in Xvfb).
add_executable(startup-bench startup-bench.cpp)
target_link_libraries(startup-bench PRIVATE quarnet-localization PkgConfig::GTKMM PkgConfig::WEBKIT
                      benchmark::benchmark)
quarnet_includes(startup-bench)
target_compile_definitions(startup-bench PRIVATE
                           QUARNET_APPLICATION_PATH="$<TARGET_FILE:quarnet>")
add_dependencies(startup-bench quarnet)
set_target_properties(startup-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
