// QuillVaneSetup.exe: installs the extension package it carries.
#include "embedded_vsix.h"
#include "platform_win32.h"
#include "setup.h"

int wmain()
{
    loadDllsFromSystemFolderOnly(); // before anything can load a DLL
    Win32Platform platform;
    runSetup(platform, embeddedPackage());
    return 0; // every outcome has been shown to the user
}
