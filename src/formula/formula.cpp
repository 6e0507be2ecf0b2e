// First-order formulas: records, conversions to and from terms, reading, printing
// and the small tree operations. The walks recurse once per nesting level with
// small frames and loop over sibling lists, so formulas as deep as an input item
// allows fit on an ordinary stack.
#include "formula/formula.h"

#include "base/stop.h"
#include "core/pool.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/reader.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// Builds formula trees from parsed terms and turns them back into terms for printing, with nodes
// drawn from the pools below. Reading runs from read_term through a check for Skolem-named symbols
// to term_to_formula, after which the term is freed, since the tree holds copies of its atoms.
// Printing goes the other way through a temporary term made by formula_to_term. Siblings hang
// together by next and children by first_child, so an operation that moves a node must also settle
// its next link.
typed_pool<formula, POOL_FORMULA> formula_pool;
typed_pool<formula_ptr, POOL_FORMULA_PTR> formula_ptr_pool;
typed_pool<formula_ptr_2, POOL_FORMULA_PTR_2> formula_ptr_2_pool;
typed_pool<formula_box, POOL_FORMULA_BOX> formula_box_pool;

// Relies on the pool handing out zeroed nodes: links, atom and quant_type start null or 0, and
// callers fill in only what their type needs.
formula *new_node(unsigned char type)
{
    formula *f = formula_pool.get();
    f->type = type;
    return f;
}

int is_name(const term *t, const char *name)
{
    return t->kind == NAME && str_equal(symbol_name(t->sym_num), name);
}

// The connective of a two-argument operator term, or 0.
unsigned char binary_connective(const term *t)
{
    // Testing the kind first keeps a bare name spelled like an operator from counting as a
    // connective; a match also promises the two arguments that term_to_formula then follows.
    if (t->kind != COMPLEX)
        return 0;
    if (term_has_symbol(t, "&", 2))
        return AND;
    if (term_has_symbol(t, "|", 2))
        return OR;
    if (term_has_symbol(t, "->", 2))
        return IMP;
    if (term_has_symbol(t, "<->", 2))
        return IFF;
    return 0;
}

// The chain of QUANT nodes of a $Quantified term, its body converted last.
formula *quantified_to_formula(const term *t)
{
    formula *first = nullptr;
    formula *last = nullptr;
    // A variable with no word before it is universal, and a word stays in force until the next
    // one: all x y exists z gives ALL x, ALL y, EXISTS z.
    unsigned char q = ALL;
    const rel *r = t->first_arg;
    // The last argument is the body, so the loop stops one short of it. The term needs at least
    // one argument.
    for (; r->next_arg; r = r->next_arg) {
        const term *a = r->arg;
        if (is_name(a, "all")) {
            q = ALL;
        } else if (is_name(a, "exists")) {
            q = EXISTS;
        } else {
            formula *n = new_node(QUANT);
            n->quant_type = q;
            n->atom = term_copy(a);
            if (last)
                last->first_child = n;
            else
                first = n;
            last = n;
        }
    }
    formula *body = term_to_formula(r->arg);
    if (!last)
        return body; // a prefix of quantifier words only binds nothing
    last->first_child = body;
    return first;
}

term *new_name_term(const char *name)
{
    term *t = new_term();
    t->kind = NAME;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(name, 0));
    return t;
}

// Appends a as the next argument of t; *last is t's last link so far (null at first).
void add_arg(term *t, rel **last, term *a)
{
    rel *r = new_rel();
    r->arg = a;
    if (*last)
        (*last)->next_arg = r;
    else
        t->first_arg = r;
    *last = r;
}

term *new_complex(const char *name, int arity)
{
    term *t = new_term();
    t->kind = COMPLEX;
    t->sym_num = static_cast<unsigned short>(find_or_add_symbol(name, arity));
    return t;
}

// c1 op (c2 op (... op cn)), built from the left through the hole of each new node,
// so that long child lists need no deep recursion.
term *connective_to_term(const formula *f)
{
    const char *op = f->type == AND ? "&" : f->type == OR ? "|" : f->type == IMP ? "->" : "<->";
    const formula *c = f->first_child;
    if (!c)
        return new_name_term(f->type == AND ? "TRUE" : "FALSE");
    // For a, b, c the first round makes a & _, the second puts b & _ into the hole, and c fills
    // the last one. A single child skips the loop and comes out without any operator.
    term *result = nullptr;
    term **hole = &result;
    for (; c->next; c = c->next) {
        term *t = new_complex(op, 2);
        rel *last = nullptr;
        add_arg(t, &last, formula_to_term(c));
        // The null argument only reserves the link; the next round or the assignment after the
        // loop fills it.
        add_arg(t, &last, nullptr);
        *hole = t;
        hole = &last->arg;
    }
    *hole = formula_to_term(c);
    return result;
}

