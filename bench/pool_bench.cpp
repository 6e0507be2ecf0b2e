// Times get/free pairs of pooled terms: pool_bench [pairs].
#include <cstdio>
#include <cstdlib>

#include "base/options.h"
#include "core/term.h"

int main(int argc, char **argv)
{
    long pairs = argc > 1 ? std::atol(argv[1]) : 10000000;
    tarlo::option_defaults();
    // A few live terms so the free list is not trivially one node.
    tarlo::term *keep[16];
    for (auto &k : keep)
        k = tarlo::new_term();
    unsigned long sum = 0;
    for (long i = 0; i < pairs; i++) {
        tarlo::term *t = tarlo::new_term();
        t->sym_num = static_cast<unsigned short>(i);
        sum += t->sym_num;
        tarlo::free_term(t);
    }
    for (auto &k : keep)
        tarlo::free_term(k);
    std::printf("%lu\n", sum);
    return 0;
}
