/*
 * upgradereturn.h - waiting for upgraded cameras to come back: after its upgrade a camera
 * reboots (or resets); search rounds, a few seconds apart, run until it answers again
 * with the same serial number, and the version it then reports is kept for its row.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "lxzepl/zepl_params.h"

class UpgradeReturn {
public:
    // windowMs: the answer window of a search round.
    explicit UpgradeReturn(int windowMs);

    // The upgrade of this camera ended well at nowMs: watch for its return. Its search
    // record from before (the device map's) tells a restarted camera from one that has
    // not gone down yet.
    void expect(const QString &serial, qint64 nowMs);
    // Called often (every turn of the event loop): notes dropped connections, starts a
    // search round when one is due and reads its answers when its window has passed.
    void poll(qint64 nowMs);

    bool waiting() const;
    // Every camera still awaited has been looked for in a whole round since its upgrade
    // ended (so a NotBack is never given without one look).
    bool eachLookedFor() const;
    bool isBack(const QString &serial) const;
    bool isExpected(const QString &serial) const { return cameras_.contains(serial); }
    // The version the camera reported when it came back.
    QString version(const QString &serial) const;

private:
    struct Camera {
        _tag_wqs_lan_search_userdata_s before;
        qint64 expectedAtMs = 0;
        bool gone = false;   // missed a round or lost its connection since the upgrade ended
        bool back = false;
        bool lookedFor = false;
        QString version;
    };
    void readRound();
    static bool restarted(const Camera &camera, const _tag_wqs_lan_search_userdata_s &now);

    int windowMs_;
    int periodMs_;
    QHash<QString, Camera> cameras_;
    qint64 roundStartMs_ = -1;  // the round whose answers are awaited, -1 when none
    qint64 nextRoundMs_ = 0;
};
