# The sum check on a scratch tree: it refuses a bare sum, a bare TOTAL split across two
# literals and a bare maximum of an amount, naming each file, and passes guarded sums, a
# scalar MAX(0, …), the greatest id and the earliest time; then the tree itself passes.
# CHECK: the check; SRC: the tree; SCRATCH: a folder it may fill.
file(REMOVE_RECURSE "${SCRATCH}")
file(WRITE "${SCRATCH}/commands/guarded.cpp"
     "const char* a = \"SELECT COALESCE(SUM(readable_number(amount, 'amount')), 0), \"\n"
     "                \"TOTAL(\"\n    \"readable_integer(n, 'n')), MAX(0, total - paid), MAX(s.id), \"\n"
     "                \"MIN(created_at), COUNT(DISTINCT readable_integer(k, 'k')), MIN(datetime(?1)) FROM t\";\n"
     "int b = std::max(1, 2);\n")
file(WRITE "${SCRATCH}/commands/bare_sum.cpp" "const char* q = \"SELECT SUM(amount) FROM sale_payments\";\n")
file(WRITE "${SCRATCH}/db/split_total.cpp" "const char* q = \"SELECT TOTAL(\"\n  \"line_total) FROM sale_items\";\n")
file(WRITE "${SCRATCH}/db/bare_max.cpp" "const char* q = \"SELECT MAX(total) FROM sales\";\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -P ${CHECK} RESULT_VARIABLE refused ERROR_VARIABLE told)
if(refused EQUAL 0)
  message(FATAL_ERROR "a bare sum was not refused")
endif()
foreach(expected IN ITEMS "commands/bare_sum.cpp: SUM\\(amount\\) FROM sale_payments"
                          "db/split_total.cpp: TOTAL\\(line_total\\) FROM sale_items"
                          "db/bare_max.cpp: MAX\\(total\\) FROM sales")
  if(NOT told MATCHES "${expected}")
    message(FATAL_ERROR "the refusal does not name ${expected}:\n${told}")
  endif()
endforeach()
if(told MATCHES "commands/guarded.cpp")
  message(FATAL_ERROR "a guarded sum was refused:\n${told}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SRC} -P ${CHECK} RESULT_VARIABLE tree ERROR_VARIABLE tree_told)
if(NOT tree EQUAL 0)
  message(FATAL_ERROR "the tree's own sums are refused:\n${tree_told}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
