/*
 * Joins the build's macros into one version line, with fallbacks when undefined.
 */
#include "platform/app/version.h"

#ifndef NB_VERSION
#define NB_VERSION "0.0.0"
#endif
#ifndef NB_BUILD_ID
#define NB_BUILD_ID "dev"
#endif

namespace nb {

std::string VersionText() {
    return "nightblade " NB_VERSION " (build " NB_BUILD_ID ")";
}

}  // namespace nb
