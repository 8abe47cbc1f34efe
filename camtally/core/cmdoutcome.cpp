/*
 * cmdoutcome.cpp - naming and deriving the machine-readable end of a command.
 */
#include "cmdoutcome.h"

#include <iterator>

#include "lxzepl/zepl_types.h"
#include "zepl_sdk.h"

namespace {

// Indexed by CmdOutcome::Kind, so the order must follow the enum exactly.
const char *const kKindNames[] = {"ok",      "NotConnected",   "Timeout", "Refused",     "ConnectionLost",
                                  "AuthFail", "FileVersionInvalid", "Aborted", "NotInDeviceMap", "InvalidParam",
                                  "NotBack", "Failed"};
// This catches a count mismatch only, not two names swapped.
static_assert(std::size(kKindNames) == CmdOutcome::Failed + 1, "a name for every kind");

// The library's own codes lie between success and this; anything else is the camera's.
constexpr int kLastLibraryCode = 121;

// Codes from ZEPL_OK up to kLastLibraryCode belong to the library; any other code except 0 and
// ZEPL_OK is the camera's own result, for example 151 gives Refused(151).
bool isCameraCode(int code)
{
    return code != ZEPL_OK && (code < ZEPL_OK || code > kLastLibraryCode) && code != 0;
}

} // namespace

QString CmdOutcome::kindName() const
{
    // No range check: kind must be a valid Kind value.
    return QString::fromLatin1(kKindNames[kind]);
}

QString CmdOutcome::text() const
{
    QString out = kindName();
    // The code is left out for Ok, so Ok with code 5 and followUp "reset" reads "ok; reset".
    if (code != 0 && kind != Ok)
        out += QStringLiteral("(%1)").arg(code);
    if (!step.isEmpty())
        out += QStringLiteral(" at ") + step;
    if (!followUp.isEmpty())
        out += QStringLiteral("; ") + followUp;
    return out;
}

CmdOutcome CmdOutcome::of(Kind kind, int code, const QString &step)
{
    CmdOutcome outcome;
    outcome.kind = kind;
    outcome.code = code;
    outcome.step = step;
    return outcome;
}

// The order of checks matters. The three LXt_Error cases win first, then camera result codes, then
// no-response. A no-response on a channel that is still connected reads as Timeout, and on a
// dropped one as ConnectionLost.
CmdOutcome CmdOutcome::fromDeviceCall(int lxError, int libraryResult, int connectStatus)
{
    if (lxError == LXt_Success)
        return of(Ok);
    if (lxError == LXt_NotConnected)
        return of(NotConnected);
    if (lxError == LXt_InvalidParam)
        return of(InvalidParam);
    if (isCameraCode(libraryResult))
        return of(Refused, libraryResult);
    if (libraryResult == ZEPL_ERR_NO_RESPONSE)
        return of(connectStatus == ChannelConnected ? Timeout : ConnectionLost, libraryResult);
    if (libraryResult == ZEPL_ERR_PARAM || libraryResult == ZEPL_ERR_HANDLE || connectStatus != ChannelConnected)
        return of(NotConnected, libraryResult);
    return of(Failed, libraryResult);
}

CmdOutcome CmdOutcome::fromConnectStatus(int connectStatus)
{
    if (connectStatus == ChannelConnected)
        return of(Ok);
    if (connectStatus == ChannelAuthFailed)
        return of(AuthFail);
    if (connectStatus == ChannelConnecting)
        return of(Timeout);
    // Any other status becomes NotConnected, with the status kept as the code.
    return of(NotConnected, connectStatus);
}

void registerCmdOutcomeType()
{
    qRegisterMetaType<CmdOutcome>("CmdOutcome");
}
