#!/usr/bin/env bash
# Builds tessmoldgui for 64-bit Windows on Debian 12 and assembles dist/tessmoldgui-win64/
# and dist/tessmoldgui-win64.zip.
#   bash scripts/windows.sh          installs what it needs, builds, assembles
#   bash scripts/windows.sh --test   the same, then runs the Windows tests under Wine (needs a
#                                    display: scripts/test.sh calls it with its Xvfb)
# Tcl/Tk, ImageMagick and its coders (libpng, libjpeg-turbo, libwebp, libtiff; zlib from
# libz-mingw-w64-dev) and GoogleTest are built from Debian's own sources once, into
# ${XDG_CACHE_HOME:-$HOME/.cache}/tessmold-win/<key>, and reused while the archive's source
# versions stay the same.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-}
jobs=$(nproc)
host=x86_64-w64-mingw32
sysroot=/usr/$host
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

say() { echo "windows.sh: $*" >&2; }

# --- packages ---
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest cmake make pkg-config nasm
          dpkg-dev xz-utils zip)
# The display and xdotool come with deps.sh --test below.
[ "$mode" = "--test" ] && packages+=(wine wine64)
bash scripts/deps.sh "${packages[@]}"

# --- source entries ---
# apt-get source needs deb-src entries; when none are configured, make them from the deb
# entries already there, so that no archive is named here.
if ! apt-get indextargets --format '$(CREATED_BY)' | grep -qx Sources; then
  srcfile=/etc/apt/sources.list.d/tessmold-deb-src.sources
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*[Nn]o/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
  } | $sudo tee "$srcfile" >/dev/null
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
  done | $sudo tee /etc/apt/sources.list.d/tessmold-deb-src.list >/dev/null
  $sudo apt-get update
fi
sources=(tcl8.6 tk8.6 imagemagick libpng1.6 libjpeg-turbo libwebp tiff)
srcversions() { apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u; }
if [ -z "$(srcversions tcl8.6)" ]; then $sudo apt-get update; fi

