# The program must not import user32.dll: the loader would resolve that import
# before the program bars its own folder from DLL searches, so MessageBoxW is
# looked up in the system folder's user32.dll when a box is shown.
#   cmake -DOBJDUMP=... -DPROGRAM=... -P imports.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
message(STATUS "${imports}")
if(NOT imports MATCHES "KERNEL32.dll")
    message(FATAL_ERROR "no import table read from ${PROGRAM}")
endif()
string(TOLOWER "${imports}" lower)
if(lower MATCHES "user32")
    message(FATAL_ERROR "${PROGRAM} imports user32.dll")
endif()
