// main.cpp - the camtally program.
#include "camtallymain.h"

int main(int argc, char **argv)
{
    return camtallyMain(argc, argv);
}
