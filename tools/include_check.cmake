# Refuses a quoted include that climbs out of its own folder ("../"): it would reach the
# headers of another layer past the targets that keep each layer to those below it.
# ROOT: the folder to look through; STAMP: a file written when every include passes.
file(GLOB_RECURSE sources "${ROOT}/*.cpp" "${ROOT}/*.hpp" "${ROOT}/*.c" "${ROOT}/*.h")
list(SORT sources)
set(climbing "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.[/\\\\]")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH shown "${ROOT}" "${source}")
    string(STRIP "${line}" line)
    string(APPEND climbing "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(climbing)
  message(FATAL_ERROR "An include climbs out of its folder; name the header by its layer "
                      "(\"commands/sales.hpp\"), which only a target that links the layer reaches:${climbing}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
