// Forward declarations of every record type of the prover, so that headers can
// name each other's types without including each other.
#pragma once

namespace tarlo {

struct sym_ent;
struct term;
struct rel;
struct term_ptr;
struct int_ptr;
struct formula_ptr_2;
struct fpa_head;
struct fpa_tree;
struct context;
struct trail;
struct imd_tree;
struct imd_pos;
struct is_tree;
struct is_pos;
struct fsub_pos;
struct literal;
struct clause;
struct list;
struct clash_nd;
struct clause_ptr;
struct link_node;
struct ans_lit_node;
struct formula_box;
struct formula;
struct formula_ptr;
struct cl_attribute;

} // namespace tarlo
