// The classic program with definitional clausification on, for measuring strategies
// on converted benchmark problems: tarlo_definitional < problem.in
#include "formula/clausify.h"
#include "search/loop.h"

int main(int argc, char **argv)
{
    tarlo::definitional_cnf = true;
    return tarlo::run_on_big_stack(argc, argv);
}
