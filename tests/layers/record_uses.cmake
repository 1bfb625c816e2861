# SPDX-License-Identifier: MIT
# What each target of a build uses, one line each, for check_layers.cmake:
#   root|<source folder>            binary|<build folder>
#   target|<target>|<its folder, relative to the source folder>
#   link|<target>|<target it links>          (LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES)
#   objects|<target>|<target whose objects it takes>
#   source|<target>|<source file>
#   include|<target>|<folder it compiles with>     (INCLUDE_DIRECTORIES, with what
#   interface|<target>|<folder it gives its users>  its links bring, as evaluated)
# Only targets defined in the source folder are recorded; what they link from
# elsewhere (imported packages, system libraries) is outside the layers.

function(tarvex_record_uses_of_folder folder out)
    set(lines "")
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(dir ${target} SOURCE_DIR)
        # Custom targets neither link nor compile.
        if(type STREQUAL "UTILITY")
            continue()
        endif()
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE ours)
        if(NOT ours)
            continue()
        endif()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
        string(APPEND lines "target|${target}|${relative}\n")

        # Link items may be wrapped in generator expressions ($<LINK_ONLY:...>) and
        # interleaved with markers of the folder that added them (::@...): every
        # word of an item that names a target is a use of it.
        get_target_property(direct ${target} LINK_LIBRARIES)
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        set(used "")
        foreach(item IN LISTS direct interface)
            string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${item}")
            foreach(word IN LISTS words)
                if(TARGET ${word})
                    get_target_property(aliased ${word} ALIASED_TARGET)
                    if(aliased)
                        set(word ${aliased})
                    endif()
                    list(APPEND used ${word})
                endif()
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES used)
        foreach(library IN LISTS used)
            string(APPEND lines "link|${target}|${library}\n")
        endforeach()

        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(sources ${target} SOURCES)
            foreach(source IN LISTS sources)
                if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
                    string(APPEND lines "objects|${target}|${CMAKE_MATCH_1}\n")
                elseif(NOT source MATCHES "\\$<")
                    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
                    string(APPEND lines "source|${target}|${source}\n")
                endif()
            endforeach()
            string(APPEND lines "include|${target}|$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\ninclude|${target}|>\n")
        endif()
        string(APPEND lines "interface|${target}|$<JOIN:$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>,\ninterface|${target}|>\n")
    endforeach()

    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        tarvex_record_uses_of_folder(${subfolder} sublines)
        string(APPEND lines "${sublines}")
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Writes the record to `file` when the build system is generated, once every target
# is defined and the include folders can be evaluated.
function(tarvex_record_uses file)
    tarvex_record_uses_of_folder(${PROJECT_SOURCE_DIR} lines)
    file(GENERATE OUTPUT ${file}
        CONTENT "root|${PROJECT_SOURCE_DIR}\nbinary|${PROJECT_BINARY_DIR}\n${lines}")
endfunction()
