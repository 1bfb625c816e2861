// SPDX-License-Identifier: MIT
// Export mark of the simulator's C++ interface.
#pragma once

#if defined(_WIN32)
#if defined(TARVEXSIM_BUILDING)
#define TARVEXSIM_API __declspec(dllexport)
#else
#define TARVEXSIM_API __declspec(dllimport)
#endif
#else
#define TARVEXSIM_API __attribute__((visibility("default")))
#endif
