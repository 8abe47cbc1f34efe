/*
 * dryrun.h - --dry-run: what each target would be sent, printed instead of sending it.
 */
#pragma once

#include <QString>
#include <vector>

#include "clioptions.h"

class ParamRecord;
struct PlannedCommand;

// Bytes per upload call for a camera of this software version: the camera library sends
// 4096-byte chunks to versions below 01.06.57 and 32768-byte chunks from it on.
int transferChunkBytes(const QString &softwareVersion);

// Every field of the record as NAME=VALUE, defaults included; secrets as ********.
QString describeRecordValues(const ParamRecord &record);

// One row per target (SERIAL ADDRESS SEND) in the format asked for; the exit status 0.
int printDryRun(const std::vector<PlannedCommand> &commands, const CliOptions &options);
