// First-order formulas.
#include "formula/formula.h"

#include "core/pool.h"

namespace tarlo {

namespace {

typed_pool<formula, POOL_FORMULA> formula_pool;
typed_pool<formula_ptr, POOL_FORMULA_PTR> formula_ptr_pool;
typed_pool<formula_ptr_2, POOL_FORMULA_PTR_2> formula_ptr_2_pool;
typed_pool<formula_box, POOL_FORMULA_BOX> formula_box_pool;

} // namespace

formula *get_formula()
{
    return formula_pool.get();
}

void free_formula(formula *p)
{
    formula_pool.put(p);
}

formula_ptr *get_formula_ptr()
{
    return formula_ptr_pool.get();
}

void free_formula_ptr(formula_ptr *p)
{
    formula_ptr_pool.put(p);
}

formula_ptr_2 *get_formula_ptr_2()
{
    return formula_ptr_2_pool.get();
}

void free_formula_ptr_2(formula_ptr_2 *p)
{
    formula_ptr_2_pool.put(p);
}

formula_box *get_formula_box()
{
    return formula_box_pool.get();
}

void free_formula_box(formula_box *p)
{
    formula_box_pool.put(p);
}

} // namespace tarlo
