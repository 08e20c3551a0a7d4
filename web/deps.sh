#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, Bullet, SQLite, libsndfile) with
# Emscripten from Debian's source packages - the same versions the native build uses - into a
# cache outside the tree, keyed by those versions and by this recipe. A second run with the same
# versions finds the cache and does nothing. Prints the cache folder (and nothing else) on stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export NODE_PATH=/usr/share/nodejs  # Debian's emcc needs Debian's acorn, whatever node is on PATH

# Source package of each library, named after the -dev package the native build installs.
declare -A SOURCE=([libsdl2-dev]=libsdl2 [libbullet-dev]=bullet [libsqlite3-dev]=sqlite3
  [libsndfile1-dev]=libsndfile)
DEVS=(libsdl2-dev libbullet-dev libsqlite3-dev libsndfile1-dev)

version_of() { dpkg-query -W -f='${source:Version}' "$1"; }

key="emscripten=$(dpkg-query -W -f='${Version}' emscripten)"
for d in "${DEVS[@]}"; do key+=" ${SOURCE[$d]}=$(version_of "$d")"; done
key+=" recipe=$(cat "$here/deps.sh" "$here"/deps/* | sha256sum | cut -c1-16)"
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/strikeline-web
prefix="$cache_root/deps-$(echo "$key" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.complete" ]; then
  echo "==> web libraries: cached ($prefix)" >&2
  echo "$prefix"
  exit 0
fi

have_deb_src() {
  grep -Eqs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources
}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! have_deb_src; then
  # The same archives the binaries come from, for their sources.
  echo "==> adding deb-src entries for the archives in use" >&2
  entries=$(for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -n '/^Types:/s/.*/Types: deb-src/p;/^Types:/!p' "$f"
    echo
  done)
  [ -n "$entries" ] && printf '%s\n' "$entries" | $sudo tee /etc/apt/sources.list.d/strikeline-deb-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | $sudo tee -a /etc/apt/sources.list.d/strikeline-deb-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi

echo "==> building the web libraries into $prefix (once per version: $key)" >&2
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
cd "$work"
for d in "${DEVS[@]}"; do
  src=${SOURCE[$d]}
  ver=$(version_of "$d")
  # apt checks every downloaded file against the archive's signed index; --no-check only skips
  # the uploader's own signature on the .dsc, whose keyring is not installed here.
  apt-get source --download-only -qq "$src=$ver" >/dev/null 2> >(grep -v "unsandboxed as root" >&2)
  dpkg-source --no-check -x "${src}_${ver#*:}.dsc" "$src" >/dev/null
done

# SQLite: only the amalgamation is needed; its generator is a host build step.
(cd sqlite3 && ./configure --disable-tcl --disable-readline >/dev/null && make -s sqlite3.c >/dev/null) >&2

# The header-only libraries come straight from the host's Debian packages.
for h in glm nlohmann fmt spdlog CLI stb; do ln -s "/usr/include/$h" "$prefix/include/$h"; done

jobs=${JOBS:-$(nproc)}
emcmake cmake -S "$here/deps" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSDL_SRC="$work/libsdl2" -DBULLET_SRC="$work/bullet" -DSQLITE_SRC="$work/sqlite3" \
  -DSNDFILE_SRC="$work/libsndfile" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null 2>&1
cmake --build build -j "$jobs" >&2
cmake --install build >/dev/null
# Package files in the form the native build's pkg-config lookups expect.
mkdir -p "$prefix/lib/pkgconfig"
pc() {  # name, cflags, libs
  printf 'Name: %s\nDescription: %s for the browser build\nVersion: 0\nCflags: %s\nLibs: %s\n' \
    "$1" "$1" "$2" "$3" >"$prefix/lib/pkgconfig/$1.pc"
}
pc bullet "-I$prefix/include/bullet" "$prefix/lib/libbullet.a"
pc sndfile "-I$prefix/include" "$prefix/lib/libsndfile.a"
pc stb "-I$prefix/include/stb -I$prefix/include" ""
echo "$key" >"$prefix/.complete"
echo "$prefix"
