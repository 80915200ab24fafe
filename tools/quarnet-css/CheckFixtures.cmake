# Runs "TOOL rules" on every stylesheet under FIXTURES and compares what it prints, file by
# file in path order, with EXPECT_FILE: a change to the model that moves a rule of any
# fixture shows here. Each file's output follows a line "== PATH" (relative to FIXTURES) and
# is followed by "exit N" when the tool did not exit with 0.
file(GLOB_RECURSE stylesheets RELATIVE "${FIXTURES}" "${FIXTURES}/*.css")
list(SORT stylesheets)
set(output "")
foreach(stylesheet IN LISTS stylesheets)
  execute_process(COMMAND "${TOOL}" rules "${FIXTURES}/${stylesheet}"
    RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_QUIET)
  string(APPEND output "== ${stylesheet}\n${printed}")
  if(NOT status EQUAL 0)
    string(APPEND output "exit ${status}\n")
  endif()
endforeach()
file(READ "${EXPECT_FILE}" expected)
if(NOT output STREQUAL expected)
  # Beside the test, in the build tree, for comparing.
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/fixture-rules.actual" "${output}")
  message(SEND_ERROR "rules of the fixtures differ from ${EXPECT_FILE}: see "
    "${CMAKE_CURRENT_BINARY_DIR}/fixture-rules.actual")
endif()
