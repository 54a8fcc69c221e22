# ctest GameBoundary: builds the boundary probes (one game-side file per forbidden
# header, each including just that header) and expects every one of them to fail
# with the boundary's message naming its header.
#   cmake -DBUILD_DIR=<build folder> -DPROBES=<probe list file> -P CheckGameBoundary.cmake
file(STRINGS ${PROBES} headers)
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target tf_boundary_probes -- -k 0
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the boundary probes built: game code can reach forbidden headers")
endif()
set(missing "")
foreach(header IN LISTS headers)
  string(FIND "${out}" "game code must not include <${header}>" at)
  if(at EQUAL -1)
    list(APPEND missing ${header})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "game code can include: ${missing}\n--- build output ---\n${out}")
endif()
list(LENGTH headers n)
message(STATUS "all ${n} forbidden headers refused")
