# SPDX-License-Identifier: MIT
# A file compressed as Debian keeps documentation: at the best level, with no name
# or time stamp inside, so that every build makes the same bytes. `target` builds
# it with the rest.
function(tarvex_gzip target input output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9n -c ${input} > ${output}
        DEPENDS ${input})
    add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
