# SPDX-License-Identifier: MIT
# Configures the project `upward`, runs check_layers.cmake on its record, and expects
# it to fail with each of these findings and no other.
# Usage: cmake -D FIXTURE=<upward> -D BUILD=<folder> -D GENERATOR=<generator>
#              -D C_COMPILER=<compiler> -P expect_findings.cmake
cmake_minimum_required(VERSION 3.25)

set(expected
    "low_links (low) links high_flags (high), from a layer above its own"
    "low_includes (low) compiles with the include folder high/include (high), from a layer above its own"
    "low_gives (low) gives its users the include folder high/include (high), from a layer above its own"
    "low_objects (low) takes the objects of high_objects (high), from a layer above its own"
    "low_sources (low) compiles high/high.c (high), from a layer above its own"
    "low_root (low) compiles with the include folder ., which is in no layer"
    "low/relative.c (low) includes \"../high/include/high.h\", which is high/include/high.h (high), from a layer above its own"
    "stray is defined in stray, which is in no layer"
    "the layer folder missing does not exist"
)

file(REMOVE_RECURSE ${BUILD})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BUILD} -G ${GENERATOR}
            -D CMAKE_C_COMPILER=${C_COMPILER}
    RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "expect_findings: ${FIXTURE} does not configure:\n${output}")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -D LAYERS=${FIXTURE}/layers.txt -D RECORD=${BUILD}/uses.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
    RESULT_VARIABLE checked OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "check_layers.cmake said:\n${output}")
if(checked EQUAL 0)
    message(FATAL_ERROR "expect_findings: check_layers.cmake passed the uses against the layers")
endif()

string(REGEX MATCHALL "\ncheck_layers: [^\n]*" lines "\n${output}")
set(found "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\ncheck_layers: " "" finding "${line}")
    list(APPEND found "${finding}")
endforeach()
set(missed ${expected})
set(unexpected ${found})
if(found)
    list(REMOVE_ITEM missed ${found})
    list(REMOVE_ITEM unexpected ${expected})
endif()
if(missed OR unexpected)
    list(JOIN missed "\n  " missed)
    list(JOIN unexpected "\n  " unexpected)
    message(FATAL_ERROR "expect_findings: missed:\n  ${missed}\nfound besides:\n  ${unexpected}")
endif()
list(LENGTH expected count)
message(STATUS "expect_findings: check_layers.cmake failed with the ${count} findings expected")
