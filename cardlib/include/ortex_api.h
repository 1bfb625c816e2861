// SPDX-License-Identifier: MIT
/* Calling convention and export marks of the Ortex_32 interface. */
#ifndef ORTEX_API_H
#define ORTEX_API_H

#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define ORTEX_CALL __stdcall
#else
#define ORTEX_CALL
#endif

#if defined(_WIN32)
#if defined(ORTEX_BUILDING)
/* Ortex_32.def exports each operation under its names and ordinal. */
#define ORTEX_API
#else
#define ORTEX_API __declspec(dllimport)
#endif
#else
#define ORTEX_API __attribute__((visibility("default")))
#endif

#endif
