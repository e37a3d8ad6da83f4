# The background model's AVX2 unit must define no code that another unit could also define:
# the linker keeps one copy of an inline function that several units emit (a weak symbol),
# maybe this unit's AVX2 build of it, which a processor without AVX2 cannot run. Only the
# kernel's two entry points may be visible (and, in the sanitizers' builds, the unwinder's
# data).
#
#   cmake -DNM=nm -DOBJECTS=file.o -P avx2_unit.cmake

execute_process(COMMAND "${NM}" --defined-only --extern-only --demangle ${OBJECTS}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${OBJECTS}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(entries 0)
foreach(line IN LISTS lines)
    # The unwinder's pointer to its personality routine, data that is the same everywhere.
    if(line STREQUAL "" OR line MATCHES ":$" OR line MATCHES " V DW\\.ref\\.__gxx_personality_v0$")
        continue()
    endif()
    if(line MATCHES " T app::model_kernel::eight::(learnRows|backgroundRows)\\(")
        math(EXPR entries "${entries} + 1")
    else()
        message(SEND_ERROR "the AVX2 unit defines a symbol other units can see: ${line}")
    endif()
endforeach()
if(NOT entries EQUAL 2)
    message(FATAL_ERROR "the AVX2 unit's two entry points were not found in: ${symbols}")
endif()
