/*
 * Returns the version string that the build supplies as a macro.
 */
#include "program/version.hpp"

namespace hoofbeat {

const char* programVersion() { return HOOFBEAT_VERSION; }

}  // namespace hoofbeat
