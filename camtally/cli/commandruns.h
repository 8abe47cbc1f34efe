/*
 * commandruns.h - what each command of camtally-cli does once the engine runs: search,
 * list, connect, act on the targets or record, and print the rows. Each returns the exit
 * status.
 */
#pragma once

#include <QString>

#include "batchplan.h"
#include "clioptions.h"
#include "clisession.h"
#include "lxzepl/zepl_types.h"

namespace cliexit {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
} // namespace cliexit

// "camtally-cli: TEXT" on standard error.
void printErr(const QString &text);
// The status of a run with rows: "no camera found" on standard error when there were
// neither targets nor rows; 0 only when every target succeeded.
int rowsStatus(bool allOk, int targets, int rows);

int runSearch(CliSession &session, const CliOptions &options);
int runUrls(CliSession &session, const CliOptions &options);
int runStatus(CliSession &session, const CliOptions &options);
int runBatch(CliSession &session, const CliOptions &options, const BatchPlan &plan);

struct RecordRequest {
    int seconds = 0;
    StreamChannel channel = MainStream;
    QString path;
};
// Checks what record needs before the network is touched.
bool prepareRecord(const CliOptions &options, RecordRequest *request, QString *error);
int runRecord(CliSession &session, const CliOptions &options, const RecordRequest &request);
