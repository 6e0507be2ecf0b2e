// Proof objects: each proof replayed as numbered steps of six primitive rules (input,
// instantiate, merge, resolve, paramod, flip) with explicit substitutions, literal
// positions and term paths, for a separate checker. Owns the steps of the object
// being built and its three tables.
#pragma once

#include <cstdio>
#include <vector>

#include "core/forward.h"

namespace tarlo {

// Step rules, numbered as printed.
enum proof_rule {
    P_INPUT = 1,
    P_INSTANTIATE = 2,
    P_MERGE = 3,
    P_RESOLVE = 4,
    P_PARAMOD = 5,
    P_FLIP = 6
};

// Variable slots of a step's substitution: the second parent of a binary step has its
// variables offset by 64.
constexpr int PROOF_SUBST_SLOTS = 128;

struct proof_step
{
    int id;
    int rule;
    int parent1;
    std::vector<int> list1; // a literal position, or for paramod a position and a path
    int parent2;
    std::vector<int> list2;
    std::vector<term *> subst; // PROOF_SUBST_SLOTS slots for instantiate, else empty
    clause *cl;                // a private copy, in no list
    int prover_id;             // 0 for an intermediate step
    std::vector<int> map;      // per literal of cl: position in the prover's clause
};

// Checks the proof of e, translates it and prints the object on standard output.
void build_proof_object(clause *e);

// For tests and for the translation itself.
// For each literal of d, the position (from 1) of its partner in c; negative when they
// correspond only with the equality turned around. Ends the run when there is none.
std::vector<int> match_clauses(const clause *c, const clause *d);
// The position (from 1) of the first map entry whose absolute value is p.
int new_literal_index(const std::vector<int> &map, int p);
// Stores t as the substitution of variable var in s; ends the run for a variable
// outside the slots.
void set_subst_slot(proof_step *s, int var, term *t);
// One step line.
void print_proof_object_node(std::FILE *fp, const proof_step *s);

// Back to start-up: no proof object being built.
void reset_proof_object();

} // namespace tarlo
