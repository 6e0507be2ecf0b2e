// Clause and literal records.
#include "clause/clause.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<clause, POOL_CLAUSE> clause_pool;
typed_pool<literal, POOL_LITERAL> literal_pool;

// Printed words of the rule codes -1 .. -22.
const char *const history_names[] = {
    "binary",   "hyper",        "neg_hyper", "ur",         "para_into", "para_from",
    "linked_ur", "gL",          "factor",    "new_demod",  "back_demod", "demod",
    "unit_del", "eval",         "gL-id",     "factor_simp", "copy",     "flip",
    "clausify", "back_unit_del", "split",    "split_neg",
};

// The last id given out.
int clause_id_count = 0;

} // namespace

const char *history_code_name(int code)
{
    if (code <= -1 && code >= -22)
        return history_names[-code - 1];
    return nullptr;
}

int next_clause_id()
{
    return clause_id_count + 1;
}

clause *get_clause()
{
    return clause_pool.get();
}

void free_clause(clause *c)
{
    clause_pool.put(c);
}

literal *get_literal()
{
    return literal_pool.get();
}

void free_literal(literal *l)
{
    literal_pool.put(l);
}

} // namespace tarlo
