/*
 * camtallymain.h - the program's start and end, in the library so that tests run the
 * very code that main.cpp runs.
 */
#pragma once

// Registers the compiled-in resources (style sheet, icons, translations) of the static
// library; call once before they are used (camtallyMain does).
void initCamtallyResources();

// 1 when another instance of the program runs for this user (it is asked to show its
// window), else 0 once the main window was closed.
int camtallyMain(int argc, char **argv);
