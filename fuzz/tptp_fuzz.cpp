// Fuzz target: the TPTP front end. The input is read as a TPTP problem and the whole
// run follows, as `tarlo --input=tptp --cpu-limit=2 --memory-limit=12 --proof=tstp -`
// starts it: the reader, clausification, the automatic mode's search, the SZS answer
// and the TSTP proof. Every end must be one of the SZS exit codes.
#include <cstdint>

#include "fork_run.h"
#include "front/cli.h"

namespace {

void body()
{
    static char a0[] = "tarlo", a1[] = "--input=tptp", a2[] = "--cpu-limit=2",
                a3[] = "--memory-limit=12", a4[] = "--proof=tstp", a5[] = "-";
    static char *argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    tarlo::cli_main(6, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tarlo_fuzz::run_in_child(data, size, "", {20, 300, tarlo_fuzz::SZS_CODES, false}, body);
    return 0;
}
