# Refuses a money sum that would count an unreadable stored value as nothing, and a write
# that would overwrite one. SQLite's SUM, TOTAL and AVG take a blob or a text as 0, MIN and
# MAX order one above every number, and `x = x + ?` in an UPDATE takes it as 0 too, so
# each of these in the SQL of src/ must take its values through a guard
# (readable_number(value, 'column') or readable_integer(value, 'column')), which fails the
# statement with the row reader's text instead.
#
# The rule, on the program's text with adjacent string literals joined ("…SUM(" "amount…"
# reads as one):
#   SUM( TOTAL( AVG( MIN( MAX(  in any case inside a string literal, upper case anywhere,
#                               a space before the bracket or not, are followed by
#                               readable_number( or readable_integer(, DISTINCT before the
#                               guard allowed, and every column in their argument is inside
#                               a guard (a guard on one factor of a product is not enough);
#   MIN( MAX(                   may also be the scalar form with a literal first (MAX(0, x):
#                               it compares values of one row, which the reader then
#                               reads), or take a key or a time: a column named id, *_id,
#                               *_at or *date (alias allowed), or a datetime( / date( call.
#                               Keys and times are not money; the reader reads what they find.
#   UPDATE … SET column = …     arithmetic (+ - * /) over a stored column takes it through
#                               a guard: readable_number(stock_quantity, 'stock_quantity') + ?1.
cmake_minimum_required(VERSION 3.25)
# ROOT: the folder to look through; STAMP: a file written when every sum passes.

# The columns of `argument` (SQL text, up to where it ends unbalanced or at its end) that no
# guard holds, into `out`.
function(unguarded_columns argument out)
  string(REGEX REPLACE "'[^']*'" "" t "${argument}")
  string(REGEX REPLACE "\\?[0-9]*" "" t "${t}")
  # Innermost brackets first: a guard and what it holds become one mark; any other call or
  # bracket keeps what it holds, in braces, so the brackets around it are innermost next.
  while(TRUE)
    string(REGEX REPLACE "readable_(number|integer) *\\([^()]*\\)" "#" t "${t}")
    string(REGEX MATCH "[A-Za-z_]*\\([^()]*\\)" group "${t}")
    if(NOT group)
      break()
    endif()
    string(REGEX REPLACE "^[A-Za-z_]*\\(([^()]*)\\)$" "{\\1}" held "${group}")
    string(REPLACE "${group}" "${held}" t "${t}")
  endwhile()
  # The argument ends at the first bracket that closes what it did not open.
  string(FIND "${t}" ")" close)
  if(close GREATER -1)
    string(SUBSTRING "${t}" 0 ${close} t)
  endif()
  # A guard still open where the literal ends holds the rest (the SQL goes on in C++).
  string(REGEX REPLACE "readable_(number|integer) *\\(.*$" "#" t "${t}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_.]*" words "${t}")
  set(columns "")
  foreach(word IN LISTS words)
    string(TOUPPER "${word}" upper)
    if(NOT upper MATCHES "^(CASE|WHEN|THEN|ELSE|END|IS|NOT|NULL|AND|OR|IN|DISTINCT|AS|LIKE|BETWEEN|TRUE|FALSE)$")
      list(APPEND columns "${word}")
    endif()
  endforeach()
  set(${out} "${columns}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${ROOT}/*.cpp" "${ROOT}/*.hpp" "${ROOT}/*.c" "${ROOT}/*.h")
