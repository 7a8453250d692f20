// What the setup program may take from the toolchain, by the Debian package
// that holds the linked file, with the notice each asks to travel with the
// binary; and the DLLs it may import because every Windows has them. A file
// from any other package, or another DLL, fails the release until it is
// listed here with its notice.
export const linkedComponents = [
  {
    name: "MinGW-w64 runtime",
    packages: ["mingw-w64-x86-64-dev"],
    licenses: ["ZPL-2.1"],
    // The Debian copyright file lists the parts (gdtoa, winpthreads, ...)
    // under their own permissive licences; it travels whole.
    licenseNote: "parts under other permissive licences, as its notice lists them",
    notice: { file: "/usr/share/doc/mingw-w64-x86-64-dev/copyright" },
  },
  {
    name: "GCC runtime libraries",
    packages: ["gcc-mingw-w64-x86-64-posix", "g++-mingw-w64-x86-64-posix"],
    licenses: ["GPL-3.0-or-later WITH GCC-exception-3.1"],
    // The runtime libraries' licence and the exception that lets them be
    // linked into any program; the rest of the file is about the compiler.
    notice: {
      file: "/usr/share/doc/gcc-mingw-w64-x86-64-posix/copyright",
      excerpts: [
        { from: "The following runtime libraries are licensed under the terms of the", to: " - libvtv" },
        { from: "GCC RUNTIME LIBRARY EXCEPTION", to: "requirements of the license of GCC." },
      ],
    },
  },
];

export const systemDlls = ["ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll", "SHELL32.dll"];
