// Proof extraction and printing.
#include "proof/proof.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/pool.h"
#include "core/term.h"

namespace tarlo {

clause *last_contradiction = nullptr;

namespace {

typed_pool<ans_lit_node, POOL_ANS_LIT_NODE> ans_lit_node_pool;

// The level entry of a clause whose ancestors are still being collected.
constexpr int LEVEL_IN_PROGRESS = INT_MIN;

// One clause whose parents are being collected.
struct collect_frame
{
    clause *c;
    const int_ptr *h;
    history_walk_state state;
    int max;
    int_ptr *level;
};

// Reused between proofs; a derivation can be far deeper than the call stack allows.
std::vector<collect_frame> collect_stack;

// The clauses of the lists being collected, by id, with their level entries, and the
// entries added by this collection, merged into the id-ordered lists at its end; a
// long derivation would make a walk of the lists per parent quadratic.
std::unordered_map<int, int_ptr *> collect_seen;
std::vector<std::pair<clause_ptr *, int_ptr *>> collect_added;

void start_collecting(clause_ptr *proof_list, int_ptr *level_list)
{
    collect_seen.clear();
    collect_added.clear();
    for (; proof_list && level_list; proof_list = proof_list->next, level_list = level_list->next)
        collect_seen.emplace(proof_list->c->id, level_list);
}

// The level entry of c, made (in progress) when c is not collected yet; *added tells.
int_ptr *proof_entry(clause *c, bool *added)
{
    auto it = collect_seen.find(c->id);
    if (it != collect_seen.end()) {
        *added = false;
        return it->second;
    }
    clause_ptr *p = get_clause_ptr();
    p->c = c;
    p->next = nullptr;
    int_ptr *l = new_int_ptr();
    l->i = LEVEL_IN_PROGRESS;
    l->next = nullptr;
    collect_seen.emplace(c->id, l);
    collect_added.emplace_back(p, l);
    *added = true;
    return l;
}

// Merges the added entries into the two lists, both kept in increasing id order.
void finish_collecting(clause_ptr **proof_list, int_ptr **level_list)
{
    std::sort(collect_added.begin(), collect_added.end(),
              [](const auto &a, const auto &b) { return a.first->c->id < b.first->c->id; });
    clause_ptr **pp = proof_list;
    int_ptr **lp = level_list;
    for (auto &[p, l] : collect_added) {
        while (*pp && (*pp)->c->id < p->c->id) {
            pp = &(*pp)->next;
            lp = &(*lp)->next;
        }
        p->next = *pp;
        *pp = p;
        l->next = *lp;
        *lp = l;
        pp = &p->next;
        lp = &l->next;
    }
    collect_added.clear();
    collect_seen.clear();
}

bool starts_with_new_demod(const clause *c)
{
    return c->history && c->history->i == NEW_DEMOD_RULE;
}

// Whether d is the demodulator copied from c.
bool is_demodulator_copy_of(const clause *d, const clause *c)
{
    return starts_with_new_demod(d) && d->history->next && d->history->next->i == c->id;
}

void free_level_list(int_ptr *l)
{
    while (l) {
        int_ptr *next = l->next;
        free_int_ptr(l);
        l = next;
    }
}

const char *user_name()
{
    if (struct passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        return pw->pw_name;
    return "???";
}

} // namespace

ans_lit_node *get_ans_lit_node()
{
    return ans_lit_node_pool.get();
}

void free_ans_lit_node(ans_lit_node *p)
{
    ans_lit_node_pool.put(p);
}

int collect_proof(clause *c, clause_ptr **proof_list, int_ptr **level_list)
{
    bool added;
    start_collecting(*proof_list, *level_list);
    int_ptr *entry = proof_entry(c, &added);
    if (!added) {
        finish_collecting(proof_list, level_list);
        return entry->i;
    }

    // Depth first over the parents in history order, as a recursion would go, so
    // that warnings come out in the same order.
    std::size_t base = collect_stack.size();
    collect_stack.push_back({c, c->history, AT_FIRST_ITEM, -1, entry});
    int result = 0;
    while (collect_stack.size() > base) {
        collect_frame &f = collect_stack.back();
        int id = next_parent_id(&f.h, &f.state);
        if (id >= 0) {
            clause *p = find_clause(id);
            if (!p) {
                std::printf("WARNING, clause %d not found, proof is incomplete.\n", id);
                continue;
            }
            int_ptr *pe = proof_entry(p, &added);
            if (!added) {
                // Collected already; one still in progress (a cycle) adds nothing.
                if (pe->i != LEVEL_IN_PROGRESS && pe->i > f.max)
                    f.max = pe->i;
                continue;
            }
            collect_stack.push_back({p, p->history, AT_FIRST_ITEM, -1, pe});
            continue;
        }
        int level;
        if (!f.c->history)
            level = 0;
        else
            level = starts_with_new_demod(f.c) ? f.max : f.max + 1;
        f.level->i = level;
        collect_stack.pop_back();
        if (collect_stack.size() > base) {
            collect_frame &up = collect_stack.back();
            if (level > up.max)
                up.max = level;
        } else {
            result = level;
        }
    }
    finish_collecting(proof_list, level_list);
    return result;
}

int proof_tree_weight(const clause *c)
{
    // The same count as the clause model's leaf count, which remembers shared
    // sub-proofs within one call instead of walking them again, and stops at INT_MAX.
    return leaf_count(c);
}

void proof_notice_to(std::FILE *fp, const clause *e, long long user_ms)
{
    if (stats[EMPTY_CLAUSE_COUNT] == 1)
        std::fprintf(fp, "\n");
    if (user_ms > 10000)
        std::fprintf(fp, "%c-- HEY %s, WE HAVE A PROOF!! -- ", alert_char, user_name());
    else
        std::fprintf(fp, "%c-------- PROOF -------- ", alert_char);
    if (e->literals)
        print_clause(fp, e);
    else
        std::fprintf(fp, "\n");
}

void proof_notice(const clause *e)
{
    proof_notice_to(stderr, e, user_cpu_ms());
}

void print_proof(std::FILE *fp, clause *e)
{
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    int level = collect_proof(e, &proof, &levels);

    int length = 0;
    for (const clause_ptr *p = proof; p; p = p->next)
        if (p->c->history && !starts_with_new_demod(p->c))
            length++;

    proof_notice(e);

    std::fprintf(fp, "Length of proof is %d.", length - 1);
    std::fprintf(fp, "  Level of proof is %d.", level - 1);
    if (flag(PROOF_WEIGHT))
        std::fprintf(fp, "  Weight of proof is %d.", proof_tree_weight(e));
    std::fprintf(fp, "\n\n---------------- PROOF ----------------\n\n");

    for (const clause_ptr *p = proof; p; p = p->next) {
        // A unit and the demodulator made from it are shown as one line.
        if (p->next && is_demodulator_copy_of(p->next->c, p->c)) {
            std::fprintf(fp, "%d,", p->next->c->id);
            print_clause(fp, p->c);
            p = p->next;
        } else {
            print_clause(fp, p->c);
        }
    }

    std::fprintf(fp, "\n------------ end of proof -------------\n\n");
    std::fflush(fp);

    free_clause_ptr_list(proof);
    free_level_list(levels);
}

void reset_proof()
{
    last_contradiction = nullptr;
    collect_stack.clear();
    collect_seen.clear();
    collect_added.clear();
}

} // namespace tarlo
