/*
 * foundchecks.h - checks of what the search found, made before anything is sent: the
 * number of cameras --expect asks for, and serial numbers or MACs that more than one
 * camera answers with.
 */
#pragma once

#include <QList>

#include "clioptions.h"
#include "clisession.h"

// Warns on standard error about every duplicate the answers show. Returns -1 to go on, or
// the exit status: 1 when fewer targets were found than --expect asks for, or when a
// command that changes cameras meets a duplicate among its targets without
// --allow-duplicates.
int checkFound(const CliOptions &options, const QList<SearchRecord> &targets, const QList<SearchRecord> &answers,
               bool changesCameras);
