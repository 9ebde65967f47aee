// The program's version, as the build gives it: what --version prints and recordings carry.
#pragma once

namespace hoofbeat {

const char* programVersion();

}  // namespace hoofbeat
