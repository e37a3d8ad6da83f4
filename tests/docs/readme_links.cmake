# Every file that README.md links to or shows (pictures, sources, the changelog) exists.
#
#     cmake -DSOURCE=<source dir> -P readme_links.cmake

file(READ "${SOURCE}/README.md" readme)
# Link targets, "(path.ext)"; no brackets, which CMake's lists would take as grouping.
string(REGEX MATCHALL "\\([A-Za-z0-9_./-]+\\.(png|md|cpp|hpp)\\)" links "${readme}")
set(missing "")
set(count 0)
foreach(link IN LISTS links)
    string(LENGTH "${link}" length)
    math(EXPR length "${length} - 2")
    string(SUBSTRING "${link}" 1 ${length} path)  # between the parentheses
    math(EXPR count "${count} + 1")
    if(NOT EXISTS "${SOURCE}/${path}")
        list(APPEND missing "${path}")
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "README.md links to no file: the pattern no longer matches")
endif()
if(missing)
    message(FATAL_ERROR "README.md links to missing files: ${missing}")
endif()
message(STATUS "README.md: ${count} links, all there")
