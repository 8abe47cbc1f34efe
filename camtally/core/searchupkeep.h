/*
 * searchupkeep.h - search rounds and connection upkeep: adds newly answering cameras to
 * the device map and has the worker connect them, reconnects cameras that moved, and
 * disconnects, then forgets, cameras that stopped answering. Runs on one thread (the GUI
 * or command-line thread); commands go to the worker through IPCEvent.
 */
#pragma once

#include <QList>
#include <QObject>
#include <cstdint>
#include <functional>

#include "lxzepl/zepl_params.h"

class SearchUpkeep final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchUpkeep)

public:
    static constexpr uint64_t kAgeingLimitMs = 32000;
    static constexpr int kAnswerWindowMs = 3000;

    explicit SearchUpkeep(QObject *parent = nullptr);

    // One round: sends the search command now and processes the answers after the window
    // (a single-shot timer on this object's thread), then emits roundProcessed.
    void startRound(int answerWindowMs = kAnswerWindowMs);
    // Processing of one round's answers (what startRound does when the window ends);
    // emits roundProcessed when done.
    void processResults();
    void processResults(const QList<_tag_wqs_lan_search_userdata_s> &records);

    // Only records this accepts take part in processing (the command line's target
    // selection); others are ignored as if they had not answered. Default: all.
    void setRecordFilter(std::function<bool(const _tag_wqs_lan_search_userdata_s &)> accept);

Q_SIGNALS:
    void roundProcessed();

private:
    std::function<bool(const _tag_wqs_lan_search_userdata_s &)> accept_;
    void addOrRefresh(const _tag_wqs_lan_search_userdata_s &record);
    void ageDevices();
};
