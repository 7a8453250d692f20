# Two clean builds of the setup program, in folders with different paths,
# must give byte-identical programs, equal to the one the tests ran.
#   cmake -DSOURCE=... -DTOOLCHAIN=... -DEMBEDDED_VSIX=... -DWORK=... -DREFERENCE=... [-DLAUNCH_LIMIT=...]
#         -P reproducible.cmake
# LAUNCH_LIMIT is the reference's QUILLVANE_LAUNCH_LIMIT_SECONDS, if any.
file(REMOVE_RECURSE "${WORK}")
foreach(dir "a" "second build, longer path")
    set(build "${WORK}/${dir}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}"
            -DCMAKE_BUILD_TYPE=Release "-DEMBEDDED_VSIX=${EMBEDDED_VSIX}"
            "-DQUILLVANE_LAUNCH_LIMIT_SECONDS=${LAUNCH_LIMIT}"
        OUTPUT_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
        execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target QuillVaneSetup
            OUTPUT_QUIET RESULT_VARIABLE failed)
    endif()
    if(failed)
        message(FATAL_ERROR "build in ${build} failed")
    endif()
    list(APPEND programs "${build}/QuillVaneSetup.exe")
endforeach()
list(APPEND programs "${REFERENCE}")
list(GET programs 0 first)
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}" "${program}" RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${program} differs from ${first}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "identical: ${programs}")
