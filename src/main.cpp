// The tarlo executable: runs the prover on a thread with a large stack, so that deep
// terms cannot overflow it.
#include "search/loop.h"

int main(int argc, char **argv)
{
    return tarlo::run_on_big_stack(argc, argv);
}
