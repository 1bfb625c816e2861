#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compiler and linker launcher of the Windows tests: runs the -posix variant of the
# win32-threads compiler that CMake names, since GoogleTest needs std::thread and
# std::mutex. What ships is built with the win32-threads compilers.
set -euo pipefail
compiler=$1
shift
case $compiler in
*-win32) exec "${compiler%-win32}-posix" "$@" ;;
*) exec "$compiler" "$@" ;;
esac