// One $Quantified term for the chain of QUANT nodes that starts at f.
term *quant_chain_to_term(const formula *f)
{
    // Counts the arguments before the symbol is made, as its arity must be known: 1 for the body,
    // 1 per variable and 1 per change of quantifier. ALL x, ALL y, EXISTS z gives 1 + 3 + 2 = 6.
    int n = 1;
    // 0 is neither ALL nor EXISTS, so the first variable gets a quantifier word too.
    unsigned char prev = 0;
    const formula *g = f;
    for (; g && g->type == QUANT; g = g->first_child) {
        if (g->quant_type != prev)
            n++;
        n++;
        prev = g->quant_type;
    }
    // The second loop reads g->type without a null test and depends on this check.
    TARLO_CHECK(g, "formula_to_term, quantifier without body.");
    term *t = new_complex("$Quantified", n);
    rel *last = nullptr;
    prev = 0;
    // Must add words by the same test as the counting loop, or the term would not have the n
    // arguments its symbol claims.
    for (g = f; g->type == QUANT; g = g->first_child) {
        if (g->quant_type != prev)
            add_arg(t, &last, new_name_term(g->quant_type == EXISTS ? "exists" : "all"));
        add_arg(t, &last, term_copy(g->atom));
        prev = g->quant_type;
    }
    add_arg(t, &last, formula_to_term(g));
    return t;
}

// Whether some symbol of t is named like a Skolem symbol: $c or $f and an integer.
int has_skolem_name(const term *t)
{
    if (t->kind != VARIABLE) {
        const char *s = symbol_name(t->sym_num);
        int v;
        if (s[0] == '$' && (s[1] == 'c' || s[1] == 'f') && str_to_int(s + 2, &v))
            return 1;
    }
    for (const rel *r = t->first_arg; r; r = r->next_arg)
        if (has_skolem_name(r->arg))
            return 1;
    return 0;
}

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

formula *term_to_formula(const term *t)
{
    if (unsigned char type = binary_connective(t)) {
        formula *f = new_node(type);
        formula *a = term_to_formula(t->first_arg->arg);
        // Both operands are linked before flatten runs, so it sees the whole child list. The
        // operands were flattened by their own calls: a & (b & c) ends as one AND over a, b, c.
        a->next = term_to_formula(t->first_arg->next_arg->arg);
        f->first_child = a;
        flatten(f);
        return f;
    }
    if (t->kind == COMPLEX && term_has_symbol(t, "-", 1)) {
        formula *f = new_node(NOT);
        f->first_child = term_to_formula(t->first_arg->arg);
        return f;
    }
    // Compared by name alone, because the arity varies with the length of the prefix.
    if (t->kind == COMPLEX && str_equal(symbol_name(t->sym_num), "$Quantified"))
        return quantified_to_formula(t);
    formula *f = new_node(ATOM);
    f->atom = term_copy(t);
    return f;
}

term *formula_to_term(const formula *f)
{
    switch (f->type) {
    case ATOM:
        return term_copy(f->atom);
    case NOT: {
        term *t = new_complex("-", 1);
        rel *last = nullptr;
        add_arg(t, &last, formula_to_term(f->first_child));
        return t;
    }
    case QUANT:
        return quant_chain_to_term(f);
    default:
        return connective_to_term(f);
    }
}

formula *read_formula(std::FILE *fp, int *rc, std::FILE *fp_err)
{
    term *t = read_term(fp, rc, fp_err);
    // *rc stays as read_term left it, which lets the caller tell the end of input from an error.
    if (!t)
        return nullptr;
    // Clausification names its witnesses $cN and $fN, so an input symbol of that form could
    // coincide with one made later.
    if (has_skolem_name(t)) {
        std::fprintf(fp_err, "\nERROR, input formula contains Skolem symbol:\n");
        print_term(fp_err, t);
        std::fprintf(fp_err, ".\n\n");
        zap_term(t);
        *rc = 0;
        return nullptr;
    }
    formula *f = term_to_formula(t);
    zap_term(t);
    return f;
}

