// Fuzz target: the command reader on whole command streams. Every command is read,
// parsed, echoed and carried out (options, lists of clauses, formula lists with their
// clausification, weight lists, operators, orderings), then the lists are printed.
// Input processing and the search are left to the whole-run target.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "base/limits.h"
#include "base/stop.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "fork_run.h"
#include "search/commands.h"
#include "search/loop.h"

namespace {

void *read_all(void *)
{
    using namespace tarlo;
    install_new_handler();
    initialize_globals();
    // A CPU limit no command can lift (set(auto) assigns max_seconds 10800): a formula
    // whose clausification runs until max_mem takes seconds, ten times that under the
    // sanitizers.
    set_command_line_limits(2, -1);
    usable = get_list();
    sos = get_list();
    demodulators = get_list();
    passive = get_list();
    hot = get_list();
    hints = get_list();
    read_input_commands(stdin, stdout);
    for (list *l : {usable, sos, demodulators, passive, hot, hints})
        print_clause_list(stdout, l);
    exit_with(0);
}

// The reader runs on a thread with the prover's large stack, as in the program.
void body()
{
    pthread_attr_t attr;
    pthread_t tid;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{1} << 30);
    if (pthread_create(&tid, &attr, read_all, nullptr) != 0)
        read_all(nullptr);
    pthread_join(tid, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Clausification while reading can grow without end; the same limits as a run.
    if (tarlo_fuzz::names_a_limit(data, size))
        return -1; // not added to the corpus
    tarlo_fuzz::run_in_child(
        data, size, "assign(max_seconds, 2).\nassign(max_mem, 12000).\n",
        {20, 300, {0, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, true}, body);
    return 0;
}