# --- the cache key: what the archive lists, our patches, the compilers ---
gtestver=$(dpkg-query -W -f='${Version}' googletest)
keytext=$(
  for s in "${sources[@]}"; do echo "$s $(srcversions "$s" | tr '\n' ' ')"; done
  echo "googletest $gtestver"
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  cat scripts/patches/*.patch cmake/mingw-w64.cmake
  sed -n '/^# --- dependencies ---$/,/^# --- end of dependencies ---$/p' "$0"
)
key=$(printf '%s\n' "$keytext" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tessmold-win/$key
prefix=$cache/prefix

# --- dependencies ---
# Fetches the newest version of source package $1 that the archive serves into $2.
fetchsource() {
  local ver
  mkdir -p "$2"
  for ver in $(srcversions "$1" | sort -r -V); do
    if (cd "$2" && apt-get source -qq "$1=$ver" >"$1.log" 2>&1); then
      echo "$1 $ver" >>"$cache/versions"
      return 0
    fi
  done
  say "no source of $1 could be fetched"; cat "$2/$1.log" >&2
  return 1
}
srcdir() { find "$work/src/$1" -mindepth 1 -maxdepth 1 -type d | head -1; }
cmakedep() {  # cmakedep SOURCE BUILD ARGS...: a static library with CMake
  local src=$1 build=$2; shift 2
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DTESSMOLD_WIN_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1
  cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1
  cmake --install "$build" >>"$build.log" 2>&1
}
buildtcltk() {
  local tcl tk
  tcl=$(srcdir tcl8.6); tk=$(srcdir tk8.6)
  mkdir -p "$work/tcl" "$work/tk"
  # Tcl links zlib from libz-mingw-w64-dev into tcl86.dll instead of the prebuilt zlib1.dll
  # its source carries.
  (cd "$work/tcl" && "$tcl/win/configure" --host=$host --enable-64bit --prefix="$prefix" &&
     sed -i -e "s|\$(shell \$(CYGPATH) '\${ZLIB_DIR_NATIVE}/win64/libz.dll.a')|$sysroot/lib/libz.a|" \
            -e 's|^ZLIB_DLL_FILE\t*=.*|ZLIB_DLL_FILE =|' Makefile &&
     make -j"$jobs" && make install) >"$work/tcl.log" 2>&1
  (cd "$work/tk" && "$tk/win/configure" --host=$host --enable-64bit --prefix="$prefix" \
     --with-tcl="$work/tcl" && make -j"$jobs" && make install) >"$work/tk.log" 2>&1
}
buildpng() {
  mkdir -p "$work/png"
  (cd "$work/png" && "$(srcdir libpng1.6)/configure" --host=$host --prefix="$prefix" \
     --disable-shared --enable-static CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib" &&
     make -j"$jobs" && make install) >"$work/png.log" 2>&1
}
buildjpeg() {
  cmakedep "$(srcdir libjpeg-turbo)" "$work/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
}
buildwebp() {
  cmakedep "$(srcdir libwebp)" "$work/webp" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
    -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF
}
buildtiff() {
  cmakedep "$(srcdir tiff)" "$work/tiff" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
    -Dtiff-docs=OFF -Dtiff-opengl=OFF -Dcxx=OFF -Dwebp=OFF -Dzstd=OFF -Dlzma=OFF -Djbig=OFF \
    -Dlerc=OFF -Dlibdeflate=OFF -Djpeg12=OFF
}
buildmagick() {
  local im
  im=$(srcdir imagemagick)
  # Debian's security fix leaves three slips in Windows-only code (two that stop it compiling,
  # a stray ";" that makes every real-path lookup fail).
  patch -d "$im" -p1 <"$root/scripts/patches/imagemagick-utility-private-h.patch" >/dev/null
  mkdir -p "$work/magick"
  # Quantum depth 16 without HDRI, as Debian's libmagick++-6.q16 on Linux: the same colours.
  (cd "$work/magick" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$sysroot/lib/pkgconfig" PKG_CONFIG_PATH="" \
     "$im/configure" --host=$host CC=$host-gcc-posix CXX=$host-g++-posix --prefix="$prefix" --disable-shared --enable-static \
     --with-quantum-depth=16 --disable-hdri --disable-openmp --disable-opencl --disable-docs \
     --without-modules --without-perl --without-x --without-bzlib --without-zstd \
     --without-fftw --without-flif --without-fpx --without-djvu --without-fontconfig \
     --without-freetype --without-raqm --without-heic --without-jbig --without-jxl \
     --without-lcms --without-openjp2 --without-lqr --without-lzma --without-openexr \
     --without-pango --without-raw --without-rsvg --without-wmf --without-xml --without-gslib \
     --without-gvc --without-dps --without-autotrace \
     --with-png --with-jpeg --with-tiff --with-webp --with-zlib \
     CPPFLAGS="-I$prefix/include -I$sysroot/include" LDFLAGS="-L$prefix/lib -L$sysroot/lib" &&
     sed -i 's/^LIBS = .*/& -lws2_32/' Makefile &&  # its programs link the socket calls too
     make -j"$jobs" && make install) >"$work/magick.log" 2>&1
  # A coder whose library configure missed would leave pictures of that kind unreadable.
  local coder
  for coder in PNG 'JPEG v1' TIFF WEBP ZLIB; do
    grep -Eq "^ +$coder +--with-[a-z]+=yes[[:space:]]+yes" "$work/magick.log" ||
      { echo "ImageMagick was configured without $coder" >>"$work/magick.log"; return 1; }
  done
}
buildgtest() {
  cmakedep /usr/src/googletest "$work/gtest"
}
# Runs the named build steps one after the other; on failure shows the end of their logs.
steps() {
  local s
  for s in "$@"; do
    if ! "build$s"; then
      say "building $s failed; the end of its logs:"
      tail -n 30 "$work"/*.log >&2
      return 1
    fi
  done
}
# --- end of dependencies ---

if [ ! -f "$cache/complete" ]; then
  say "building the Windows dependencies into $cache"
  rm -rf "${cache%/*}"/*/  # builds for other source versions are stale

  mkdir -p "$cache"
  work=$cache/work
  for s in "${sources[@]}"; do fetchsource "$s" "$work/src/$s"; done
  steps tcltk & tcltkpid=$!
  steps gtest & gtestpid=$!
  ( steps png & a=$!; steps jpeg & b=$!; steps webp & c=$!
    wait $a && wait $b && wait $c && steps tiff magick ) & magickpid=$!
  ok=1
  wait $tcltkpid || ok=0
  wait $gtestpid || ok=0
  wait $magickpid || ok=0
  [ $ok -eq 1 ] || exit 1
  rm -rf "$work"
  touch "$cache/complete"
fi
say "dependencies: $(tr '\n' ';' <"$cache/versions")"

# --- the program ---
# The cache remembers where pkg-config found Magick++: start anew when the dependencies moved.
if [ -f build-win/CMakeCache.txt ] &&
   ! grep -qx "MAGICKXX_PREFIX:INTERNAL=$prefix" build-win/CMakeCache.txt; then
  rm -rf build-win/CMakeCache.txt build-win/CMakeFiles
fi
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DTESSMOLD_WIN_DEPS="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="env;WINEPREFIX=$root/build-win/wineprefix;WINEDEBUG=-all;wine" \
  -DTCL_INCLUDE_PATH="$prefix/include" -DTK_INCLUDE_PATH="$prefix/include" \
  -DTCL_LIBRARY="$prefix/lib/libtcl86.dll.a" -DTK_LIBRARY="$prefix/lib/libtk86.dll.a" >/dev/null
cmake --build build-win -j"$jobs"

# --- the folder and its zip ---
dist=dist/tessmoldgui-win64
rm -rf "$dist" "$dist.zip"
cmake --install build-win --prefix "$dist" --strip >/dev/null
(cd dist && zip -qr tessmoldgui-win64.zip tessmoldgui-win64)
say "built $dist and $dist.zip"

# --- the tests, under Wine ---
if [ "$mode" = "--test" ]; then
  [ -n "${DISPLAY:-}" ] || { say "--test needs a display (scripts/test.sh starts Xvfb)"; exit 1; }
  # The native build's converter and window closer, which the Windows tests compare with.
  bash scripts/deps.sh --test
  cmake -S . -B build >/dev/null
  cmake --build build -j"$jobs" --target convertpicture wmclose
  # A Wine prefix of our own, so that stopping its wineserver stops nobody else's programs.
  export WINEPREFIX=$root/build-win/wineprefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p || true  # stays up between programs: each one then starts in about a second
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wine wineboot --init >/dev/null 2>&1  # makes the prefix on the first run
  ctest --test-dir build-win --output-on-failure -j"$jobs"
fi
