/*
 * batchchecks.cpp - the checks of a batch plan that need the targets the search found:
 * made after the search and before anything is sent to a camera.
 */
#include "batchplan.h"

#include "addresschecks.h"
#include "ipccommand.h"
#include "ipv4.h"

namespace {

QStringList withoutSecondModel(const QList<SearchRecord> &targets)
{
    // Collects the serial of each target whose second model field reads as empty text.
    QStringList serials;
    for (const SearchRecord &t : targets)
        if (textField(t.model2, sizeof t.model2).isEmpty())
            serials << serialOf(t);
    return serials;
}

} // namespace

// Each refusal applies only to its own command, and the first to fail sets *error. An empty target
// list passes all of them.
bool BatchPlan::checkTargets(const QList<SearchRecord> &targets, QString *error) const
{
    // Mode 1 is what planSetIp stores for static. One static address is refused for two or more
    // targets and passes for one.
    if (command_ == CmdSetIP && !range_ && record_.intValue(QStringLiteral("mode")) == 1 && targets.size() > 1) {
        *error = QStringLiteral("set-ip static gives every target the same address, and %1 cameras are targeted: "
                                "select one camera, or use set-ip range START")
                     .arg(targets.size());
        return false;
    }
    // planSetIp checked a range only for one camera. Here the count of targets is known, so every
    // address it will hand out is checked.
    if (command_ == CmdSetIP && range_ &&
        !checkRange(record_.ipv4Value(QStringLiteral("address")), targets.size(),
                    record_.ipv4Value(QStringLiteral("submask")), record_.ipv4Value(QStringLiteral("gateway")),
                    record_.ipv4Value(QStringLiteral("dns")), error))
        return false;
    if (command_ == CmdUpgrade && !force_) {
        const QStringList unchecked = withoutSecondModel(targets);
        if (!unchecked.isEmpty()) {
            *error = QStringLiteral("%1 report no second model, so any firmware file passes their model check: "
                                    "give --force to upgrade them anyway, or leave them out of the targets")
                         .arg(unchecked.join(QLatin1String(", ")));
            return false;
        }
    }
    return true;
}

QStringList BatchPlan::warningsFor(const QList<SearchRecord> &targets, const QList<SearchRecord> &found) const
{
    // Only set-ip with static or range mode produces warnings; dhcp (mode 0) gives none.
    if (command_ != CmdSetIP || record_.intValue(QStringLiteral("mode")) == 0)
        return {};
    QList<QPair<QString, QString>> assigned;
    // The new addresses come from commandsFor's detail, so a range yields a different address per
    // target, the same as will be sent.
    for (const PlannedCommand &c : commandsFor(targets))
        assigned.append({c.serial, c.detail});
    QList<QPair<QString, QString>> inUse;
    // found holds every camera the search saw, not just the targets, so cameras left out of the
    // targets are compared too.
    for (const SearchRecord &r : found)
        inUse.append({serialOf(r), addressOf(r)});
    return addressInUseWarnings(assigned, inUse);
}
