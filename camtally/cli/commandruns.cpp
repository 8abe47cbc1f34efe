/*
 * commandruns.cpp - the runners of the command table: each command's preparation and run
 * in one object made for one run.
 */
#include "commandruns.h"

#include "clicommands.h"

namespace {

// Wraps a plain run function; prepare is inherited, so these commands reject --dry-run.
class PlainRun final : public CommandRun {
public:
    explicit PlainRun(int (*run)(CliSession &, const CliOptions &)) : run_(run) {}
    int run(CliSession &session, const CliOptions &options) override { return run_(session, options); }

private:
    int (*run_)(CliSession &, const CliOptions &);
};

class BatchRun final : public CommandRun {
public:
    explicit BatchRun(BatchPlan::Planner planner) : planner_(planner) {}
    // The planner is a BatchPlan member function that fills plan_, which run hands to runBatch, so
    // prepare must come first. The base check is not called, so --dry-run is accepted here.
    bool prepare(const CliOptions &options, QString *error) override { return (plan_.*planner_)(options, error); }
    int run(CliSession &session, const CliOptions &options) override { return runBatch(session, options, plan_); }

private:
    BatchPlan::Planner planner_;
    BatchPlan plan_;
};

class RecordRun final : public CommandRun {
public:
    bool prepare(const CliOptions &options, QString *error) override
    {
        // The base check runs first, so record with --dry-run fails before its own options are
        // read.
        return CommandRun::prepare(options, error) && prepareRecord(options, &request_, error);
    }
    int run(CliSession &session, const CliOptions &options) override { return runRecord(session, options, request_); }

private:
    RecordRequest request_;
};

} // namespace

// The default preparation only rejects --dry-run, naming options.command, which must therefore be
// set.
bool CommandRun::prepare(const CliOptions &options, QString *error)
{
    if (!options.dryRun)
        return true;
    *error = QStringLiteral("--dry-run is for the commands that change cameras; %1 changes none")
                 .arg(QString::fromLatin1(options.command->name));
    return false;
}

CommandRunner plainRunner(int (*run)(CliSession &, const CliOptions &))
{
    // Each call of a runner makes a fresh run object, so no state carries from one run to the
    // next.
    return [run]() { return std::make_unique<PlainRun>(run); };
}

CommandRunner batchRunner(BatchPlan::Planner planner)
{
    return [planner]() { return std::make_unique<BatchRun>(planner); };
}

CommandRunner recordRunner()
{
    return []() { return std::make_unique<RecordRun>(); };
}
