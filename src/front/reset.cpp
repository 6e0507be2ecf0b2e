// One call over every module that keeps state, from the top layer down.
#include "front/reset.h"

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/attributes.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/weight.h"
#include "core/pool.h"
#include "core/share.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "formula/clausify.h"
#include "front/cli.h"
#include "front/portfolio.h"
#include "front/szs.h"
#include "front/tptp_reader.h"
#include "front/tstp.h"
#include "index/fpa.h"
#include "index/is_tree.h"
#include "inference/linked_ur.h"
#include "inference/resolve.h"
#include "language/parser.h"
#include "language/reader.h"
#include "proof/proof.h"
#include "proof/proof_object.h"
#include "search/commands.h"
#include "search/interact.h"
#include "search/loop.h"
#include "search/process.h"
#include "search/report.h"
#include "simplify/demod.h"
#include "simplify/eval.h"
#include "simplify/imd_tree.h"
#include "simplify/subsume.h"
#include "strategy/dp_transform.h"
#include "strategy/hints.h"
#include "strategy/hot.h"
#include "strategy/split.h"
#include "unify/context.h"

namespace tarlo {

// Puts the process back to its start-up state by calling one reset per stateful module, front end
// first and the shared pools at the end. The calls take no arguments and report nothing, so their
// order is the whole contract. Search, proofs, rules and indexes are reset while the terms,
// strings and symbols below them have not been reset yet, and the pools follow once nothing refers
// to their objects. A new module that holds pooled objects has to be reset above the last call,
// next to the modules of its own layer.
void reset_all()
{
    // Front end.
    reset_cli();
    // Restores the signal handlers in force before a portfolio run, and does so ahead of
    // reset_stop further down.
    reset_portfolio();
    reset_szs();
    reset_tptp_reader();
    reset_tstp();
    // Search.
    reset_loop();
    reset_process();
    reset_commands();
    reset_interact();
    reset_limits();
    reset_report();
    reset_stats();
    reset_clocks();
    reset_stop();
    // Strategies, proofs and formulas.
    reset_attributes();
    reset_dp_transform();
    reset_hints();
    reset_hot();
    reset_split();
    reset_proof();
    reset_proof_object();
    reset_clausify();
    // Rules and simplification.
    reset_resolve();
    reset_linked_ur();
    reset_demod();
    reset_eval();
    reset_weight();
    // Clauses and indexes.
    reset_clause();
    reset_integrate();
    reset_clause_io();
    reset_lists();
    reset_fpa();
    reset_imd_tree();
    reset_is_tree();
    reset_subsume();
    // Terms and symbols.
    reset_context();
    reset_parser();
    reset_reader();
    reset_share();
    reset_strings();
    reset_symbols();
    // Flags and parameters keep the values of the finished run until here, so a reset above that
    // consults an option still sees the old one.
    reset_options();
    // Last: every pooled object above is now unreachable.
    reset_pool();
}

} // namespace tarlo
