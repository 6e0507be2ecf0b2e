// The TPTP reader.
#include "front/tptp_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace tarlo {

// Reads TPTP cnf and fof text, following includes, and turns it into units for display and items
// in the prover's own language. tptp_read clears the shared state, then read_units lexes and
// parses one unit after another into the node table and queues it in pending. make_items runs only
// after all input is parsed, since it needs the complete set of conjectures and distinct objects.
// The symbol maps filled while parsing serve both printers and, afterwards, tptp_symbol_text.
// Errors travel up as false or -1 with the failure record already filled in.
tptp_problem tptp;

namespace {

// Appends item to out, after sep unless out is empty.
void append_joined(std::string &out, const char *sep, const std::string &item)
{
    if (!out.empty())
        out += sep;
    out += item;
}

// Deeper include chains are taken for a loop.
constexpr int MAX_INCLUDE_DEPTH = 40;
// Our reader keeps names up to this length.
constexpr std::size_t MAX_OUR_NAME = 255;

// A PUNCT token is told apart by its text, not by its kind, so is_punct compares both. DOLLAR
// covers words with one or two dollar signs.
enum class tok { END, LOWER, UPPER, SQUOTE, DQUOTE, DOLLAR, NUMBER, PUNCT };

// The parser keeps one current token, overwritten by next_token, so a caller that needs its text
// later must copy it first.
struct token
{
    tok kind;
    std::string text;  // as written (for quoted: with quotes and escapes)
    std::string value; // quoted: the content without escapes
    // Where the token starts, both counted from 1, for messages.
    int line, column;
};

// A formula or term node; kids index into the node table.
enum class nk {
    VAR,
    FN,
    DISTINCT,
    ATOM,
    EQ,
    NEQ,
    TRUE,
    FALSE,
    NOT,
    AND,
    OR,
    IMP,
    REVIMP,
    EQUIV,
    XOR,
    NOR,
    NAND,
    ALL,
    EXISTS
};

// Nodes refer to each other by index because the table moves in memory as it grows. AND and OR
// hold any number of kids, the other connectives two, and NOT one.
struct node
{
    nk kind;
    std::string name;      // VAR: its name; FN, ATOM: symbol key; DISTINCT: key
    std::vector<int> kids; // quantifiers: kids are VAR nodes then the body last
};

// Grows through the whole read. Nodes of a unit that a selection leaves out stay here unused until
// the next reset.
std::vector<node> nodes;

// Symbol keys: a lower word, 'content' for other quoted names, "content" for
// distinct objects. Each key has our name and its TPTP text.
std::map<std::string, std::string> our_name_of;
// Also the record of our names already given out, which fresh_our_name checks before it makes
// another.
std::map<std::string, std::string> tptp_text_of; // by our name
// A sorted set, so the inequalities that make_items builds from it come in the same order for the
// same objects.
std::set<std::string> distinct_keys;
// Names of the kept units as they are displayed; fresh_unit_name avoids them.
std::set<std::string> unit_names;
int generated_names = 0;

// Filled at the spot where the trouble is found, position included, and handed up unchanged to
// tptp_read.
struct failure
{
    tptp_outcome outcome;
    std::string message;
};

// Words that our reader or clausifier gives a meaning of its own, and the equality
// prefixes (a binary symbol named eq... would be taken for equality).
bool clashes_with_ours(const std::string &w)
{
    static const char *const reserved[] = {"all", "exists", "end_of_list", "mod"};
    for (const char *r : reserved)
        if (w == r)
            return true;
    // The prefix is tested whatever the arity, so a plain function such as equal is caught too and
    // our_symbol writes it as 'equal'.
    return w.compare(0, 2, "eq") == 0 || w.compare(0, 2, "EQ") == 0 || w.compare(0, 2, "Eq") == 0;
}

bool is_lower_word(const std::string &s)
{
    // The cast matters: the character tests of the C library are undefined for negative values,
    // which a plain char can have.
    if (s.empty() || !std::islower(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Quoted content our reader can hold between quote marks q.
bool fits_our_quotes(const std::string &s, char q)
{
    // The two quote marks count towards the length: 253 characters give 255 and fit, 254 do not.
    if (s.size() + 2 > MAX_OUR_NAME)
        return false;
    // Names are written without escapes, so content holding the mark itself or a backslash cannot
    // be kept as it is and gets a generated name instead.
    for (char c : s)
        if (c == q || c == '\\' || !std::isprint(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Both kinds of quotes share one counter: a first call for a double quote gives "d1", and a
// following one for a single quote gives 'q2'. Numbers already in use are skipped.
std::string fresh_our_name(char q)
{
    for (;;) {
        std::string n = std::string(1, q) + (q == '"' ? "d" : "q") +
                        std::to_string(++generated_names) + std::string(1, q);
        if (!tptp_text_of.count(n))
            return n;
    }
}

// Our name for a symbol key, made once.
const std::string &our_symbol(const std::string &key, const std::string &tptp_text)
{
    // The first call for a key decides both names; later calls return the stored one and ignore
    // tptp_text.
    auto it = our_name_of.find(key);
    if (it != our_name_of.end())
        return it->second;
    std::string ours;
    // The first character of the key tells its kind, which relies on keys never being empty;
    // symbol_key sees to that by keeping the quotes.
    if (key[0] == '"') {
        std::string content = key.substr(1, key.size() - 2);
        ours = fits_our_quotes(content, '"') ? key : fresh_our_name('"');
    } else if (key[0] == '\'') {
        std::string content = key.substr(1, key.size() - 2);
        ours = fits_our_quotes(content, '\'') ? key : fresh_our_name('\'');
    } else if (clashes_with_ours(key) || key.size() > MAX_OUR_NAME) {
        // The quoted form cannot meet another key, because symbol_key removes the quotes from a
        // lower word: no key 'equal' exists beside equal. A key that is too long fails the length
        // test here and gets a generated name.
        ours = fits_our_quotes(key, '\'') ? "'" + key + "'" : fresh_our_name('\'');
    } else {
        ours = key;
    }
    tptp_text_of[ours] = tptp_text;
    // The returned reference stays valid as more symbols are added, since map entries do not move.
    return our_name_of.emplace(key, ours).first->second;
}

// --- Tokens ---

struct lexer
{
    // Not owned: the string must outlive the lexer. read_include keeps the text of an included
    // file in a local while read_units works on it.
    const std::string *text;
    std::string file;
    std::size_t pos = 0;
    int line = 1;
    // Offset of the first character of the current line. With line_start 10, offset 14 is column
    // 5; column_at is right only for offsets on the current line.
    std::size_t line_start = 0;
    token cur;

    int column_at(std::size_t p) const { return static_cast<int>(p - line_start) + 1; }
    // The end gives -1. Bytes are returned as unsigned values, so one above 127 cannot be mistaken
    // for the end.
    int peek_char(std::size_t off = 0) const
    {
        return pos + off < text->size() ? static_cast<unsigned char>((*text)[pos + off]) : -1;
    }
    // Must not be called at the end of the text. Moving by any other means would lose the line
    // count and the column origin.
    void advance()
    {
        if ((*text)[pos] == '\n') {
            line++;
            line_start = pos + 1;
        }
        pos++;
    }
};

// Takes the position as arguments so that an unclosed comment or a failed include is reported
// where it began, not where reading stopped.
std::string where(const lexer &lx, int line, int column)
{
    return lx.file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

failure syntax_error(const lexer &lx, const std::string &what)
{
    return {tptp_outcome::SYNTAX_ERROR, where(lx, lx.cur.line, lx.cur.column) + what};
}

std::string describe(const token &t)
{
    if (t.kind == tok::END)
        return "the end of the file";
    return "'" + t.text + "'";
}

failure expected(const lexer &lx, const std::string &what)
{
    return syntax_error(lx, "syntax error, expected " + what + ", found " + describe(lx.cur));
}

bool word_char(int c)
{
    // The test for a negative value comes first because peek_char gives -1 at the end, so words
    // stop there as well.
    return c >= 0 && (std::isalnum(c) || c == '_');
}

// Reads the next token into lx.cur; false with *f set on bad text.
bool next_token(lexer &lx, failure *f)
{
    // White space and both kinds of comments may follow each other in any mix, so the loop runs
    // until something else or the end appears.
    for (;;) {
        int c = lx.peek_char();
        if (c == -1)
            break;
        if (std::isspace(c)) {
            lx.advance();
        } else if (c == '%') {
            while (lx.peek_char() != -1 && lx.peek_char() != '\n')
                lx.advance();
        } else if (c == '/' && lx.peek_char(1) == '*') {
            int l = lx.line, col = lx.column_at(lx.pos);
            lx.advance();
            lx.advance();
            while (!(lx.peek_char() == '*' && lx.peek_char(1) == '/')) {
                if (lx.peek_char() == -1) {
                    *f = {tptp_outcome::SYNTAX_ERROR, where(lx, l, col) + "comment has no end"};
                    return false;
                }
                lx.advance();
            }
            lx.advance();
            lx.advance();
        } else {
            break;
        }
    }
    // The position is stored before the token is read, so errors found inside it, such as an
    // unclosed quote, point to its start.
    token &t = lx.cur;
    t.line = lx.line;
    t.column = lx.column_at(lx.pos);
    t.text.clear();
    t.value.clear();
    int c = lx.peek_char();
    if (c == -1) {
        t.kind = tok::END;
        return true;
    }
    std::size_t start = lx.pos;
    auto take_word = [&lx]() {
        while (word_char(lx.peek_char()))
            lx.advance();
    };
    if (std::islower(c)) {
        t.kind = tok::LOWER;
        take_word();
    } else if (std::isupper(c)) {
        t.kind = tok::UPPER;
        take_word();
    } else if (c == '$') {
        // One or two dollar signs are taken with the word, and the text keeps them: $true stays
        // whole for the comparison in parse_atomic.
        t.kind = tok::DOLLAR;
        lx.advance();
        if (lx.peek_char() == '$')
            lx.advance();
        take_word();
    } else if (std::isdigit(c)) {
        t.kind = tok::NUMBER;
        // Decimals and fractions such as 1.5 and 3/4 become one token. In "12." followed by a line
        // end, the token is 12 and the period remains for the unit.
        while (word_char(lx.peek_char()) || lx.peek_char() == '.' || lx.peek_char() == '/') {
            // A period followed by a non-digit ends the unit, not the number.
            if (lx.peek_char() == '.' && !std::isdigit(lx.peek_char(1)))
                break;
            lx.advance();
        }
    } else if (c == '\'' || c == '"') {
        t.kind = c == '\'' ? tok::SQUOTE : tok::DQUOTE;
        lx.advance();
        for (;;) {
            int d = lx.peek_char();
            // A quoted name may not run over a line end, so a forgotten mark is reported on its
            // own line instead of swallowing the rest of the file.
            if (d == -1 || d == '\n') {
                *f = syntax_error(lx, "quoted name has no end");
                return false;
            }
            // The closing mark is tested before escapes are undone, so an escaped mark does not
            // end the name: 'it\'s' has the value it's, while its text keeps the backslash.
            if (d == c)
                break;
            if (d == '\\') {
                lx.advance();
                d = lx.peek_char();
                // Only the backslash and the surrounding mark may be escaped. The end of the text
                // after a backslash gives -1 and fails here too.
                if (d != '\\' && d != c) {
                    *f = syntax_error(lx, "bad escape in quoted name");
                    return false;
                }
            }
            if (d < 32 || d > 126) {
                *f = syntax_error(lx, "character that a quoted name cannot hold");
                return false;
            }
            t.value += static_cast<char>(d);
            lx.advance();
        }
        lx.advance();
        // Only the single-quoted form must have content; an empty distinct object is accepted.
        if (t.value.empty() && c == '\'') {
            *f = syntax_error(lx, "empty quoted name");
            return false;
        }
    } else {
        // The first match wins, so a longer mark must stand before its own beginnings: with "<="
        // ahead of "<=>", an equivalence would be split into "<=" and ">". Some of these marks are
        // used by no formula rule but let skip_annotations pass over them.
        static const char *const puncts[] = {
            "<=>", "<~>", "-->", "=>", "<=", "~|", "~&", "!=", ":=", "(", ")",
            "[",   "]",   ",",   ".",  ":",  "!",  "?",  "~",  "&",  "|", "=",
            ">",   "*",   "+",   "@",  "^",  "{",  "}",  ";",  "<",  "-"};
        t.kind = tok::PUNCT;
        const char *found = nullptr;
        // The comparison stops at the end of the text, so a long mark tried on the last character
        // simply does not match.
        for (const char *p : puncts)
            if (lx.text->compare(lx.pos, std::strlen(p), p) == 0) {
                found = p;
                break;
            }
        if (!found) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "syntax error, unexpected character '%c'",
                          std::isprint(c) ? c : '?');
            *f = syntax_error(lx, buf);
            return false;
        }
        for (std::size_t i = 0; found[i]; i++)
            lx.advance();
    }
    // The text is cut from the source as written, quotes and escapes included; only value has them
    // removed.
    t.text = lx.text->substr(start, lx.pos - start);
    return true;
}

bool is_punct(const lexer &lx, const char *p)
{
    return lx.cur.kind == tok::PUNCT && lx.cur.text == p;
}

// On success the mark is consumed and the next token is current. Callers that must stay on the
// mark, such as the final period of a unit, use is_punct instead.
bool expect_punct(lexer &lx, const char *p, failure *f)
{
    if (!is_punct(lx, p)) {
        *f = expected(lx, std::string("'") + p + "'");
        return false;
    }
    return next_token(lx, f);
}

// --- Formulas ---

int add_node(nk kind, std::string name = {})
{
    // This may move the whole table, so a reference to a node must not be held across a call;
    // callers index again afterwards.
    nodes.push_back(node{kind, std::move(name), {}});
    return static_cast<int>(nodes.size()) - 1;
}

// One parser is made for each unit, so the nesting count starts at zero for every formula.
struct parser
{
    lexer &lx;
    failure *f;
    bool fof;
    int depth = 0; // nesting of terms and formulas being read
};

// Deeper nesting is refused: every level is a stack frame here and in the printers.
constexpr int MAX_NESTING = 100000;

// Counts one level of nesting for the life of the guard; false when too deep.
struct nesting_guard
{
    parser &p;
    explicit nesting_guard(parser &q) : p(q) { p.depth++; }
    ~nesting_guard() { p.depth--; }
    nesting_guard(const nesting_guard &) = delete;
    nesting_guard &operator=(const nesting_guard &) = delete;
    bool too_deep()
    {
        // The constructor has already counted the present level, so 100000 levels pass and the
        // next is refused. The destructor takes the level back on both paths.
        if (p.depth <= MAX_NESTING)
            return false;
        *p.f = {tptp_outcome::SYNTAX_ERROR, where(p.lx, p.lx.cur.line, p.lx.cur.column) +
                                                "terms or formulas nested too deeply"};
        return true;
    }
};

// The symbol key and TPTP text of the current name token (lower word or quoted).
void symbol_key(const token &t, std::string *key, std::string *text)
{
    // A quoted lower word is the same symbol as the bare word: 'abc' and abc both get the key abc.
    // 'A b' keeps its quotes in the key, and double quotes keep "abc" apart from both. Keys use
    // the content without escapes, so different spellings of one name meet.
    if (t.kind == tok::LOWER) {
        *key = t.text;
        *text = t.text;
    } else if (t.kind == tok::SQUOTE) {
        *key = is_lower_word(t.value) ? t.value : "'" + t.value + "'";
        *text = is_lower_word(t.value) ? t.value : t.text;
    } else {
        *key = "\"" + t.value + "\"";
        *text = t.text;
    }
}

// For input that is recognised but lies outside what this reader handles, as opposed to malformed
// text.
failure inappropriate(const lexer &lx, const std::string &what)
{
    return {tptp_outcome::INAPPROPRIATE, where(lx, lx.cur.line, lx.cur.column) + what};
}

int parse_term(parser &p);

// Arguments in brackets after a functor, into n's kids.
bool parse_arguments(parser &p, int n)
{
    // No bracket means a constant, and the current token is left alone. An empty pair of brackets
    // is an error, since parse_term then finds no term.
    if (!is_punct(p.lx, "("))
        return true;
    if (!next_token(p.lx, p.f))
        return false;
    for (;;) {
        int a = parse_term(p);
        if (a < 0)
            return false;
        // The parent is looked up again for each argument because parse_term may have moved the
        // node table.
        nodes[static_cast<std::size_t>(n)].kids.push_back(a);
        if (is_punct(p.lx, ")"))
            return next_token(p.lx, p.f);
        if (!expect_punct(p.lx, ",", p.f))
            return false;
    }
}

int parse_term(parser &p)
{
    nesting_guard guard(p);
    if (guard.too_deep())
        return -1;
    // This refers to the live token, which next_token overwrites; what is needed from it is stored
    // in a node or copied before moving on.
    const token &t = p.lx.cur;
    if (t.kind == tok::UPPER) {
        int n = add_node(nk::VAR, t.text);
        return next_token(p.lx, p.f) ? n : -1;
    }
    if (t.kind == tok::NUMBER) {
        *p.f = inappropriate(p.lx, "numbers (arithmetic) are not handled");
        return -1;
    }
    if (t.kind == tok::DOLLAR) {
        *p.f = inappropriate(p.lx, "the defined symbol " + t.text + " is not handled");
        return -1;
    }
    // A distinct object takes no arguments, so the branch returns without looking for a bracket.
    if (t.kind == tok::DQUOTE) {
        std::string key, text;
        symbol_key(t, &key, &text);
        // Registering the symbol now is what lets print_term find both of its names later; there
        // the key is looked up without a check.
        our_symbol(key, text);
        distinct_keys.insert(key);
        int n = add_node(nk::DISTINCT, key);
        return next_token(p.lx, p.f) ? n : -1;
    }
    if (t.kind != tok::LOWER && t.kind != tok::SQUOTE) {
        *p.f = expected(p.lx, "a term");
        return -1;
    }
    std::string key, text;
    symbol_key(t, &key, &text);
    our_symbol(key, text);
    int n = add_node(nk::FN, key);
    if (!next_token(p.lx, p.f))
        return -1;
    return parse_arguments(p, n) ? n : -1;
}

// Whether a name is a function or a predicate is known only after it: in f(a) = b it is a term, in
// p(a) alone an atom. It is therefore read as a term first and relabelled when no equality sign
// follows.
int parse_atomic(parser &p)
{
    const token &t = p.lx.cur;
    // The two truth constants must be caught before parse_term, which refuses dollar words.
    if (t.kind == tok::DOLLAR && (t.text == "$true" || t.text == "$false")) {
        int n = add_node(t.text == "$true" ? nk::TRUE : nk::FALSE);
        return next_token(p.lx, p.f) ? n : -1;
    }
    int left = parse_term(p);
    if (left < 0)
        return -1;
    if (is_punct(p.lx, "=") || is_punct(p.lx, "!=")) {
        nk k = is_punct(p.lx, "=") ? nk::EQ : nk::NEQ;
        if (!next_token(p.lx, p.f))
            return -1;
        int right = parse_term(p);
        if (right < 0)
            return -1;
        // Noted while parsing, so that make_items knows whether the reflexivity clause is needed.
        tptp.has_equality = true;
        int n = add_node(k);
        nodes[static_cast<std::size_t>(n)].kids = {left, right};
        return n;
    }
    // Holding a reference is possible here because no node is added before its last use.
    node &l = nodes[static_cast<std::size_t>(left)];
    // A variable or a distinct object cannot stand as a formula by itself; only an equality makes
    // it one.
    if (l.kind != nk::FN) {
        *p.f = expected(p.lx, "'=' or '!='");
        return -1;
    }
    l.kind = nk::ATOM;
    return left;
}

int parse_formula(parser &p);

// Reads the tightest-binding piece: a bracketed formula, a negation, a quantified formula or an
// atom. It stops before a binary connective, which is left to parse_formula.
int parse_unitary(parser &p)
{
    nesting_guard guard(p);
    if (guard.too_deep())
        return -1;
    if (is_punct(p.lx, "(")) {
        if (!next_token(p.lx, p.f))
            return -1;
        // Brackets leave no node of their own; the shape of the tree records the grouping and the
        // printers write fresh brackets.
        int n = parse_formula(p);
        if (n < 0 || !expect_punct(p.lx, ")", p.f))
            return -1;
        return n;
    }
    if (is_punct(p.lx, "~")) {
        if (!next_token(p.lx, p.f))
            return -1;
        // Negation takes only the next unitary formula: ~ p & q is read as (~ p) & q.
        int a = parse_unitary(p);
        if (a < 0)
            return -1;
        int n = add_node(nk::NOT);
        nodes[static_cast<std::size_t>(n)].kids = {a};
        return n;
    }
    if (is_punct(p.lx, "!") || is_punct(p.lx, "?")) {
        nk k = is_punct(p.lx, "!") ? nk::ALL : nk::EXISTS;
        if (!next_token(p.lx, p.f) || !expect_punct(p.lx, "[", p.f))
            return -1;
        // Collected in a local vector, since the quantifier's node is added only after its body is
        // parsed.
        std::vector<int> kids;
        for (;;) {
            if (p.lx.cur.kind != tok::UPPER) {
                *p.f = expected(p.lx, "a variable");
                return -1;
            }
            kids.push_back(add_node(nk::VAR, p.lx.cur.text));
            if (!next_token(p.lx, p.f))
                return -1;
            if (is_punct(p.lx, "]"))
                break;
            if (!expect_punct(p.lx, ",", p.f))
                return -1;
        }
        if (!next_token(p.lx, p.f) || !expect_punct(p.lx, ":", p.f))
            return -1;
        // The scope is one unitary formula, so in ! [X] : p(X) & q(X) the quantifier covers p(X)
        // only, and the second X is free.
        int body = parse_unitary(p);
        if (body < 0)
            return -1;
        // The body must come last: print_formula and free_variables take all kids before it as the
        // bound variables.
        kids.push_back(body);
        int n = add_node(k);
        nodes[static_cast<std::size_t>(n)].kids = std::move(kids);
        return n;
    }
    return parse_atomic(p);
}

int parse_formula(parser &p)
{
    int left = parse_unitary(p);
    if (left < 0)
        return -1;
    if (is_punct(p.lx, "&") || is_punct(p.lx, "|")) {
        // The operator is copied because the token changes inside the loop that compares against
        // it.
        std::string op = p.lx.cur.text;
        int n = add_node(op == "&" ? nk::AND : nk::OR);
        std::vector<int> kids{left};
        // A chain of one operator becomes a single flat node: a & b & c has three kids. Mixing is
        // not resolved by precedence: in a & b | c the loop stops at |, and the caller reports it
        // as unexpected.
        while (is_punct(p.lx, op.c_str())) {
            if (!next_token(p.lx, p.f))
                return -1;
            int k = parse_unitary(p);
            if (k < 0)
                return -1;
            kids.push_back(k);
        }
        nodes[static_cast<std::size_t>(n)].kids = std::move(kids);
        return n;
    }
    static const std::pair<const char *, nk> binary[] = {{"=>", nk::IMP},    {"<=", nk::REVIMP},
                                                         {"<=>", nk::EQUIV}, {"<~>", nk::XOR},
                                                         {"~|", nk::NOR},    {"~&", nk::NAND}};
    // These operators join exactly two unitary formulas and do not chain; a second => is left
    // unread and refused by the caller, so nested implications need brackets.
    for (const auto &[text, kind] : binary) {
        if (!is_punct(p.lx, text))
            continue;
        if (!next_token(p.lx, p.f))
            return -1;
        int right = parse_unitary(p);
        if (right < 0)
            return -1;
        int n = add_node(kind);
        nodes[static_cast<std::size_t>(n)].kids = {left, right};
        return n;
    }
    return left;
}

// A cnf formula: literals joined by |, optionally in one pair of brackets.
int parse_literal(parser &p)
{
    if (is_punct(p.lx, "~")) {
        if (!next_token(p.lx, p.f))
            return -1;
        // After one ~ an atom must follow; unlike in fof formulas, a double negation or a bracket
        // is refused here.
        int a = parse_atomic(p);
        if (a < 0)
            return -1;
        int n = add_node(nk::NOT);
        nodes[static_cast<std::size_t>(n)].kids = {a};
        return n;
    }
    return parse_atomic(p);
}

int parse_disjunction(parser &p)
{
    // An OR node is made even for a single literal, because cnf_clause_text takes the root's kids
    // as the literals of the clause.
    int n = add_node(nk::OR);
    for (;;) {
        int l = parse_literal(p);
        if (l < 0)
            return -1;
        nodes[static_cast<std::size_t>(n)].kids.push_back(l);
        if (!is_punct(p.lx, "|"))
            return n;
        if (!next_token(p.lx, p.f))
            return -1;
    }
}

int parse_cnf(parser &p)
{
    // A leading bracket can only enclose the whole clause, as a cnf literal never begins with one.
    if (!is_punct(p.lx, "("))
        return parse_disjunction(p);
    if (!next_token(p.lx, p.f))
        return -1;
    int n = parse_disjunction(p);
    if (n < 0 || !expect_punct(p.lx, ")", p.f))
        return -1;
    return n;
}

// --- Printing ---

void print_term(std::string &out, int i, bool ours)
{
    const node &n = nodes[static_cast<std::size_t>(i)];
    if (n.kind == nk::VAR) {
        out += n.name;
        return;
    }
    // The lookup goes from key to our name and from there to the TPTP text. Both entries exist for
    // parsed symbols, because parse_term registers a name before it makes the node.
    const std::string &o = our_name_of[n.name];
    out += ours ? o : tptp_text_of[o];
    if (n.kids.empty())
        return;
    out += '(';
    for (std::size_t k = 0; k < n.kids.size(); k++) {
        if (k)
            out += ',';
        print_term(out, n.kids[k], ours);
    }
    out += ')';
}

// The formula i in our language (ours) or in TPTP syntax, fully bracketed.
void print_formula(std::string &out, int i, bool ours)
{
    // Each connective writes brackets around itself, so the output does not depend on the
    // precedence rules of either language.
    const node &n = nodes[static_cast<std::size_t>(i)];
    auto kid = [&n](std::size_t k) { return n.kids[k]; };
    auto joined = [&](const char *op) {
        out += '(';
        for (std::size_t k = 0; k < n.kids.size(); k++) {
            if (k)
                out += op;
            print_formula(out, kid(k), ours);
        }
        out += ')';
    };
    // The two positions let a caller swap the sides, and negated puts a minus before the bracket
    // for connectives that our language expresses as a negation.
    auto binary = [&](const char *op, std::size_t a, std::size_t b, bool negated) {
        out += negated ? "-(" : "(";
        print_formula(out, kid(a), ours);
        out += op;
        print_formula(out, kid(b), ours);
        out += ')';
    };
    switch (n.kind) {
    case nk::VAR:
    case nk::FN:
    case nk::DISTINCT:
    case nk::ATOM:
        print_term(out, i, ours);
        return;
    case nk::EQ:
    case nk::NEQ:
        out += '(';
        print_term(out, kid(0), ours);
        out += n.kind == nk::EQ ? " = " : " != ";
        print_term(out, kid(1), ours);
        out += ')';
        return;
    case nk::TRUE:
        out += ours ? "$T" : "$true";
        return;
    case nk::FALSE:
        out += ours ? "$F" : "$false";
        return;
    case nk::NOT:
        out += ours ? "-(" : "~ (";
        print_formula(out, kid(0), ours);
        out += ')';
        return;
    case nk::AND:
        joined(" & ");
        return;
    case nk::OR:
        joined(" | ");
        return;
    case nk::IMP:
        binary(ours ? " -> " : " => ", 0, 1, false);
        return;
    // Our form turns the sides round: p <= q becomes (q -> p).
    case nk::REVIMP:
        if (ours)
            binary(" -> ", 1, 0, false);
        else
            binary(" <= ", 0, 1, false);
        return;
    case nk::EQUIV:
        binary(ours ? " <-> " : " <=> ", 0, 1, false);
        return;
    // Written as a negated equivalence in our language: p <~> q becomes -(p <-> q). NOR and NAND
    // below follow the same pattern with | and &.
    case nk::XOR:
        if (ours)
            binary(" <-> ", 0, 1, true);
        else
            binary(" <~> ", 0, 1, false);
        return;
    case nk::NOR:
        if (ours)
            binary(" | ", 0, 1, true);
        else
            binary(" ~| ", 0, 1, false);
        return;
    case nk::NAND:
        if (ours)
            binary(" & ", 0, 1, true);
        else
            binary(" ~& ", 0, 1, false);
        return;
    case nk::ALL:
    case nk::EXISTS: {
        // The index of the body, at least 1 because parse_unitary demands a variable. For X and Y
        // over p(X,Y) our form is (all X Y (p(X,Y))) and the TPTP form ( ! [X,Y] : p(X,Y)).
        std::size_t last = n.kids.size() - 1;
        if (ours) {
            out += n.kind == nk::ALL ? "(all" : "(exists";
            for (std::size_t k = 0; k < last; k++)
                out += " " + nodes[static_cast<std::size_t>(kid(k))].name;
            out += " (";
            print_formula(out, kid(last), ours);
            out += "))";
        } else {
            out += n.kind == nk::ALL ? "( ! [" : "( ? [";
            for (std::size_t k = 0; k < last; k++)
                out += (k ? "," : "") + nodes[static_cast<std::size_t>(kid(k))].name;
            out += "] : ";
            print_formula(out, kid(last), ours);
            out += ')';
        }
        return;
    }
    }
}

// A cnf literal in our language.
void print_our_literal(std::string &out, int i)
{
    // A negated equality is folded into the sign: ~ a = b gives a != b, and ~ a != b gives a = b.
    // Other negated atoms get a minus. No brackets are needed, as only | joins the literals.
    const node &n = nodes[static_cast<std::size_t>(i)];
    if (n.kind == nk::NOT) {
        const node &a = nodes[static_cast<std::size_t>(n.kids[0])];
        if (a.kind == nk::EQ) {
            print_term(out, a.kids[0], true);
            out += " != ";
            print_term(out, a.kids[1], true);
        } else if (a.kind == nk::NEQ) {
            print_term(out, a.kids[0], true);
            out += " = ";
            print_term(out, a.kids[1], true);
        } else {
            out += '-';
            print_term(out, n.kids[0], true);
        }
        return;
    }
    if (n.kind == nk::EQ || n.kind == nk::NEQ) {
        print_term(out, n.kids[0], true);
        out += n.kind == nk::EQ ? " = " : " != ";
        print_term(out, n.kids[1], true);
        return;
    }
    print_term(out, i, true);
}

// The variables free in formula i, in order of first occurrence.
void free_variables(int i, std::vector<std::string> &bound, std::vector<std::string> &out)
{
    const node &n = nodes[static_cast<std::size_t>(i)];
    if (n.kind == nk::VAR) {
        // A name bound by an enclosing quantifier is skipped, and one already in out is not added
        // twice.
        for (const std::string &b : bound)
            if (b == n.name)
                return;
        for (const std::string &o : out)
            if (o == n.name)
                return;
        out.push_back(n.name);
        return;
    }
    if (n.kind == nk::ALL || n.kind == nk::EXISTS) {
        // The bound list works as a stack, cut back to this mark on leaving the quantifier. In (!
        // [X] : p(X)) | q(X), the X of q is thereby reported as free.
        std::size_t mark = bound.size();
        for (std::size_t k = 0; k + 1 < n.kids.size(); k++)
            bound.push_back(nodes[static_cast<std::size_t>(n.kids[k])].name);
        free_variables(n.kids.back(), bound, out);
        bound.resize(mark);
        return;
    }
    for (int k : n.kids)
        free_variables(k, bound, out);
}

// The fof formula i closed over its free variables, in our language.
std::string closed_formula(int i)
{
    // With X and Y free, p(X,Y) becomes (all X Y p(X,Y)); a formula without free variables is
    // returned as printed.
    std::vector<std::string> bound, free;
    free_variables(i, bound, free);
    std::string body;
    print_formula(body, i, true);
    if (free.empty())
        return body;
    std::string out = "(all";
    for (const std::string &v : free)
        out += " " + v;
    return out + " " + body + ")";
}

// --- Units and includes ---

struct pending_unit
{
    tptp_unit unit;
    // An index into the node table, good until the next reset; make_items prints our form from it
    // after all units are read.
    int root; // the formula node
};

// In reading order, with included units at the place of their include. tptp_read copies the units
// in this order, so an index stored in an item is valid for tptp.units as well.
std::vector<pending_unit> pending;

bool read_file_text(const std::string &path, std::string *text)
{
    // Opened in binary mode so that offsets match the bytes of the file. The content is appended,
    // so callers pass an empty string.
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        text->append(buf, n);
    std::fclose(fp);
    return true;
}

std::string folder_of(const std::string &path)
{
    // Gives a for a/b.p, a single dot for b.p, and / for /b.p, where cutting at the slash would
    // leave nothing.
    std::size_t k = path.rfind('/');
    return k == std::string::npos ? std::string(".") : path.substr(0, k == 0 ? 1 : k);
}

bool file_exists(const std::string &path)
{
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    std::fclose(fp);
    return true;
}

// An include path found in the including file's folder or one of its parents, then
// in the problem's folder and its parents, then under $TPTP.
std::string resolve_include(const std::string &name, const std::string &from)
{
    // An absolute path is tried only as it stands, with no search through folders.
    if (!name.empty() && name[0] == '/')
        return file_exists(name) ? name : std::string();
    for (const std::string &start : {folder_of(from), folder_of(tptp.path)}) {
        std::string dir = start;
        // Climbs one folder at a time: starting from a/b it tries a/b, then a, then the current
        // folder, and stops there. The bound of 64 limits the climb for unusually deep paths.
        for (int up = 0; up < 64; up++) {
            std::string candidate = dir;
            candidate.append("/").append(name);
            if (file_exists(candidate))
                return candidate;
            if (dir == "/" || dir == ".")
                break;
            std::string parent = folder_of(dir);
            if (parent == dir)
                break;
            dir = parent;
        }
    }
    // Tried last, so a file near the problem wins over one of the same name in the library. An
    // empty variable counts as unset.
    if (const char *root = std::getenv("TPTP"); root && *root) {
        std::string candidate = std::string(root) + "/" + name;
        if (file_exists(candidate))
            return candidate;
    }
    return {};
}

bool read_units(const std::string &path, const std::string &text,
                const std::set<std::string> *selection, int depth, failure *f);

// The name of a unit or an entry of a selection list: lower word, quoted or integer.
bool take_unit_name(lexer &lx, std::string *raw, std::string *key, failure *f)
{
    // raw is for display and key for comparison. A quoted lower word loses its quotes in both, so
    // a selection of 'ax1' finds the unit ax1.
    const token &t = lx.cur;
    if (t.kind == tok::LOWER || t.kind == tok::NUMBER || t.kind == tok::UPPER) {
        *raw = t.text;
        *key = t.text;
    } else if (t.kind == tok::SQUOTE) {
        *raw = is_lower_word(t.value) ? t.value : t.text;
        *key = is_lower_word(t.value) ? t.value : "'" + t.value + "'";
    } else {
        *f = expected(lx, "a formula name");
        return false;
    }
    return next_token(lx, f);
}

bool read_include(lexer &lx, const std::set<std::string> *selection, int depth, failure *f)
{
    // Saved now because the errors about depth and the file arise after the whole directive has
    // been read.
    int line = lx.cur.line, column = lx.cur.column;
    if (!next_token(lx, f) || !expect_punct(lx, "(", f))
        return false;
    if (lx.cur.kind != tok::SQUOTE) {
        *f = expected(lx, "a quoted file name");
        return false;
    }
    std::string name = lx.cur.value;
    if (!next_token(lx, f))
        return false;
    std::set<std::string> chosen;
    // Keeps an empty list apart from no list: [] selects nothing, while no list leaves the outer
    // selection in force.
    bool has_selection = false;
    if (is_punct(lx, ",")) {
        has_selection = true;
        if (!next_token(lx, f) || !expect_punct(lx, "[", f))
            return false;
        while (!is_punct(lx, "]")) {
            std::string raw, key;
            if (!take_unit_name(lx, &raw, &key, f))
                return false;
            // A nested selection can only narrow the outer one: with a and b chosen outside, an
            // inner list of b and c leaves only b.
            if (!selection || selection->count(key))
                chosen.insert(key);
            if (!is_punct(lx, "]") && !expect_punct(lx, ",", f))
                return false;
        }
        if (!next_token(lx, f))
            return false;
    }
    if (!expect_punct(lx, ")", f))
        return false;
    if (!is_punct(lx, ".")) {
        *f = expected(lx, "'.'");
        return false;
    }
    // The period is consumed by the caller's next_token.
    if (depth >= MAX_INCLUDE_DEPTH) {
        *f = {tptp_outcome::INPUT_ERROR,
              where(lx, line, column) + "includes nested too deeply (a loop?)"};
        return false;
    }
    std::string found = resolve_include(name, lx.file);
    std::string text;
    if (found.empty() || !read_file_text(found, &text)) {
        *f = {tptp_outcome::INPUT_ERROR,
              where(lx, line, column) + "cannot find the included file '" + name + "'"};
        return false;
    }
    // The selection reaches down through includes that have no list of their own, so an outer
    // choice applies to the whole tree below it.
    const std::set<std::string> *sel = has_selection ? &chosen : selection;
    return read_units(found, text, sel, depth + 1, f);
}

// Only the last two are treated differently later: they make an item a goal. The others are all
// taken as plain facts.
const char *const AXIOM_ROLES[] = {"axiom",   "hypothesis", "definition",        "assumption",
                                   "lemma",   "theorem",    "corollary",         "plain",
                                   "unknown", "conjecture", "negated_conjecture"};

bool known_role(const std::string &r)
{
    for (const char *a : AXIOM_ROLES)
        if (r == a)
            return true;
    return false;
}

// Skips the annotations up to the unit's closing bracket (not consumed).
bool skip_annotations(lexer &lx, failure *f)
{
    // Round and square brackets share one count, which is enough to find the end. The text still
    // passes through the lexer, so an unclosed quote in an annotation is an error.
    int depth = 0;
    for (;;) {
        if (lx.cur.kind == tok::END) {
            *f = expected(lx, "')'");
            return false;
        }
        if (is_punct(lx, "(") || is_punct(lx, "["))
            depth++;
        else if (is_punct(lx, ")") || is_punct(lx, "]")) {
            if (depth == 0)
                return true;
            depth--;
        }
        if (!next_token(lx, f))
            return false;
    }
}

bool read_unit(lexer &lx, const std::set<std::string> *selection, failure *f)
{
    // Read before moving on, as the token is about to be replaced.
    bool fof = lx.cur.text == "fof";
    if (!next_token(lx, f) || !expect_punct(lx, "(", f))
        return false;
    // Built locally and queued only when the unit is complete and selected, so a failed unit never
    // enters pending.
    pending_unit u;
    u.unit.fof = fof;
    u.unit.file = lx.file;
    std::string key;
    if (!take_unit_name(lx, &u.unit.name, &key, f) || !expect_punct(lx, ",", f))
        return false;
    if (lx.cur.kind != tok::LOWER) {
        *f = expected(lx, "a formula role");
        return false;
    }
    u.unit.role = lx.cur.text;
    if (u.unit.role == "type") {
        *f = inappropriate(lx, "type declarations are not handled");
        return false;
    }
    if (!known_role(u.unit.role)) {
        *f = syntax_error(lx, "unknown formula role '" + u.unit.role + "'");
        return false;
    }
    if (!next_token(lx, f) || !expect_punct(lx, ",", f))
        return false;
    parser p{lx, f, fof};
    u.root = fof ? parse_formula(p) : parse_cnf(p);
    if (u.root < 0)
        return false;
    if (is_punct(lx, ",") && (!next_token(lx, f) || !skip_annotations(lx, f)))
        return false;
    if (!expect_punct(lx, ")", f))
        return false;
    if (!is_punct(lx, ".")) {
        *f = expected(lx, "'.'");
        return false;
    }
    // Clauses are not negated by make_items as fof conjectures are, so a cnf conjecture is taken
    // as already negated and becomes a goal clause.
    if (!fof && u.unit.role == "conjecture")
        u.unit.role = "negated_conjecture";
    // Tested after the full parse, so the lexer stands on the period either way and an error in an
    // unselected unit still stops the read.
    if (selection && !selection->count(key))
        return true;
    // The TPTP text of the unit is fixed here; our form has to wait for make_items.
    print_formula(u.unit.formula, u.root, false);
    unit_names.insert(u.unit.name);
    pending.push_back(std::move(u));
    return true;
}

bool read_units(const std::string &path, const std::string &text,
                const std::set<std::string> *selection, int depth, failure *f)
{
    lexer lx;
    lx.text = &text;
    lx.file = path;
    if (!next_token(lx, f))
        return false;
    // At the top of the loop the current token is the first word of a unit. The readers return on
    // its period, which the next_token at the bottom consumes.
    while (lx.cur.kind != tok::END) {
        if (lx.cur.kind != tok::LOWER) {
            *f = expected(lx, "cnf, fof or include");
            return false;
        }
        const std::string &w = lx.cur.text;
        bool ok;
        if (w == "include")
            ok = read_include(lx, selection, depth, f);
        else if (w == "cnf" || w == "fof")
            ok = read_unit(lx, selection, f);
        else if (w == "thf" || w == "tff" || w == "tcf" || w == "tpi") {
            *f = inappropriate(lx, w + " problems are not handled (only cnf and fof)");
            return false;
        } else {
            *f = expected(lx, "cnf, fof or include");
            return false;
        }
        if (!ok || !next_token(lx, f))
            return false;
    }
    return true;
}

// --- Items ---

void add_item(tptp_item_kind kind, bool formula, bool goal, std::vector<int> units,
              std::string text)
{
    tptp.items.push_back(tptp_item{kind, formula, goal, std::move(units), std::move(text)});
}

// A cnf unit as a clause of ours: $false literals dropped; false when $true or
// ~$false makes it true (no clause then).
bool cnf_clause_text(int root, std::string *out)
{
    std::string text;
    bool first = true;
    for (int l : nodes[static_cast<std::size_t>(root)].kids) {
        const node &n = nodes[static_cast<std::size_t>(l)];
        // The atom under an optional negation, so one test covers $true, $false and their negated
        // forms.
        const node &a = n.kind == nk::NOT ? nodes[static_cast<std::size_t>(n.kids[0])] : n;
        bool positive = n.kind != nk::NOT;
        if (a.kind == nk::TRUE || a.kind == nk::FALSE) {
            // $true and ~ $false satisfy the clause, so it is left out altogether; $false and ~
            // $true add nothing and are skipped. Thus p | $false | ~ q becomes p | -q.
            if ((a.kind == nk::TRUE) == positive)
                return false;
            continue;
        }
        // first marks the absence of a printed literal, not of a literal read, so a dropped $false
        // at the start leaves no stray separator.
        if (!first)
            text += " | ";
        first = false;
        print_our_literal(text, l);
    }
    // An empty clause is written as the false formula.
    *out = first ? std::string("$F") : text;
    return true;
}

void make_items()
{
    std::vector<int> conjectures;
    std::string conjunction;
    for (std::size_t i = 0; i < pending.size(); i++) {
        const pending_unit &u = pending[i];
        int index = static_cast<int>(i);
        bool goal = u.unit.role == "negated_conjecture";
        // Conjectures are gathered and not added at once, because they must be negated together: a
        // and b give -(a & b), which asks for a proof of both. Each is closed on its own first, so
        // equal variable names in two of them stay separate.
        if (u.unit.fof && u.unit.role == "conjecture") {
            conjectures.push_back(index);
            append_joined(conjunction, " & ", closed_formula(u.root));
            tptp.has_conjecture = true;
            continue;
        }
        if (u.unit.fof) {
            add_item(tptp_item_kind::UNIT, true, goal, {index}, closed_formula(u.root) + ".");
            continue;
        }
        std::string text;
        // A clause with no literal left is written $F and marked as a formula rather than a
        // clause.
        if (cnf_clause_text(u.root, &text))
            add_item(tptp_item_kind::UNIT, text == "$F", goal, {index}, text + ".");
    }
    if (!conjectures.empty())
        add_item(tptp_item_kind::CONJECTURES, true, true, conjectures, "-(" + conjunction + ").");
    // Tests for equalities written in the input; the flag is raised for distinct objects only
    // after this, so they alone do not bring in X = X.
    if (tptp.has_equality)
        add_item(tptp_item_kind::REFLEXIVITY, false, false, {}, "X = X.");
    // Copied from the set to reach pairs by index. Each unordered pair gets one inequality: 4
    // objects give 6.
    std::vector<std::string> objects(distinct_keys.begin(), distinct_keys.end());
    tptp.distinct_objects = static_cast<int>(objects.size());
    for (std::size_t i = 0; i < objects.size(); i++)
        for (std::size_t j = i + 1; j < objects.size(); j++)
            add_item(tptp_item_kind::DISTINCT, false, false, {},
                     our_name_of[objects[i]] + " != " + our_name_of[objects[j]] + ".");
    if (objects.size() > 1)
        tptp.has_equality = true;
}

// Run at the start of a read, so names and units of an earlier problem cannot leak into the next.
void reset()
{
    tptp = tptp_problem{};
    nodes.clear();
    our_name_of.clear();
    tptp_text_of.clear();
    distinct_keys.clear();
    unit_names.clear();
    pending.clear();
    generated_names = 0;
}

std::string base_name(const std::string &path)
{
    // dir/a.b.p gives a.b, since only the last extension is cut. A leading dot is not taken for an
    // extension, and an empty result becomes stdin.
    std::size_t slash = path.rfind('/');
    std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = b.rfind('.');
    if (dot != std::string::npos && dot > 0)
        b = b.substr(0, dot);
    return b.empty() ? std::string("stdin") : b;
}

} // namespace

bool has_tptp_extension(const char *path)
{
    std::string p = path;
    for (const char *e : {".p", ".tptp", ".ax"}) {
        std::size_t n = std::strlen(e);
        // The strict comparison demands a name before the extension, so a file called just .p does
        // not count.
        if (p.size() > n && p.compare(p.size() - n, n, e) == 0)
            return true;
    }
    return false;
}

bool looks_like_tptp(const std::string &text)
{
    // Works with a lexer of its own and leaves the shared state alone, so it can be called before
    // tptp_read. Lexer errors only mean that the text is not TPTP; their message is dropped.
    lexer lx;
    lx.text = &text;
    lx.file = "";
    failure f;
    // Up to a few units: includes first, then a TPTP unit or an include of a .ax file.
    for (int units = 0; units < 50; units++) {
        if (!next_token(lx, &f) || lx.cur.kind != tok::LOWER)
            return false;
        // Copied because the bracket is read before the word is compared.
        std::string w = lx.cur.text;
        if (!next_token(lx, &f) || !is_punct(lx, "("))
            return false;
        if (w == "cnf" || w == "fof" || w == "thf" || w == "tff" || w == "tcf" || w == "tpi")
            return true;
        if (w != "include" || !next_token(lx, &f) || lx.cur.kind != tok::SQUOTE)
            return false;
        std::string v = lx.cur.value;
        if (v.size() > 3 && v.compare(v.size() - 3, 3, ".ax") == 0)
            return true;
        if (!next_token(lx, &f))
            return false;
        if (is_punct(lx, ","))
            return true; // a selection list: only TPTP has one
        // Stops on the period, and the next round's next_token moves past it to the following
        // unit. After 50 includes with no clear sign the answer is false.
        if (!is_punct(lx, ")") || !next_token(lx, &f) || !is_punct(lx, "."))
            return false;
    }
    return false;
}

tptp_outcome tptp_read(const char *path, const char *text, std::string *message)
{
    reset();
    // A null path is allowed when text is given. A path given with text is still used, for the
    // problem name and the include search.
    tptp.path = path ? path : "";
    tptp.name = base_name(tptp.path);
    std::string body;
    if (text) {
        body = text;
    } else if (!read_file_text(tptp.path, &body)) {
        *message = tptp.path + ": cannot open the file";
        return tptp_outcome::INPUT_ERROR;
    }
    failure f{tptp_outcome::OK, {}};
    // On failure the units and items stay empty, as both are filled only after the whole input has
    // been read.
    if (!read_units(tptp.path.empty() ? "stdin" : tptp.path, body, nullptr, 0, &f)) {
        *message = f.message;
        return f.outcome;
    }
    for (const pending_unit &u : pending)
        tptp.units.push_back(u.unit);
    make_items();
    return tptp_outcome::OK;
}

std::string tptp_symbol_text(const char *our_name)
{
    // Symbols from the problem return to their own spelling, including those that had to be
    // renamed.
    auto it = tptp_text_of.find(our_name);
    if (it != tptp_text_of.end())
        return it->second;
    std::string n = our_name;
    // A lower word that the problem does not know is already valid TPTP and is returned unchanged.
    if (is_lower_word(n))
        return n;
    // Our own symbols ($c1, $f2, ...): a lower word of the same stem no problem
    // symbol has, remembered so that the same symbol keeps it.
    std::string stem = "sk";
    for (char c : n)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            stem += c;
    std::string candidate = stem;
    // $c1 becomes skc1, or skc1_ if that is taken. Both maps are checked, since a candidate may
    // match a problem symbol or one of our names.
    while (our_name_of.count(candidate) || tptp_text_of.count(candidate))
        candidate += "_";
    // Storing both directions makes a later call return the same word and keeps another symbol
    // from being given it.
    our_name_of[candidate] = n;
    tptp_text_of[n] = candidate;
    return candidate;
}

std::string fresh_unit_name(const std::string &stem)
{
    std::string candidate = stem;
    // With ax1 taken the result is xax1, then xxax1 if needed. The name is not recorded, so a
    // second call with the same stem gives the same answer.
    while (unit_names.count(candidate))
        candidate.insert(candidate.begin(), 'x');
    return candidate;
}

void reset_tptp_reader()
{
    // Also forgets the words made by tptp_symbol_text, so it belongs after the last output that
    // names symbols.
    tptp = tptp_problem{};
    nodes.clear();
    our_name_of.clear();
    tptp_text_of.clear();
    distinct_keys.clear();
    unit_names.clear();
    generated_names = 0;
    pending.clear();
}

} // namespace tarlo
