# Fails when the committed page record types differ from what the records give now.
execute_process(COMMAND ${TOOL} ${FRESH} ${COMMITTED} RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "records_ts could not write the record types")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "ui/src/shell/records.ts is out of date with the back end's records: "
                      "run `cmake --build build --target refresh_records` and commit the file")
endif()
