# Refuses a money sum that would count an unreadable stored value as nothing. SQLite's
# SUM, TOTAL and AVG take a blob or a text as 0, and MIN and MAX order one above every
# number, so each of these in the SQL of src/ must take its value through a guard
# (readable_number(value, 'column') or readable_integer(value, 'column')), which fails the
# statement with the row reader's text instead.
#
# The rule, on the program's text with adjacent string literals joined ("…SUM(" "amount…"
# reads as one), upper case being how the house writes SQL (std::max is not SQL):
#   SUM( TOTAL( AVG( MIN( MAX(  are followed by readable_number( or readable_integer(,
#                               DISTINCT before the guard allowed;
#   MIN( MAX(                   may also be the scalar form with a literal first (MAX(0, x):
#                               it compares values of one row, which the reader then
#                               reads), or take a key or a time: a column named id, *_id,
#                               *_at or *date (alias allowed), or a datetime( / date( call.
#                               Keys and times are not money; the reader reads what they find.
# ROOT: the folder to look through; STAMP: a file written when every sum passes.
file(GLOB_RECURSE sources "${ROOT}/*.cpp" "${ROOT}/*.hpp" "${ROOT}/*.c" "${ROOT}/*.h")
list(SORT sources)
set(bare "")
set(column "([A-Za-z_][A-Za-z0-9_]*\\.)?(id|[A-Za-z0-9_]*_id|[A-Za-z0-9_]*_at|[A-Za-z0-9_]*date)")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  # One SQL text where C++ writes it as adjacent literals across lines.
  string(REGEX REPLACE "\"[ \t\r\n]*\"" "" text "${text}")
  string(REGEX REPLACE "(SUM|TOTAL|AVG|MIN|MAX)\\((DISTINCT )?readable_(number|integer)\\(" "guarded(" text "${text}")
  string(REGEX REPLACE "(MIN|MAX)\\( *-?[0-9.]+ *," "scalar(" text "${text}")
  string(REGEX REPLACE "(MIN|MAX)\\( *${column} *\\)" "key()" text "${text}")
  string(REGEX REPLACE "(MIN|MAX)\\( *(datetime|date)\\(" "time(" text "${text}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(SUM|TOTAL|AVG|MIN|MAX)\\([^\n\"]*" found "${text}")
  foreach(hit IN LISTS found)
    file(RELATIVE_PATH shown "${ROOT}" "${source}")
    string(REGEX REPLACE "^[^A-Z]" "" hit "${hit}")
    string(STRIP "${hit}" hit)
    string(APPEND bare "\n  ${shown}: ${hit}")
  endforeach()
endforeach()
if(bare)
  message(FATAL_ERROR "A sum, minimum or maximum over a stored value is not guarded; write "
                      "SUM(readable_number(amount, 'amount')) so an unreadable value fails the read:${bare}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
