/*
 * commandruns.h - what each command of camtally-cli does: check its words before the
 * network is touched, then, once the engine runs, search, list, connect, act on the targets
 * or record, and print the rows. Each run returns the exit status. The command table
 * (clicommands.cpp) names each command's runner.
 */
#pragma once

#include <QString>
#include <functional>
#include <memory>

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
    bool fragments = true; // fragmented MP4 unless --no-fragments
};
// Checks what record needs before the network is touched.
bool prepareRecord(const CliOptions &options, RecordRequest *request, QString *error);
int runRecord(CliSession &session, const CliOptions &options, const RecordRequest &request);

// One command's run: prepare() checks what it needs before the network is touched (false
// with *error: bad usage), run() acts once the engine has started.
class CommandRun {
public:
    virtual ~CommandRun() = default;
    virtual bool prepare(const CliOptions &options, QString *error);
    virtual int run(CliSession &session, const CliOptions &options) = 0;
};
using CommandRunner = std::function<std::unique_ptr<CommandRun>()>;

// The runners the command table names: a command that needs no preparation, one that
// sends the plan of this planner to every target, and record.
CommandRunner plainRunner(int (*run)(CliSession &session, const CliOptions &options));
CommandRunner batchRunner(BatchPlan::Planner planner);
CommandRunner recordRunner();
