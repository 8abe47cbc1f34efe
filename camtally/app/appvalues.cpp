// appvalues.cpp - the version string and the run state.
#include "appvalues.h"

#ifndef CAMTALLY_VERSION
#error "the build defines CAMTALLY_VERSION"
#endif

namespace appvalues {

QString programVersion()
{
    return QStringLiteral(CAMTALLY_VERSION);
}

RunState &runState()
{
    static RunState state;
    return state;
}

} // namespace appvalues
