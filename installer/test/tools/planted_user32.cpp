// A user32.dll as a web page could drop beside a downloaded program: when
// loaded it creates the file named by QUILLVANE_PLANTED_MARK and ends the
// process with status 66, so a test sees at once that it was loaded.
#include <windows.h>

#include "record.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        appendToFile(environmentValue(L"QUILLVANE_PLANTED_MARK").c_str(), "loaded\n");
        ExitProcess(66);
    }
    return TRUE;
}
