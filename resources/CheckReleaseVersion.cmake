# Fails unless the first <release> of METAINFO has version VERSION.
file(READ "${METAINFO}" text)
string(REGEX MATCH "<release version=\"([^\"]+)\"" found "${text}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "metainfo's newest release is '${CMAKE_MATCH_1}', the program is ${VERSION}")
endif()
