# The page bridge benchmark: a real web view under a display (./dev bench runs it in Xvfb).
add_executable(bridge-bench bridge-bench.cpp StylesheetGenerator.cpp)
target_link_libraries(bridge-bench PRIVATE quarnet-platform quarnet-localization quarnet-model
                      PkgConfig::GTKMM PkgConfig::WEBKIT benchmark::benchmark)
quarnet_includes(bridge-bench)
target_include_directories(bridge-bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
set_target_properties(bridge-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
