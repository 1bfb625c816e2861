// Export mark of the simulator's C++ interface.
#pragma once

#define TARVEXSIM_API __attribute__((visibility("default")))
