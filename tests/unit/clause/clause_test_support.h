// Shared pieces of the list and integration tests: clauses built directly from
// term builders, saving and restoring options and global lists, pool balances.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/term.h"
#include "unit/core/core_terms.h"
#include "unit/language/language_test_support.h"

namespace tarlo::clause_test {

using core_test::app;
using core_test::nm;
using core_test::var;

// One literal to build: sign, atom and literal type.
struct lit_spec
{
    int sign;
    term *atom;
    int type;
};

// A fresh unnumbered clause with these literals, in order; each atom refers to
// its literal.
template <typename Lits> clause *make_clause_from(const Lits &lits)
{
    clause *c = get_clause();
    literal *last = nullptr;
    for (const lit_spec &s : lits) {
        literal *l = get_literal();
        l->clause = c;
        l->sign = static_cast<unsigned char>(s.sign);
        l->atom = s.atom;
        l->atom->var_num = static_cast<unsigned short>(s.type);
        l->atom->contained_in = l;
        if (last)
            last->next = l;
        else
            c->literals = l;
        last = l;
    }
    set_literal_counts(c);
    return c;
}

inline clause *make_clause(std::initializer_list<lit_spec> lits)
{
    return make_clause_from(lits);
}

inline lit_spec pos(term *atom)
{
    return {1, atom, PLAIN_ATOM};
}
inline lit_spec neg(term *atom)
{
    return {0, atom, PLAIN_ATOM};
}
inline lit_spec pos_eq(term *l, term *r)
{
    return {1, app("=", {l, r}), POS_EQUALITY};
}
inline lit_spec neg_eq(term *l, term *r)
{
    return {0, app("=", {l, r}), NEG_EQUALITY};
}

// A fresh clause whose literals are read from the atom texts, "-" in front for a
// negative one (plain atoms, each referring to its literal); free it with
// free_unintegrated_clause.
inline clause *clause_of_atoms(const std::vector<std::string> &lits)
{
    clause *c = get_clause();
    literal **tail = &c->literals;
    for (const std::string &text : lits) {
        bool negative = text[0] == '-';
        std::string copy = (negative ? text.substr(1) : text) + ".";
        std::FILE *in = fmemopen(copy.data(), copy.size(), "r");
        language_test::output_capture err;
        int rc = 0;
        term *atom = read_term(in, &rc, err.fp);
        std::fclose(in);
        EXPECT_TRUE(atom) << text << ": " << err.text();
        assign_var_numbers(atom);
        atom->var_num = PLAIN_ATOM;
        literal *l = get_literal();
        l->clause = c;
        l->atom = atom;
        l->sign = negative ? 0 : 1;
        atom->contained_in = l;
        *tail = l;
        tail = &l->next;
    }
    set_literal_counts(c);
    return c;
}

// The i-th literal (from 0) of c.
inline literal *lit(const clause *c, int i)
{
    literal *l = c->literals;
    while (i-- > 0)
        l = l->next;
    return l;
}

// The i-th argument link (from 0) of t.
inline rel *arg_link(const term *t, int i)
{
    rel *r = t->first_arg;
    while (i-- > 0)
        r = r->next_arg;
    return r;
}

// Number of links in the containment list of a stored term.
inline int container_count(const term *t)
{
    int n = 0;
    for (const rel *r = static_cast<const rel *>(t->contained_in); r; r = r->next_container)
        n++;
    return n;
}

// Objects of each pooled type currently handed out (symbols excepted: a test may
// enter new ones, which stay for good).
inline std::vector<long> live_objects()
{
    std::vector<long> v;
    for (int i = 0; i < POOL_TYPE_COUNT; i++)
        v.push_back(i == POOL_SYM_ENT ? 0 : pool_usage[i].gets - pool_usage[i].frees);
    return v;
}

// Saves the option tables, the counters and the global lists, and puts them back.
// Each test starts with empty usable, sos, demodulators and passive lists of its own.
class saved_state
{
  public:
    saved_state()
    {
        std::memcpy(flags_, Flags, sizeof(Flags));
        std::memcpy(parms_, Parms, sizeof(Parms));
        std::memcpy(stats_, stats, sizeof(stats));
        lists_[0] = usable;
        lists_[1] = sos;
        lists_[2] = demodulators;
        lists_[3] = passive;
        lists_[4] = hot;
        lists_[5] = hints;
        usable = get_list();
        sos = get_list();
        demodulators = get_list();
        passive = get_list();
        hot = get_list();
        hints = get_list();
    }
    ~saved_state()
    {
        free_list(usable);
        free_list(sos);
        free_list(demodulators);
        free_list(passive);
        free_list(hot);
        free_list(hints);
        usable = lists_[0];
        sos = lists_[1];
        demodulators = lists_[2];
        passive = lists_[3];
        hot = lists_[4];
        hints = lists_[5];
        std::memcpy(Flags, flags_, sizeof(Flags));
        std::memcpy(Parms, parms_, sizeof(Parms));
        std::memcpy(stats, stats_, sizeof(stats));
    }
    saved_state(const saved_state &) = delete;
    saved_state &operator=(const saved_state &) = delete;

  private:
    flag_entry flags_[MAX_FLAGS];
    parameter_entry parms_[MAX_PARMS];
    long stats_[STAT_COUNT];
    list *lists_[6];
};

inline void set_flag(flag_index i, int v)
{
    Flags[i].val = v;
}

} // namespace tarlo::clause_test
