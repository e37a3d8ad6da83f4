# Every file that README.md and the documents of docs/ link to or show (pictures, sources,
# the changelog, one another) exists, and README.md links every document of docs/.
#
#     cmake -DSOURCE=<source dir> -P readme_links.cmake

file(GLOB documents RELATIVE "${SOURCE}" "${SOURCE}/docs/*.md")
set(missing "")
set(count 0)
foreach(document IN ITEMS README.md ${documents})
    file(READ "${SOURCE}/${document}" text)
    get_filename_component(folder "${SOURCE}/${document}" DIRECTORY)
    # Link targets, "(path.ext)" or "(path.ext#anchor)"; no brackets, which CMake's lists
    # would take as grouping.
    string(REGEX MATCHALL "\\([A-Za-z0-9_./-]+\\.(png|md|cpp|hpp|py)(#[a-z0-9-]+)?\\)" links
           "${text}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\(([^)#]*).*$" "\\1" path "${link}")
        math(EXPR count "${count} + 1")
        if(NOT EXISTS "${folder}/${path}")
            list(APPEND missing "${document}: ${path}")
        endif()
    endforeach()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "the documents link to no file: the pattern matches none of their links")
endif()
file(READ "${SOURCE}/README.md" readme)
foreach(document IN LISTS documents)
    string(FIND "${readme}" "(${document}" at)
    if(at EQUAL -1)
        list(APPEND missing "README.md does not link ${document}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "missing: ${missing}")
endif()
message(STATUS "README.md and docs/: ${count} links, all there")
