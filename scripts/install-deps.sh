#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing need. Does nothing when
# they are all present; otherwise needs root.
set -euo pipefail

packages=(
    cmake ninja-build g++   # the build
    gcc pkg-config          # the test of the installed library
    libtomlplusplus-dev     # machine files of the simulator
    libgtest-dev            # the tests
    bash-completion         # the test of the bash completions (its helpers)
    desktop-file-utils appstream  # the checks of the .desktop file and the AppStream metadata
    man-db                  # the check of the man pages (man --warnings, lexgrog)
    libbenchmark-dev        # the benchmarks
    clang libclang-rt-14-dev  # the fuzz targets (libFuzzer)
    pci.ids                 # device names for the registry generated on Linux
    qt6-base-dev fonts-dejavu-extra  # the bench utility, and the font of its dialogs
    librsvg2-bin            # its icon test: the SVG drawn as the PNGs are
    libx11-dev              # its Caps Lock and Num Lock indicators and its window on X11
    xvfb xauth              # a virtual display for it where there is none
    openbox xdotool x11-utils  # its real-window tests: a window manager, keys, geometry
    pciutils                # lspci, which the scan is compared with
    python3 python3-pytest python3-pip  # the Python package's tests, and its pip install
    clang-format            # the format check
    dpkg-dev debhelper      # the Debian packages of debian/ (dpkg-buildpackage, dh)
    dh-python pybuild-plugin-pyproject  # their Python package, built by pybuild
    lintian debootstrap piuparts  # their test: lintian, a throwaway Debian root, piuparts
    qemu-system-x86 cpio    # the tests on a real kernel under QEMU (its guest comes from
                            # Debian's kernel and busybox-static packages, fetched by them)
    g++-mingw-w64-i686-win32 binutils-mingw-w64-i686  # the 32-bit Windows build
    g++-mingw-w64-i686-posix  # its tests (GoogleTest needs std::thread and std::mutex)
    googletest              # GoogleTest's sources, built for Windows
    wine wine32             # its tests (wine32 needs the i386 architecture)
    llvm lld                # Ortex_32.lib for MSVC-rule linkers (llvm-dlltool, llvm-lib,
                            # lld-link), and its test: a client built by clang and lld-link
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing; run as root to install them: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
