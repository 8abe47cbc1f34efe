// probe_main.cpp - ct_app_probe: the program's start and end (camtallyMain) for the tests
// that need whole processes (single instance). It is the place to switch the camera
// engine off once the main window starts one: no test may start the LAN service.
#include "camtallymain.h"

int main(int argc, char **argv)
{
    return camtallyMain(argc, argv);
}
