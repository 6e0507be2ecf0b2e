// Linked UR resolution: the roles and target marks read from link tags, and the
// nodes of its inference tree. Owns the link_node pool.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Values of link_node::node_kind.
constexpr int LINK_ROOT_NODE = 2;
constexpr int LINK_GIVEN_NODE = 1;

// One node of the inference tree.
struct link_node
{
    link_node *parent;       // null for the root
    link_node *next_sibling; // in the literal order of the parent's clash clause
    link_node *prev_sibling;
    link_node *first_child;
    int node_kind;           // LINK_ROOT_NODE, LINK_GIVEN_NODE, else 0
    int first;               // no clash attempt made yet
    int unit_deleted;        // the goal went by unit deletion
    term *goal_literal;      // atom to resolve away, of the parent's clash clause
    term *goal_instance;     // goal under the parent's context, a fresh copy
    clause *current_clause;  // the clause clashed with now, or null
    struct context *context; // for the variables of current_clause
    struct trail *trail;     // bindings of the current clash
    fpa_tree *position;      // the candidate retrieval, to be resumed
    int near_poss_nuc;
    int farthest_sat;
    int target_dist;
    int back_up;
    int number; // names the node in traces
};

// Sets c's linked_role and its literals' target marks from a leading link tag
// ($NUCLEUS, $LINK, $BOTH, $SATELLITE with a list of literal numbers), removing and
// freeing the tag literal. Returns the number of errors, reported on fp.
int process_link_tag(clause *c, std::FILE *fp);

// Linked UR resolution from a unit given clause: every way of resolving away, through
// usable clauses found in the clash indexes, all goals but at most one target literal
// gives a conclusion (the target's instance, or the empty clause), counted and handed
// to the resolvent sink. Bounded by max_ur_depth and max_ur_deduction_size; their
// hits are reported and counted. Under the clock "linked_ur time".
void linked_ur_res(clause *given);

// A node from the pool: first true, near_poss_nuc and back_up -1, the rest zero.
link_node *get_link_node();
// Returns the node to its pool.
void free_link_node(link_node *p);

// Back to start-up: node numbering from 0 (the pool owns the nodes).
void reset_linked_ur();

} // namespace tarlo
