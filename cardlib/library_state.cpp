#include "library_state.h"

namespace ortex {

LibraryState g_state;

}  // namespace ortex
