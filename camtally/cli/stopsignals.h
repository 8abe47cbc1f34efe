/*
 * stopsignals.h - Ctrl-C and SIGTERM for camtally-cli: the first signal only asks for an
 * orderly stop (the waits poll for it), a second one ends the process at once.
 */
#pragma once

// Installs the handlers for SIGINT and SIGTERM (process-wide); call once at start.
void installStopSignals();

// The first stop signal received (SIGINT or SIGTERM), 0 while none came. Safe to poll
// from any thread.
int stopSignal();

// The exit status for a run ended by this signal: 128 + its number.
int signalExitStatus(int signal);
