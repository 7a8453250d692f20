# Fails the build when the setup program links libstdc++'s exception machinery
# after all: its own throw helpers (functexcept.o) or __cxa_throw.
# src/no_exceptions.cpp replaces the helpers; this notices when that stops
# working, which the link itself does not.
# Usage: cmake -DMAP=<linker map> -P check-no-throw.cmake
file(READ "${MAP}" map)
# The map's list of archive members names, under each, what it was taken for.
string(REGEX MATCH "[^\n]*\\((functexcept\\.o|eh_throw\\.o)\\)\n[^\n]*" pulled "${map}")
if(pulled)
    message(FATAL_ERROR
        "${MAP}: the program links libstdc++'s exception machinery (over 100 KB):\n${pulled}\n"
        "src/no_exceptions.cpp no longer replaces the throw helper named there: "
        "add it to the list, or avoid the call.")
endif()
