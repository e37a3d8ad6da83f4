# The kit draws into the images it is given, so a const image is refused at compile time,
# while the same call on a region of a writable image compiles. Each snippet is compiled on
# its own; the refused one must fail for want of a call that takes a const image, not for
# another reason.
#
#     cmake -DCXX=compiler -DINCLUDES="dir|dir" -DWORK=dir -P const_target.cmake

string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
set(flags -std=c++17 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
    list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

function(compile name body)
    file(WRITE "${WORK}/${name}.cpp" "#include <tirn/tirn.hpp>\n${body}\n")
    execute_process(COMMAND "${CXX}" ${flags} "${WORK}/${name}.cpp"
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    set(result "${result}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
endfunction()

compile(region "void f(cv::Mat& m) { tirn::text(m(cv::Rect(0, 0, 4, 4)), 0, 0, \"x\"); }")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "a region of a writable image was refused:\n${errors}")
endif()

foreach(call "tirn::text(m, 0, 0, \"x\")" "tirn::rect(m, 0, 0, 4, 4, 0, 0)"
             "tirn::beginRow(m, 0, 0)")
    compile(const "void f(const cv::Mat& m) { ${call}; }")
    if(result EQUAL 0)
        message(FATAL_ERROR "a const image was accepted: ${call}")
    endif()
    if(NOT errors MATCHES "no matching function for call|discards qualifiers")
        message(FATAL_ERROR "${call} failed for another reason:\n${errors}")
    endif()
endforeach()
