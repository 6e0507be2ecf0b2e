// The TPTP reader: cnf and fof problems with their includes, read into units and
// written out as items of our own input language, with a name table that keeps TPTP
// names apart from our reserved words, operators, equality prefixes and `$` symbols
// and maps them back on output. Owns the problem read last.
#pragma once

#include <string>
#include <vector>

namespace tarlo {

enum class tptp_outcome { OK, SYNTAX_ERROR, INPUT_ERROR, INAPPROPRIATE };

// One annotated formula of the problem (after includes and selections).
struct tptp_unit
{
    std::string name;    // as written (lower word, quoted name or integer)
    std::string role;    // axiom, hypothesis, conjecture, negated_conjecture, ...
    bool fof;            // fof, else cnf
    std::string formula; // the formula in TPTP syntax, one line
    std::string file;    // the file it was read from
};

enum class tptp_item_kind { UNIT, CONJECTURES, REFLEXIVITY, DISTINCT };

// One clause or formula of our language made from the problem.
struct tptp_item
{
    tptp_item_kind kind;
    bool formula;           // goes to a formula list, else a clause list
    bool goal;              // a negated conjecture
    std::vector<int> units; // the units it comes from
    std::string text;       // one item of our language, ended by a period
};

struct tptp_problem
{
    std::string name; // the problem's base name without its extension
    std::string path; // the file as given ("" for text that came without one)
    std::vector<tptp_unit> units;
    std::vector<tptp_item> items;
    bool has_conjecture = false; // some fof conjecture
    bool has_equality = false;   // some = or != (reflexivity is then an item)
    int distinct_objects = 0;
};

// Globals
extern tptp_problem tptp;
// Back to start-up: no problem read, no names made.
void reset_tptp_reader();

// Reads the problem in path (or in text when it is not null, with path for messages
// and includes) into tptp. On failure *message holds "FILE:LINE:COLUMN: what".
tptp_outcome tptp_read(const char *path, const char *text, std::string *message);
// Whether the text looks like a TPTP problem: its first unit is cnf(, fof(, thf(,
// tff(, tcf(, tpi( or an include( that a TPTP unit or a .ax file follows.
bool looks_like_tptp(const std::string &text);
// Whether a path ends in .p, .tptp or .ax.
bool has_tptp_extension(const char *path);

// The TPTP text of one of our symbol names (itself when it was never mapped); Skolem
// symbols of ours get fresh lower words that no problem symbol uses.
std::string tptp_symbol_text(const char *our_name);
// A unit name that no unit of the problem has, made from stem.
std::string fresh_unit_name(const std::string &stem);

} // namespace tarlo
