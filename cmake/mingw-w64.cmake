# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64).
# TESSMOLD_WIN_DEPS: the folder the Windows builds of Tcl/Tk, ImageMagick and GoogleTest were
# installed into (scripts/windows.sh passes it); searched before the mingw system folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The posix variant: its C++ library has std::mutex and std::thread, which GoogleTest uses.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects read this file again; hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSMOLD_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH ${TESSMOLD_WIN_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(TESSMOLD_WIN_DEPS)
  # pkg-config finds the Windows Magick++, never the machine's own.
  set(ENV{PKG_CONFIG_LIBDIR} ${TESSMOLD_WIN_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
