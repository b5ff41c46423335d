# Fails when a committed generated file differs from what its tool writes now.
#   -DTOOL=<the tool> -DFRESH=<where the tool writes> -DCOMMITTED=<the committed file>
#   -DCARRY=ON when the tool reads the committed file (its hand-written part) as its second argument
#   -DSTALE=<what is out of date> -DREFRESH=<the build target that writes the file again>
if(CARRY)
  execute_process(COMMAND ${TOOL} ${FRESH} ${COMMITTED} RESULT_VARIABLE written)
else()
  execute_process(COMMAND ${TOOL} ${FRESH} RESULT_VARIABLE written)
endif()
if(NOT written EQUAL 0)
  message(FATAL_ERROR "${TOOL} could not write ${FRESH}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${STALE}: run `cmake --build build --target ${REFRESH}` and commit the file")
endif()
