# The sum check on a scratch tree: it refuses a bare sum, a bare TOTAL split across two
# literals, a bare maximum of an amount, a sum in lower case, one with a space before its
# bracket, a guard on one factor only and an UPDATE's arithmetic over a stored column,
# naming each file, and passes guarded sums and writes, a scalar MAX(0, …), the greatest
# id, the earliest time and C++ of its own (a statement named total); then the tree
# itself passes.
# CHECK: the check; SRC: the tree; SCRATCH: a folder it may fill.
file(REMOVE_RECURSE "${SCRATCH}")
file(WRITE "${SCRATCH}/commands/guarded.cpp"
     "const char* a = \"SELECT COALESCE(SUM(readable_number(amount, 'amount')), 0), \"\n"
     "                \"TOTAL(\"\n    \"readable_integer(n, 'n')), MAX(0, total - paid), MAX(s.id), \"\n"
     "                \"MIN(created_at), COUNT(DISTINCT readable_integer(k, 'k')), MIN(datetime(?1)), \"\n"
     "                \"TOTAL(readable_number(a, 'a') * COALESCE(readable_number(b, 'b'), 1)) FROM t\";\n"
     "const char* u = \"UPDATE products SET stock_quantity = readable_number(stock_quantity, 'stock_quantity') \"\n"
     "                \"+ ?1, updated_at = datetime('now', '+1 day'), name = ?2 WHERE id = ?3\";\n"
     "int b = std::max(1, 2);\nSQLite::Statement total(conn, u);\n")
file(WRITE "${SCRATCH}/commands/bare_sum.cpp" "const char* q = \"SELECT SUM(amount) FROM sale_payments\";\n")
file(WRITE "${SCRATCH}/db/split_total.cpp" "const char* q = \"SELECT TOTAL(\"\n  \"line_total) FROM sale_items\";\n")
file(WRITE "${SCRATCH}/db/bare_max.cpp" "const char* q = \"SELECT MAX(total) FROM sales\";\n")
file(WRITE "${SCRATCH}/commands/lower_sum.cpp" "const char* q = \"select coalesce(sum(amount), 0) from sale_payments\";\n")
file(WRITE "${SCRATCH}/commands/spaced_sum.cpp" "const char* q = \"SELECT SUM (amount) FROM sale_payments\";\n")
file(WRITE "${SCRATCH}/commands/one_factor.cpp"
     "const char* q = \"SELECT TOTAL(readable_number(unit_price, 'unit_price') * quantity) FROM sale_items\";\n")
file(WRITE "${SCRATCH}/commands/bare_update.cpp"
     "const char* q = \"UPDATE customers SET total_purchases = total_purchases + ?1, \"\n"
     "                \"updated_at = datetime('now') WHERE id = ?2\";\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH} -P ${CHECK} RESULT_VARIABLE refused ERROR_VARIABLE told)
if(refused EQUAL 0)
  message(FATAL_ERROR "a bare sum was not refused")
endif()
foreach(expected IN ITEMS "commands/bare_sum.cpp: SUM\\(amount\\) FROM sale_payments"
                          "db/split_total.cpp: TOTAL\\(line_total\\) FROM sale_items"
                          "db/bare_max.cpp: MAX\\(total\\) FROM sales"
                          "commands/lower_sum.cpp: SUM\\(amount\\), 0\\) from sale_payments"
                          "commands/spaced_sum.cpp: SUM\\(amount\\) FROM sale_payments"
                          "commands/one_factor.cpp: TOTAL\\(readable_number\\(unit_price, 'unit_price'\\) \\* quantity\\)"
                          "commands/bare_update.cpp: UPDATE customers SET total_purchases = total_purchases \\+ \\?1")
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
