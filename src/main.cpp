// The tarlo executable: the command line decides the run (see front/cli.h).
#include "front/cli.h"

int main(int argc, char **argv)
{
    return tarlo::cli_main(argc, argv);
}
