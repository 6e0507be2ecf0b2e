// TSTP derivations and proof graphs.
#include "front/tstp.h"

#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/symbols.h"
#include "core/term.h"
#include "front/tptp_reader.h"
#include "proof/proof.h"

namespace tarlo {

namespace {

// Appends item to out, after sep unless out is empty.
void append_joined(std::string &out, const char *sep, const std::string &item)
{
    if (!out.empty())
        out += sep;
    out += item;
}

// Keyed by address because a clause may still have id 0 when it is noted. Addresses are reused
// once a clause is freed, so an entry must go when its clause does. The value is an index into
// tptp.items.
std::unordered_map<const clause *, int> item_of_clause;
// The lasting form of the map, from clause id to an index into tptp.items. number_input_clauses
// fills it and input_item reads it.
std::unordered_map<int, int> item_of_id;

// Recurses through the arguments. Variable 3 comes out as X3, and a symbol goes back through the
// reader's name table to its TPTP spelling. A term that is not COMPLEX gets no parentheses, so a
// constant prints as a bare name.
void term_text(std::string &out, const term *t)
{
    if (t->kind == VARIABLE) {
        out += 'X';
        out += std::to_string(t->var_num);
        return;
    }
    out += tptp_symbol_text(symbol_name(t->sym_num));
    if (t->kind != COMPLEX)
        return;
    out += '(';
    for (const rel *r = t->first_arg; r; r = r->next_arg) {
        term_text(out, r->arg);
        if (r->next_arg)
            out += ',';
    }
    out += ')';
}

// The TSTP name of the rule that made a clause with history h.
const char *rule_name(const int_ptr *h)
{
    // The first two rule codes in the history, with 0 for "none yet". Zero is free for this
    // because the loop skips entries that are not negative.
    int first = 0, later = 0;
    for (; h; h = h->next) {
        if (h->i >= 0 || is_position_group(h->i))
            continue;
        if (!first)
            first = h->i;
        else if (!later)
            later = h->i;
    }
    // A copy is named by what was done to it.
    if ((first == COPY_RULE || first == NEW_DEMOD_RULE) && later)
        first = later;
    // A lone copy, a history without a rule code and a code with no case here all end as "copy".
    switch (first) {
    case BINARY_RES_RULE:
        return "resolution";
    case HYPER_RES_RULE:
        return "hyper_resolution";
    case NEG_HYPER_RES_RULE:
        return "negative_hyper_resolution";
    case UR_RES_RULE:
        return "ur_resolution";
    case PARA_INTO_RULE:
    case PARA_FROM_RULE:
        return "paramodulation";
    case LINKED_UR_RES_RULE:
        return "linked_ur_resolution";
    case GL_RULE:
    case GL_ID_RULE:
        return "geometric_rule";
    case FACTOR_RULE:
        return "factoring";
    case FACTOR_SIMP_RULE:
        return "factor_simplification";
    case DEMOD_RULE:
    case BACK_DEMOD_RULE:
        return "demodulation";
    case UNIT_DEL_RULE:
    case BACK_UNIT_DEL_RULE:
        return "unit_deletion";
    case EVAL_RULE:
        return "evaluation";
    case FLIP_EQ_RULE:
        return "symmetry";
    case CLAUSIFY_RULE:
        return "clausification";
    case SPLIT_RULE:
    case SPLIT_NEG_RULE:
        return "split";
    default:
        return "copy";
    }
}

// The parents in order of first mention, each once: a history that yields 5, 7, 5 gives 5, 7. The
// walk ends when next_parent_id returns -1.
std::vector<int> parent_ids(const clause *c)
{
    std::vector<int> ids;
    const int_ptr *h = c->history;
    history_walk_state state = AT_FIRST_ITEM;
    for (int id; (id = next_parent_id(&h, &state)) != -1;) {
        bool seen = false;
        for (int k : ids)
            seen = seen || k == id;
        if (!seen)
            ids.push_back(id);
    }
    return ids;
}

// The clauses of e's proof in id order (the caller frees the list).
clause_ptr *proof_clauses(clause *e)
{
    // collect_proof fills two lists. Only the clauses are wanted here, so the levels are freed on
    // the spot.
    clause_ptr *proof = nullptr;
    int_ptr *levels = nullptr;
    collect_proof(e, &proof, &levels);
    while (levels) {
        // Read before the node is freed, since the link lives in the node.
        int_ptr *next = levels->next;
        free_int_ptr(levels);
        levels = next;
    }
    return proof;
}

// Names of steps: c_ID, with a prefix no input unit has.
struct namer
{
    // Worked out once, when the namer is built, from the units then in tptp. All step names of one
    // derivation therefore share a prefix.
    std::string prefix = step_prefix();
    static std::string step_prefix()
    {
        std::string p = "c_";
        // Each pass that finds a clash puts another c in front and checks all units again. With
        // units c_1 and cc_x the prefix grows from c_ to cc_ to ccc_. It ends because the prefix
        // at last outgrows the longest unit name.
        for (bool clash = true; clash;) {
            clash = false;
            for (const tptp_unit &u : tptp.units)
                clash = clash || u.name.compare(0, p.size(), p) == 0;
            if (clash)
                p.insert(p.begin(), 'c');
        }
        return p;
    }
    std::string step(int id) const { return prefix + std::to_string(id); }
};

// Null when the id was never noted as input or its index lies outside tptp.items. The result
// points into that vector, so it holds only while the problem stays as it is.
const tptp_item *input_item(const clause *c)
{
    auto it = item_of_id.find(c->id);
    if (it == item_of_id.end() || it->second < 0 ||
        static_cast<std::size_t>(it->second) >= tptp.items.size())
        return nullptr;
    return &tptp.items[static_cast<std::size_t>(it->second)];
}

// An input clause read unchanged from one cnf unit is named by the unit.
const tptp_unit *unchanged_cnf_unit(const clause *c)
{
    // A history means the clause was derived or changed, and a formula item may have given several
    // clauses. In either case the unit's name would not stand for this clause alone.
    const tptp_item *item = input_item(c);
    if (!item || item->kind != tptp_item_kind::UNIT || item->formula || c->history)
        return nullptr;
    return &tptp.units[static_cast<std::size_t>(item->units[0])];
}

// Parent lists use this name, so it has to agree with the one clause_record writes for the same
// clause. Both decide by unchanged_cnf_unit.
std::string clause_name(const clause *c, const namer &n)
{
    if (const tptp_unit *u = unchanged_cnf_unit(c))
        return u->name;
    return n.step(c->id);
}

std::string name_of_id(int id, const namer &n)
{
    const clause *c = find_clause(id);
    return c ? clause_name(c, n) : n.step(id);
}

// Quotes and backslashes in the path are escaped for a TPTP quoted name, so it's.p becomes
// 'it\'s.p'. The unit name goes in untouched because it is stored as written, with any quotes it
// had.
std::string file_source(const tptp_unit &u)
{
    std::string file = u.file;
    std::string quoted;
    for (char ch : file) {
        if (ch == '\'' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    return "file('" + quoted + "'," + u.name + ")";
}

// Writes the records of one derivation. Unit records and negated conjectures are written on
// demand, while a clause's parents are being named, so they come out ahead of the clause that
// cites them.
struct tstp_writer
{
    std::FILE *fp;
    namer names;
    std::set<int> units_done;
    std::map<std::vector<int>, std::string> negations; // conjectures -> their negation

    void unit_record(int index)
    {
        // insert reports whether the index was new, so a unit cited by several clauses gets one
        // record from here.
        if (!units_done.insert(index).second)
            return;
        const tptp_unit &u = tptp.units[static_cast<std::size_t>(index)];
        std::fprintf(fp, "%s(%s,%s,%s,%s).\n", u.fof ? "fof" : "cnf", u.name.c_str(),
                     u.role.c_str(), u.formula.c_str(), file_source(u).c_str());
    }

    // The names the clauses of an input item are derived from.
    std::string item_parents(const tptp_item &item)
    {
        std::string out;
        if (item.kind == tptp_item_kind::CONJECTURES) {
            // Keyed by the list of units, so all clauses that come from the same conjectures cite
            // a single negation step instead of each writing its own.
            auto it = negations.find(item.units);
            if (it == negations.end()) {
                std::string name = fresh_unit_name(names.prefix + "negated_conjecture");
                std::string formula, parents;
                for (int u : item.units) {
                    unit_record(u);
                    const tptp_unit &unit = tptp.units[static_cast<std::size_t>(u)];
                    append_joined(formula, " & ", unit.formula);
                    append_joined(parents, ",", unit.name);
                }
                // The status is cth, not thm, because the negation does not follow from the
                // conjecture but contradicts it.
                std::fprintf(fp,
                             "fof(%s,negated_conjecture,~ (%s),inference(assume_negation,"
                             "[status(cth)],[%s])).\n",
                             name.c_str(), formula.c_str(), parents.c_str());
                it = negations.emplace(item.units, name).first;
            }
            return it->second;
        }
        for (int u : item.units) {
            unit_record(u);
            append_joined(out, ",", tptp.units[static_cast<std::size_t>(u)].name);
        }
        return out;
    }

    // The cases run from most to least specific: an unchanged cnf unit, the axioms the reader adds
    // for equality and distinct objects, a clause of a formula, and last a derived step. All but
    // the last need a clause without history.
    void clause_record(const clause *c)
    {
        // Built from the clause as stored, so even an unchanged unit is printed with our variable
        // numbering, not with the text of the problem file.
        std::string text = tstp_clause_text(c);
        const tptp_item *item = input_item(c);
        if (const tptp_unit *u = unchanged_cnf_unit(c)) {
            std::fprintf(fp, "cnf(%s,%s,%s,%s).\n", u->name.c_str(), u->role.c_str(), text.c_str(),
                         file_source(*u).c_str());
            return;
        }
        std::string name = names.step(c->id);
        const char *role = item && item->goal ? "negated_conjecture" : "plain";
        std::string parents;
        if (item && item->kind == tptp_item_kind::REFLEXIVITY && !c->history) {
            std::fprintf(fp, "cnf(%s,axiom,%s,theory(equality)).\n", name.c_str(), text.c_str());
            return;
        }
        if (item && item->kind == tptp_item_kind::DISTINCT && !c->history) {
            std::fprintf(fp, "cnf(%s,axiom,%s,introduced(tautology)).\n", name.c_str(),
                         text.c_str());
            return;
        }
        if (item && !item->units.empty()) {
            parents = item_parents(*item);
            if (!c->history) {
                // A clause of a formula: equisatisfiable with it (Skolem symbols).
                std::fprintf(fp, "cnf(%s,%s,%s,inference(clausify,[status(esa)],[%s])).\n",
                             name.c_str(), role, text.c_str(), parents.c_str());
                return;
            }
        }
        // For a clause with history, these are joined after any names the input item has already
        // put in parents.
        for (int id : parent_ids(c))
            append_joined(parents, ",", name_of_id(id, names));
        // Neither an input item nor a history accounts for this clause, so it is given as an
        // assumption and cites no parents.
        if (!c->history) {
            std::fprintf(fp, "cnf(%s,axiom,%s,introduced(assumption)).\n", name.c_str(),
                         text.c_str());
            return;
        }
        std::fprintf(fp, "cnf(%s,%s,%s,inference(%s,[status(thm)],[%s])).\n", name.c_str(), role,
                     text.c_str(), rule_name(c->history), parents.c_str());
    }
};

// Makes text fit for a double-quoted DOT label: p("a") becomes p(\"a\"), and newlines are dropped.
std::string dot_escaped(const std::string &s)
{
    std::string out;
    for (char ch : s) {
        if (ch == '"' || ch == '\\')
            out += '\\';
        if (ch != '\n')
            out += ch;
    }
    return out;
}

} // namespace

namespace {

// A noted clause that is freed (a tautology, a subsumed input clause) leaves the map
// at once, so that a later clause given the same record is never taken for it.
void forget_freed_clause(const clause *c)
{
    item_of_clause.erase(c);
}

} // namespace

// The clause must be noted while alive. The watch set here then drops its entry if it is freed
// before number_input_clauses runs.
void note_input_clause(const clause *c, int item)
{
    item_of_clause[c] = item;
    clause_free_watch = forget_freed_clause;
}

// Moves the notes from addresses to ids. Calling it again is harmless, because the first call
// empties the address map and leaves item_of_id in place.
void number_input_clauses()
{
    // Every address left in the map is the very clause noted, still alive.
    for (const auto &[c, item] : item_of_clause) {
        if (c->id == 0)
            continue; // not processed yet: the run ended during input processing
        // An input clause the processing changed is kept as read under an id of its
        // own, the first parent of its copy step.
        const int_ptr *h = c->history;
        // Clause 8 with a history of a copy of 7 puts the item under 7. Clause 7 is then the
        // input, and 8 is written as a step derived from it.
        if (!h)
            item_of_id[c->id] = item;
        else if (h->i == COPY_RULE && h->next && h->next->i > 0)
            item_of_id[h->next->i] = item;
    }
    item_of_clause.clear();
    clause_free_watch = nullptr;
}

// Answer literals are left out, so a clause with nothing else prints as $false, like the empty
// clause. Otherwise the literals are joined in parentheses, for example (~ p(X0) | f(a) = b).
std::string tstp_clause_text(const clause *c)
{
    std::string out;
    for (const literal *l = c->literals; l; l = l->next) {
        if (is_answer(l))
            continue;
        if (!out.empty())
            out += " | ";
        const term *a = l->atom;
        // The infix form needs two arguments to print. An equality literal without them falls back
        // to the prefix form below.
        if (is_eq_literal(l) && a->kind == COMPLEX && a->first_arg && a->first_arg->next_arg) {
            term_text(out, a->first_arg->arg);
            out += l->sign ? " = " : " != ";
            term_text(out, a->first_arg->next_arg->arg);
        } else {
            if (!l->sign)
                out += "~ ";
            term_text(out, a);
        }
    }
    return out.empty() ? std::string("$false") : "(" + out + ")";
}

void print_tstp_proof(std::FILE *fp, clause *e, const char *problem)
{
    // A proof found while the input was being processed comes before the numbering.
    number_input_clauses();
    std::fprintf(fp, "%% SZS output start CNFRefutation for %s\n", problem);
    // A new writer for each proof, so a second proof writes its units and negations again and
    // stands on its own.
    tstp_writer w{fp, {}, {}, {}};
    clause_ptr *proof = proof_clauses(e);
    for (clause_ptr *p = proof; p; p = p->next)
        w.clause_record(p->c);
    free_clause_ptr_list(proof);
    std::fprintf(fp, "%% SZS output end CNFRefutation for %s\n", problem);
}

// Writes one box per proof clause, then the arrows from parents to children. False means the file
// could not be opened or closed properly.
bool write_proof_graph(const char *path, clause *e)
{
    std::FILE *fp = std::fopen(path, "w");
    if (!fp)
        return false;
    std::fprintf(fp, "digraph proof {\n  node [shape=box, fontname=\"monospace\"];\n");
    clause_ptr *proof = proof_clauses(e);
    for (clause_ptr *p = proof; p; p = p->next) {
        const clause *c = p->c;
        std::fprintf(fp, "  c%d [label=\"%d: %s\"];\n", c->id, c->id,
                     dot_escaped(tstp_clause_text(c)).c_str());
    }
    for (clause_ptr *p = proof; p; p = p->next) {
        const clause *c = p->c;
        const char *rule = rule_name(c->history);
        // A parent that find_clause does not know gets no arrow, since DOT would make a box for it
        // without the clause text.
        for (int id : parent_ids(c))
            if (find_clause(id))
                std::fprintf(fp, "  c%d -> c%d [label=\"%s\"];\n", id, c->id, rule);
    }
    free_clause_ptr_list(proof);
    std::fprintf(fp, "}\n");
    // fclose writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(fp) == 0;
}

// The indices in item_of_id belong to the problem read last. Kept across a new problem, they would
// tie its clauses to the wrong items.
void reset_tstp()
{
    item_of_clause.clear();
    item_of_id.clear();
}

} // namespace tarlo