list(SORT sources)
set(bare "")
set(column "([A-Za-z_][A-Za-z0-9_]*\\.)?(id|[A-Za-z0-9_]*_id|[A-Za-z0-9_]*_at|[A-Za-z0-9_]*date)")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  file(RELATIVE_PATH shown "${ROOT}" "${source}")
  # One SQL text where C++ writes it as adjacent literals across lines.
  string(REGEX REPLACE "\"[ \t\r\n]*\"" "" text "${text}")
  # What the SQL says in lower case is seen in its string literals; C++ has its own total(
  # and min( outside them. Every form is written as the upper-case one, bracket attached.
  string(REGEX MATCHALL "\"[^\"\n]*\"" literals "${text}")
  foreach(name SUM TOTAL AVG MIN MAX)
    set(any_case "")
    string(LENGTH "${name}" length)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING "${name}" ${i} 1 upper_letter)
      string(TOLOWER "${upper_letter}" lower_letter)
      string(APPEND any_case "[${upper_letter}${lower_letter}]")
    endforeach()
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])${name} +\\(" "\\1${name}(" text "${text}")
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])${any_case} *\\(" "\\1${name}(" literal_sql "${literals}")
    set(literals "${literal_sql}")
  endforeach()
  list(JOIN literals "\n" sql)
  string(APPEND sql "\n${text}")
  set(found_here "")
  # A guarded sum holds every column of its argument in a guard.
  string(REGEX MATCHALL "(SUM|TOTAL|AVG|MIN|MAX)\\((DISTINCT )?readable_(number|integer)\\([^\n\"]*" guarded "${sql}")
  foreach(hit IN LISTS guarded)
    string(REGEX REPLACE "^[A-Z]+\\(" "" argument "${hit}")
    unguarded_columns("${argument}" columns)
    if(columns)
      list(APPEND found_here "${hit}")
    endif()
  endforeach()
  string(REGEX REPLACE "(SUM|TOTAL|AVG|MIN|MAX)\\((DISTINCT )?readable_(number|integer)\\(" "guarded(" sql "${sql}")
  string(REGEX REPLACE "(MIN|MAX)\\( *-?[0-9.]+ *," "scalar(" sql "${sql}")
  string(REGEX REPLACE "(MIN|MAX)\\( *${column} *\\)" "key()" sql "${sql}")
  string(REGEX REPLACE "(MIN|MAX)\\( *(datetime|date)\\(" "time(" sql "${sql}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(SUM|TOTAL|AVG|MIN|MAX)\\([^\n\"]*" unguarded "${sql}")
  foreach(hit IN LISTS unguarded)
    string(REGEX REPLACE "^[^A-Z]" "" hit "${hit}")
    list(APPEND found_here "${hit}")
  endforeach()
  # An UPDATE's arithmetic over a stored column: each assignment up to the next one.
  string(REGEX MATCHALL "UPDATE [A-Za-z_]+ SET [^\n\"]*" updates "${sql}")
  foreach(update IN LISTS updates)
    string(REGEX REPLACE " (WHERE|RETURNING) .*" "" assignments "${update}")
    string(REGEX REPLACE "^UPDATE [A-Za-z_]+ SET " "" assignments "${assignments}")
    string(REGEX REPLACE "'[^']*'" "" assignments "${assignments}")
    string(REGEX REPLACE ", *([A-Za-z_][A-Za-z0-9_]*) *= " ";\\1 = " assignments "${assignments}")
    foreach(assignment IN LISTS assignments)
      string(REGEX REPLACE "^[A-Za-z_][A-Za-z0-9_]* *= *" "" value "${assignment}")
      if(value MATCHES "[-+*/]")
        unguarded_columns("${value}" columns)
        if(columns)
          string(REGEX REPLACE "^UPDATE ([A-Za-z_]+) .*" "UPDATE \\1 SET ${assignment}" hit "${update}")
          list(APPEND found_here "${hit}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found_here)
  foreach(hit IN LISTS found_here)
    string(STRIP "${hit}" hit)
    string(APPEND bare "\n  ${shown}: ${hit}")
  endforeach()
endforeach()
if(bare)
  message(FATAL_ERROR "A sum, minimum, maximum or UPDATE over a stored value is not guarded; write "
                      "SUM(readable_number(amount, 'amount')) so an unreadable value fails the read:${bare}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
