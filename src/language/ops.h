// Operator declarations: the built-in table, the op command, and the rewrites
// applied to every term read and before printing.
#pragma once

#include <cstdio>

#include "core/forward.h"

namespace tarlo {

// Operator types.
constexpr int XFX = 1, XFY = 2, YFX = 3, FX = 4, FY = 5, XF = 6, YF = 7;

int declare_operator(int prec, int type, const char *name);
void declare_builtin_operators();
// op(prec, type, names): 1, or 0 after its message on fp.
int op_command(std::FILE *fp, term *t);
// != to -(=), signed integer names; returns the rewritten term.
term *input_rewrites(term *t);
// -(=(a,b)) to !=(a,b) everywhere.
term *output_rewrite(term *t);

} // namespace tarlo
