# The include check on a scratch tree: it refuses a "../" include and names its file, and
# passes an include by layer; then the tree itself passes. CHECK: the check; SRC: the tree;
# SCRATCH: a folder it may fill.
file(REMOVE_RECURSE "${SCRATCH}")
file(WRITE "${SCRATCH}/db/by_layer.cpp" "#include \"commands/sales.hpp\"\n")
file(WRITE "${SCRATCH}/db/climbs.cpp" "#include <vector>\n  #  include \"../commands/sales.hpp\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -P ${CHECK} RESULT_VARIABLE refused ERROR_VARIABLE told)
if(refused EQUAL 0)
  message(FATAL_ERROR "a \"../\" include was not refused")
endif()
if(NOT told MATCHES "db/climbs.cpp: #  include \"../commands/sales.hpp\"" OR told MATCHES "by_layer")
  message(FATAL_ERROR "the refusal does not name exactly the climbing include:\n${told}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SRC} -P ${CHECK} RESULT_VARIABLE tree ERROR_VARIABLE tree_told)
if(NOT tree EQUAL 0)
  message(FATAL_ERROR "the tree's own includes are refused:\n${tree_told}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