formula_ptr *read_formula_list(std::FILE *fp, std::FILE *fp_err, int *errors)
{
    formula_ptr *first = nullptr;
    formula_ptr *last = nullptr;
    *errors = 0;
    arity_check_active = 1;
    for (;;) {
        int rc;
        formula *f = read_formula(fp, &rc, fp_err);
        // Tested before the null test: a failed item also returns null, and would otherwise end
        // the list instead of being counted and passed over.
        if (!rc) {
            (*errors)++;
            continue;
        }
        if (!f) {
            missing_end_of_list_warning();
            break;
        }
        // The end marker arrives as an ordinary atom and is freed here, so it never enters the
        // list.
        if (f->type == ATOM && is_name(f->atom, "end_of_list")) {
            zap_formula(f);
            break;
        }
        formula_ptr *p = get_formula_ptr();
        p->formula = f;
        if (last)
            last->next = p;
        else
            first = p;
        last = p;
    }
    arity_check_active = 0;
    return first;
}

void print_formula(std::FILE *fp, const formula *f)
{
    term *t = output_rewrite(formula_to_term(f));
    print_term(fp, t);
    zap_term(t);
}

void print_formula_list(std::FILE *fp, const formula_ptr *p)
{
    for (; p; p = p->next) {
        print_formula(fp, p->formula);
        std::fprintf(fp, ".\n");
    }
    std::fprintf(fp, "end_of_list.\n");
}

formula *copy_formula(const formula *f)
{
    formula *c = new_node(f->type);
    c->quant_type = f->quant_type;
    if (f->atom)
        c->atom = term_copy(f->atom);
    formula **link = &c->first_child;
    for (const formula *g = f->first_child; g; g = g->next) {
        *link = copy_formula(g);
        // Following the link of the copy just made keeps the children in their order.
        link = &(*link)->next;
    }
    return c;
}

void zap_formula(formula *f)
{
    formula *g = f->first_child;
    while (g) {
        // Saved before the call, since zap_formula gives the node back to the pool.
        formula *next = g->next;
        zap_formula(g);
        g = next;
    }
    if (f->atom)
        zap_term(f->atom);
    free_formula(f);
}

void zap_formula_list(formula_ptr *p)
{
    while (p) {
        formula_ptr *next = p->next;
        zap_formula(p->formula);
        free_formula_ptr(p);
        p = next;
    }
}

formula *negate_formula(formula *f)
{
    // Saved first, because either branch changes which node stands in the sibling list; the caller
    // must put the result where f was.
    formula *next = f->next;
    formula *r;
    if (f->type == NOT) {
        r = f->first_child;
        free_formula(f);
    } else {
        r = new_node(NOT);
        r->first_child = f;
        // Without this, f's former siblings would become further children of the new NOT.
        f->next = nullptr;
    }
    r->next = next;
    return r;
}

void flatten(formula *f)
{
    if (f->type != AND && f->type != OR)
        return;
    // A spliced-in child is looked at again, so nesting of any depth is absorbed.
    formula **link = &f->first_child;
    while (formula *c = *link) {
        // The link advances only past a child that stays.
        if (c->type != f->type) {
            link = &c->next;
            continue;
        }
        formula *kids = c->first_child;
        // For AND(a, AND(b, c), d), k ends at c, c is linked to d, and a's link is set to b. A
        // child of the same type without children just drops out.
        if (kids) {
            formula *k = kids;
            while (k->next)
                k = k->next;
            k->next = c->next;
            *link = kids;
        } else {
            *link = c->next;
        }
        free_formula(c);
    }
}

bool formulas_identical(const formula *f, const formula *g)
{
    if (f->type != g->type)
        return false;
    if (f->type == ATOM)
        return terms_identical(f->atom, g->atom);
    // Bound names are compared as they stand: all x P(x) and all y P(y) are not identical.
    if (f->type == QUANT && (f->quant_type != g->quant_type || !terms_identical(f->atom, g->atom)))
        return false;
    const formula *a = f->first_child;
    const formula *b = g->first_child;
    for (; a && b; a = a->next, b = b->next)
        if (!formulas_identical(a, b))
            return false;
    // Both lists must end together; children are compared by position, so a & b differs from b &
    // a.
    return !a && !b;
}

} // namespace tarlo
