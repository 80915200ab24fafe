# One ctest entry per GoogleTest suite of a GUI test binary.
#
# A GUI test process pays for GTK and a WebKit web process before its first test, so running
# each test in a process of its own would multiply that start-up by the number of tests. One
# process per suite keeps the cost to a few dozen starts while a failure still names its
# suite and `ctest -R Suite` finds it.
#
# The suites are read from the built binary when ctest starts (as gtest_discover_tests does
# in its PRE_TEST mode), so tests added to any file are registered without touching this
# list. The include file that CMake generates per binary calls quarnet_write_gui_suites and
# then includes the file it wrote.

# Writes SUITES_FILE with one add_test per suite of EXECUTABLE, unless it is newer than the
# binary, this script and the calling include file. ENVIRONMENT is a list of NAME=VALUE; CMAKE
# is the cmake program (ctest does not define CMAKE_COMMAND for test files).
function(quarnet_write_gui_suites)
  cmake_parse_arguments(arg "" "NAME;CMAKE;EXECUTABLE;WORKING_DIRECTORY;SUITES_FILE;TIMEOUT;RESOURCE_LOCK"
                        "ENVIRONMENT" ${ARGN})
  set(output "${arg_SUITES_FILE}")
  if(EXISTS "${output}" AND EXISTS "${arg_EXECUTABLE}"
     AND "${output}" IS_NEWER_THAN "${arg_EXECUTABLE}"
     AND "${output}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
     AND "${output}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    return()
  endif()

  if(NOT EXISTS "${arg_EXECUTABLE}")
    file(WRITE "${output}" "add_test(${arg_NAME}_NOT_BUILT ${arg_NAME}_NOT_BUILT)\n")
    return()
  endif()

  # The JSON listing names each suite exactly, including "Prefix/Suite" for instantiated
  # parameterised suites and "Suite/0" for typed ones, whatever their parameters print.
  set(listing "${output}.json")
  file(REMOVE "${listing}")
  execute_process(
    COMMAND "${arg_CMAKE}" -E env ${arg_ENVIRONMENT}
            "${arg_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${listing}"
    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
    TIMEOUT 120
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listed
    ERROR_VARIABLE listed)
  set(suites_json "")
  if(result EQUAL 0 AND EXISTS "${listing}")
    file(READ "${listing}" listing_text)
    string(JSON suites_json ERROR_VARIABLE json_error GET "${listing_text}" testsuites)
    if(json_error)
      set(suites_json "")
    endif()
  endif()

  # A binary that cannot list its tests becomes one failing entry that shows why.
  if(suites_json STREQUAL "")
    file(WRITE "${output}"
         "add_test([==[${arg_NAME}.list-suites]==] [==[${arg_EXECUTABLE}]==] --gtest_list_tests)\n"
         "set_tests_properties([==[${arg_NAME}.list-suites]==] PROPERTIES\n"
         "  WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]\n"
         "  ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\n")
    return()
  endif()

  set(script "")
  string(JSON suite_count LENGTH "${suites_json}")
  if(suite_count GREATER 0)
    math(EXPR last "${suite_count} - 1")
    foreach(index RANGE ${last})
      string(JSON suite GET "${suites_json}" ${index} name)
      set(test_name "${arg_NAME}.${suite}")
      string(APPEND script
             "add_test([==[${test_name}]==] [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${test_name}]==] PROPERTIES\n"
             "  WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]\n"
             "  TIMEOUT ${arg_TIMEOUT}\n"
             "  RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==]\n"
             "  ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\n")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        string(APPEND script "set_tests_properties([==[${test_name}]==] PROPERTIES DISABLED TRUE)\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${output}" "${script}")
endfunction()
