// The command line and the run of one strategy on one problem.
#include "front/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/clocks.h"
#include "base/limits.h"
#include "base/options.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/integrate.h"
#include "clause/lists.h"
#include "clause/order.h"
#include "core/pool.h"
#include "formula/clausify.h"
#include "front/portfolio.h"
#include "front/strategies.h"
#include "front/szs.h"
#include "front/tptp_reader.h"
#include "front/tstp.h"
#include "index/fpa.h"
#include "inference/resolve.h"
#include "language/parser.h"
#include "language/reader.h"
#include "proof/proof.h"
#include "search/commands.h"
#include "search/loop.h"
#include "search/process.h"

namespace tarlo {

namespace {

// Parses the options, settles whether a problem is TPTP or classic input, and runs one strategy on
// it or passes it to the portfolio. cli_main fills a run_request; run_single copies it to static
// storage, sets the clausifier's switches and starts run_body on the big stack. run_body reads the
// problem, applies the command-line settings around each input stage and starts the search. A run
// ends by exiting, not by returning, so front_exit_hook is where the exit code becomes an SZS line
// and where the TSTP proof and the graph are written. The globals below carry the request between
// these stages, and reset_cli clears them.
const char *const USAGE =
    "usage: tarlo [OPTION]... [FILE]\n"
    "Reads the problem in FILE (with no FILE, or FILE -, standard input) and searches\n"
    "for a proof. A file ending in .p, .tptp or .ax, or starting with cnf(, fof( or\n"
    "include( units, is read as TPTP and answered with an SZS status line; anything\n"
    "else is read in Tarlo's own language.\n"
    "\n"
    "  --cpu-limit=N        stop after N seconds of CPU time (user and system)\n"
    "  --wall-limit=N       stop after N seconds of wall-clock time\n"
    "  --memory-limit=MB    stop when the prover's records take MB megabytes\n"
    "  --proof=MODE         none, classic (the transcript's proof, the default) or\n"
    "                       tstp (a TSTP derivation between SZS output lines)\n"
    "  --proof-graph=FILE   write the proof as a Graphviz graph to FILE\n"
    "  --input=KIND         tptp or classic: the input language, whatever the name\n"
    "  --cores=N            run the strategies of a TPTP problem's schedule on N\n"
    "                       processes at a time (default: all cores); the first\n"
    "                       answer wins and names its strategy\n"
    "  --schedule           print the problem's class and its schedule, and stop\n"
    "  --selection=RULE     binary resolution resolves only on one selected negative\n"
    "                       literal of a clause that has one: heaviest, lightest or\n"
    "                       deepest (with _max after it, a clause without negative\n"
    "                       literals only on those of the greatest predicate; with\n"
    "                       _ord, a clause whose positive literal outweighs all its\n"
    "                       others only on that one); maximal resolves on the\n"
    "                       literals no other of their clause outweighs; none\n"
    "                       (the default) resolves on every literal\n"
    "  --ordered-para       paramodulation goes from and into an equality's side\n"
    "                       only when it is not smaller than the other side in the\n"
    "                       ordering that orients equalities (under the unifier\n"
    "                       too), and never into a variable\n"
    "  --precedence=RULE    the symbol precedence of the orderings: auto (the\n"
    "                       default), definitions (a symbol defined by a unit\n"
    "                       equation above the symbols of its definition, which\n"
    "                       then unfolds it), frequency (symbols occurring more\n"
    "                       often lower) or definitions_frequency (both)\n"
    "  --match-filters      subsumption and demodulation skip candidates that cannot\n"
    "                       match before trying them (the default for TPTP input);\n"
    "                       the same clauses and proofs, only the memory report's\n"
    "                       counts and the times differ\n"
    "  --strategy=NAME      run only that strategy of the schedule table, or\n"
    "  --strategy=TEXT      commands of our language read before a TPTP problem\n"
    "                       instead of the schedule, e.g. 'set(binary_res).'\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Limits given here win over the input's own. Exit codes: in the classic mode 101\n"
    "to 111 (see the README); with SZS answers 0 for Theorem, Unsatisfiable,\n"
    "Satisfiable or CounterSatisfiable, 1 GaveUp, 3 Timeout, 4 MemoryOut,\n"
    "5 SyntaxError or InputError, 6 Inappropriate, 7 Error; 2 for a bad command line;\n"
    "130 or 143 after SIGINT or SIGTERM.\n";

// The request of this run, for the exit hook.
const run_request *active = nullptr;
// Settled once in run_single, then read by run_body and the exit hook.
bool tptp_mode = false;
std::string problem_name;
std::FILE *classic_input = nullptr;
// The TPTP problem to read: its path (null for standard input) and its text, if read.
const char *tptp_path = nullptr;
// Points into a static string of run_single; null when the problem is known only by its path.
const char *tptp_source = nullptr;

[[noreturn]] void refuse_problem(tptp_outcome outcome, const std::string &message);

// Only prints; the callers themselves return or exit with USAGE_EXIT.
void usage_error(const std::string &message)
{
    std::fprintf(stderr, "tarlo: %s\n%s", message.c_str(), USAGE);
}

// A whole positive number of at most 9 digits, or -1.
long limit_value(const char *s)
{
    // At most 999999999 gets through, so strtol cannot overflow and the value fits an int. An
    // option given without = arrives here as an empty string and is refused too.
    if (!*s || std::strlen(s) > 9)
        return -1;
    // Signs, blanks and decimal points are refused here, which strtol alone would accept or stop
    // at.
    for (const char *p = s; *p; p++)
        if (*p < '0' || *p > '9')
            return -1;
    long v = std::strtol(s, nullptr, 10);
    // 0 passes the digit test but is not a usable limit; in a request it stands for a limit not
    // given.
    return v > 0 ? v : -1;
}

// Appends to *out without clearing it. On a read error the result is false and what was read up to
// then stays in *out.
bool read_stream(std::FILE *fp, std::string *out)
{
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        out->append(buf, n);
    return !std::ferror(fp);
}

} // namespace

// The problem's name for the SZS lines: dir/abc.p gives abc, and a.b.p gives a.b, as only the last
// extension goes.
std::string problem_base_name(const char *path)
{
    if (!path || std::strcmp(path, "-") == 0)
        return "stdin";
    std::string p = path;
    std::size_t slash = p.rfind('/');
    if (slash != std::string::npos)
        p = p.substr(slash + 1);
    std::size_t dot = p.rfind('.');
    // A dot in first place is no extension, so a file called .p keeps its name.
    if (dot != std::string::npos && dot > 0)
        p = p.substr(0, dot);
    return p;
}

namespace {

// Looks through PATH without running anything; the answer only decides which hint follows a
// written proof graph.
bool program_on_path(const char *name)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    std::string all = path;
    std::size_t start = 0;
    // With <= an empty last entry still gets its turn: "a:" is looked up as "a" and then as "".
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        std::string dir = all.substr(start, end - start);
        // An empty PATH entry means the current directory.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs commands of our language from a text.
void read_commands_from_text(const std::string &text)
{
    // fmemopen may refuse a buffer of size 0, and an empty text has no commands anyway.
    if (text.empty())
        return;
    // Opened for reading only, so the cast does not lead to writes into text, which must stay
    // unchanged until the stream is closed.
    std::FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!fp)
        abnormal_end("read_commands_from_text, cannot open a memory stream.");
    read_input_commands(fp, stdout);
    std::fclose(fp);
}

// Items of one list being read, by formula position, for the clausify watch.
const std::vector<int> *watched_items = nullptr;

// Translates a position within the group being read into an index in tptp.items: with items {3,
// 7}, the clauses of formula 1 are noted under 7. One formula may give several clauses, hence a
// call per clause instead of counting afterwards.
void watch_clausified(int position, const clause *c)
{
    if (watched_items && position >= 0 &&
        static_cast<std::size_t>(position) < watched_items->size())
        note_input_clause(c, (*watched_items)[static_cast<std::size_t>(position)]);
}

// Reads the items of one list (clauses or formulas) into the global list g.
void read_item_group(const std::vector<int> &items, bool formulas, list *g, const char *name)
{
    // An empty group sends no list command at all.
    if (items.empty())
        return;
    std::string text = std::string(formulas ? "formula_list(" : "list(") + name + ").\n";
    for (int i : items) {
        const std::string &item = tptp.items[static_cast<std::size_t>(i)].text;
        // A formula of any size is read whole.
        raise_item_limit(static_cast<int>(std::min<std::size_t>(item.size(), INT_MAX / 2)));
        // And a clause of any length: a sequence has fewer items than characters.
        raise_item_count_limit(static_cast<int>(std::min<std::size_t>(item.size(), INT_MAX / 2)));
        text += item + "\n";
    }
    text += "end_of_list.\n";
    // The last clause present before reading; the new ones are those linked after it.
    clause *before = g->last;
    long errors = input_error_count;
    // The watch is on only for this one read. It has to come off again, because items belongs to
    // the caller and its positions mean nothing for another list.
    watched_items = formulas ? &items : nullptr;
    clausify_watch = formulas ? watch_clausified : nullptr;
    read_commands_from_text(text);
    clausify_watch = nullptr;
    watched_items = nullptr;
    // Formulas were already noted by the watch. For clauses the k-th new clause is matched with
    // the k-th item, which holds only if no item failed, so after an error none is noted.
    if (formulas || input_error_count != errors)
        return;
    // A null before means that the list was empty, and the new clauses start at its head.
    clause *c = before ? before->next_in_list : g->first;
    for (std::size_t k = 0; c && k < items.size(); c = c->next_in_list, k++)
        note_input_clause(c, items[k]);
}

// The non-logical symbols of an item of our language: names that start with a small
// letter or are quoted, other than the quantifiers (variables start with a capital).
std::vector<std::string> item_symbols(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        // The quotes stay part of the name, so 'a' and a count as different symbols. A quote that
        // is never closed takes the rest of the text.
        if (ch == '\'') {
            std::size_t end = text.find('\'', i + 1);
            end = end == std::string::npos ? text.size() : end + 1;
            out.push_back(text.substr(i, end - i));
            i = end;
        } else if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$') {
            // The whole word is consumed even when it is then dropped; otherwise Xab would be
            // skipped at X and leave ab behind as a symbol.
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                         text[end] == '_' || text[end] == '$'))
                end++;
            std::string name = text.substr(i, end - i);
            if (std::islower(static_cast<unsigned char>(ch)) && name != "all" && name != "exists")
                out.push_back(name);
            i = end;
        } else
            i++;
    }
    // Each name is left once per item, so the counts in relevant_items are numbers of items and
    // not of mentions: p(a,a) | q(a) gives a, p, q.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Which items to read when only those relevant to the goal are wanted (see
// run_request::relevance): the goals, the items without symbols, and the axioms
// reached through their triggers from the goal's symbols.
std::vector<bool> relevant_items(const std::vector<tptp_item> &items, double tolerance)
{
    std::size_t n = items.size();
    std::vector<bool> keep(n, false);
    // Symbols are numbered 0, 1, ... as they turn up, so that the later passes can index plain
    // vectors.
    std::map<std::string, int> ids;
    std::vector<std::vector<int>> symbols(n);
    std::vector<int> occurrences;
    bool any_goal = false;
    for (std::size_t i = 0; i < n; i++) {
        any_goal = any_goal || items[i].goal;
        for (const std::string &name : item_symbols(items[i].text)) {
            // ids.size() is taken before the insertion and so is the next free number; the counter
            // pushed below keeps occurrences as long as ids.
            auto [it, added] = ids.emplace(name, static_cast<int>(ids.size()));
            if (added)
                occurrences.push_back(0);
            occurrences[static_cast<std::size_t>(it->second)]++;
            symbols[i].push_back(it->second);
        }
    }
    // Without a goal there is nothing to start from, so every item is kept.
    if (!any_goal)
        return std::vector<bool>(n, true);
    std::vector<std::vector<int>> triggered(ids.size());
    for (std::size_t i = 0; i < n; i++) {
        // These items are taken in any case and need no trigger; the test also guarantees a first
        // symbol for the next line.
        if (items[i].goal || symbols[i].empty())
            continue;
        int rarest = occurrences[static_cast<std::size_t>(symbols[i][0])];
        for (int s : symbols[i])
            rarest = std::min(rarest, occurrences[static_cast<std::size_t>(s)]);
        // An axiom is triggered by its rarest symbols only. With counts 2, 3 and 10 and a
        // tolerance of 1.5 the bound is 3, so the first two trigger it and the common third does
        // not. A larger tolerance lets more axioms in.
        for (int s : symbols[i])
            if (occurrences[static_cast<std::size_t>(s)] <= tolerance * rarest)
                triggered[static_cast<std::size_t>(s)].push_back(static_cast<int>(i));
    }
    std::vector<bool> reached(ids.size(), false);
    std::vector<int> todo;
    auto take = [&](std::size_t i) {
        keep[i] = true;
        for (int s : symbols[i])
            if (!reached[static_cast<std::size_t>(s)]) {
                reached[static_cast<std::size_t>(s)] = true;
                todo.push_back(s);
            }
    };
    // The starting set; its symbols are the first to trigger axioms.
    for (std::size_t i = 0; i < n; i++)
        if (items[i].goal || symbols[i].empty())
            take(i);
    // Runs until no new symbol turns up. The order in which symbols are popped does not change
    // which items are kept.
    while (!todo.empty()) {
        int s = todo.back();
        todo.pop_back();
        for (int i : triggered[static_cast<std::size_t>(s)])
            if (!keep[static_cast<std::size_t>(i)])
                take(static_cast<std::size_t>(i));
    }
    return keep;
}

// The TPTP problem as lists of our language: with the automatic mode everything in
// usable (the mode picks the sos itself); otherwise the negated conjectures in sos and
// the rest in usable, or everything in sos when there is no conjecture.
void read_tptp_items(const run_request &r)
{
    // Comes first, since the items write variables with a capital letter and must be read under
    // that convention.
    read_commands_from_text("set(prolog_style_variables).\n");
    // A strategy's own commands take the place of set(auto); they are not added to it.
    if (r.strategy_commands)
        read_commands_from_text(r.strategy_commands);
    else
        read_commands_from_text("set(auto).\n");
    // Read only now, because the commands just run are what sets these flags.
    bool all_usable = flag(AUTO) || flag(AUTO1) || flag(AUTO2);
    bool any_goal = false;
    for (const tptp_item &item : tptp.items)
        any_goal = any_goal || item.goal;
    // Everything is kept unless a relevance tolerance is given.
    std::vector<bool> keep(tptp.items.size(), true);
    if (r.relevance > 0) {
        keep = relevant_items(tptp.items, r.relevance);
        std::printf("\n%% %d of %d input items are relevant to the goal.\n",
                    static_cast<int>(std::count(keep.begin(), keep.end(), true)),
                    static_cast<int>(keep.size()));
    }
    std::vector<int> groups[2][2]; // [formula][in sos]
    for (std::size_t i = 0; i < tptp.items.size(); i++) {
        const tptp_item &item = tptp.items[i];
        // With axioms left out, a search that runs dry says nothing about the whole problem, so
        // the omission is recorded.
        if (!keep[i]) {
            input_left_out = true;
            continue;
        }
        // The automatic modes overrule all the rest. Outside them all_in_sos sends axioms to sos
        // as well, and so does a problem without goals, which would otherwise start with an empty
        // sos.
        bool in_sos = !all_usable && (r.all_in_sos || item.goal || !any_goal);
        groups[item.formula][in_sos].push_back(static_cast<int>(i));
    }
    // Clauses are read before formulas, and items keep their order within a group. Clause order
    // therefore follows these four calls, not the order of the problem file.
    read_item_group(groups[0][0], false, usable, "usable");
    read_item_group(groups[0][1], false, sos, "sos");
    read_item_group(groups[1][0], true, usable, "usable");
    read_item_group(groups[1][1], true, sos, "sos");
}

// The command-line settings, over what the input and the automatic mode set.
void apply_command_line(const run_request &r)
{
    // The command-line time limits replace max_seconds.
    if (r.limits.cpu_seconds > 0 || r.limits.wall_seconds > 0)
        Parms[MAX_SECONDS].val = -1;
    // The parameter is an int counting units of 1/1024 MB, so large requests are capped: 3000000
    // MB would be 3072000000 and becomes INT_MAX.
    if (r.limits.memory_mb > 0) {
        long k = r.limits.memory_mb * 1024;
        max_mem_override = k > INT_MAX ? INT_MAX : static_cast<int>(k);
        Parms[MAX_MEM].val = max_mem_override;
    }
    // Both other modes silence the transcript's proofs; for TSTP the derivation is printed by the
    // exit hook instead.
    if (r.proof != proof_mode::CLASSIC)
        Flags[PRINT_PROOFS].val = 0;
    // Parsed again from its text on each call, so that the rule holds even if the input or the
    // automatic mode chose another in between.
    if (r.selection)
        parse_literal_selection(r.selection, &binary_selection, &binary_positive_maximal,
                                &binary_ordered);
    // Only ever switched on here: without the option, whatever the input chose stays.
    if (r.ordered_para)
        ordered_para = true;
    if (r.match_filters)
        store_flag(MATCH_FILTERS, 1);
    // Zero means that the request gives no value, and the current one is left in place.
    if (r.negative_weight > 0)
        negative_weight_percent = r.negative_weight;
    if (r.literal_weight > 0)
        literal_pick_weight = r.literal_weight;
    if (r.precedence)
        parse_precedence_rule(r.precedence, &symbol_precedence);
    // Selection keeps rules -P(x) | P(t) that every unit unifies with: the unit-conflict
    // test then reads an index of units alone. The same on every call of a run, so it
    // is in force before the first clause is indexed.
    fpa_unit_indexes = binary_selection != literal_selection::NONE;
}

int front_exit_hook(int code)
{
    const run_request &r = *active;
    // Flushed first, so that the search's output is out before the messages that go to standard
    // error.
    std::fflush(stdout);
    // Null when the run ended without a proof; what follows must test it.
    clause *e = last_contradiction;
    int result = code;
    if (tptp_mode) {
        // The status depends on the conjecture as well as on the code, since the same proof shows
        // a Theorem with a conjecture and Unsatisfiable without one.
        szs_status s = szs_status_of_exit(code, tptp.has_conjecture);
        std::printf("\n");
        print_szs_status(stdout, s, problem_name.c_str());
        // Codes from 128 up stand for signals (130 for SIGINT, 143 for SIGTERM) and pass through
        // unchanged; the others become the SZS exit code.
        result = code >= 128 ? code : szs_exit_code(s);
    }
    // Not tied to tptp_mode: a classic problem run with --proof=tstp gets its derivation here too.
    if (e && r.proof == proof_mode::TSTP)
        print_tstp_proof(stdout, e, problem_name.c_str());
    // The graph may be written to proof_graph_part, but the messages name the path the user asked
    // for. A failed write is only reported and does not alter the exit code.
    if (r.proof_graph_path) {
        if (!e)
            std::fprintf(stderr, "tarlo: no proof, so no proof graph was written.\n");
        else if (!write_proof_graph(r.proof_graph_part ? r.proof_graph_part : r.proof_graph_path,
                                    e))
            std::fprintf(stderr, "tarlo: cannot write the proof graph to %s: %s\n",
                         r.proof_graph_path, std::strerror(errno));
        else if (program_on_path("dot"))
            std::fprintf(stderr, "tarlo: proof graph in %s; draw it with: dot -Tsvg %s -o %s.svg\n",
                         r.proof_graph_path, r.proof_graph_path, r.proof_graph_path);
        else
            std::fprintf(stderr, "tarlo: proof graph in %s (Graphviz format)\n",
                         r.proof_graph_path);
    }
    return result;
}

void run_body(void *p)
{
    const run_request &r = *static_cast<const run_request *>(p);
    // Done before the banner, so a refused problem prints nothing but its message and status. The
    // exit hook is not installed yet, which is why refuse_problem prints the SZS line itself.
    if (tptp_mode) {
        std::string message;
        tptp_outcome o = tptp_read(tptp_path, tptp_source, &message);
        if (o != tptp_outcome::OK)
            refuse_problem(o, message);
    }
    set_stack_floor();
    install_new_handler();
    print_start_banner(r.argc, r.argv);
    initialize_globals();
    // TPTP runs filter match candidates unless their commands clear it.
    if (tptp_mode)
        store_flag(MATCH_FILTERS, 1);
    set_command_line_limits(r.limits.cpu_seconds, r.limits.wall_seconds);
    // The first of three calls. This one puts the settings in force before any clause is read; the
    // later ones restore them after the input and after process_input_lists, each of which may
    // change the same options. The function must therefore stay harmless to repeat.
    apply_command_line(r);
    create_clause_lists();
    // In place before reading starts, so a run that ends during input is still answered in the
    // right form.
    exit_hook = front_exit_hook;

    {
        // The braces bound the timing: the guard's scope ends with the input, and later work is
        // not charged to INPUT_TIME.
        clock_guard timing(INPUT_TIME);
        if (tptp_mode) {
            read_tptp_items(r);
        } else {
            // Commands given with --strategy run before the classic input, so the input can still
            // override them; only the settings in apply_command_line win over it.
            if (r.strategy_commands)
                read_commands_from_text(r.strategy_commands);
            read_input_commands(classic_input, stdout);
        }
    }
    // Called before the settings are applied again, so options it changes are still subject to the
    // command line.
    if (r.after_input)
        r.after_input();
    apply_command_line(r);
    process_input_lists();
    apply_command_line(r);
    number_input_clauses();
    note_search_start();
    search_after_input();
}

// A TPTP problem that cannot be read: the message, the SZS line, its exit code.
[[noreturn]] void refuse_problem(tptp_outcome outcome, const std::string &message)
{
    // Outcomes other than a syntax error or an inappropriate problem are all reported as an input
    // error.
    szs_status s = outcome == tptp_outcome::SYNTAX_ERROR    ? szs_status::SYNTAX_ERROR
                   : outcome == tptp_outcome::INAPPROPRIATE ? szs_status::INAPPROPRIATE
                                                            : szs_status::INPUT_ERROR;
    std::fprintf(stderr, "tarlo: %s\n", message.c_str());
    print_szs_status(stdout, s, problem_name.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    exit_with(szs_exit_code(s));
}

} // namespace

const char *usage_text()
{
    return USAGE;
}

// Returns -1 when the run should go on, otherwise the exit code to finish with: 0 after --help or
// --version, USAGE_EXIT after a mistake. The texts stored in *r point into argv, which must
// outlive the request.
int parse_command_line(int argc, char **argv, run_request *r)
{
    r->argc = argc;
    r->argv = argv;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        std::string value;
        std::size_t eq = a.find('=');
        std::string key = a;
        // Split at the first =, so the value may contain more of them. An argument without the
        // leading -- is left whole, and a file called a=b.p still works.
        if (a.size() > 2 && a[0] == '-' && a[1] == '-' && eq != std::string::npos) {
            key = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        // Compares the whole argument and not the key, so --help=x falls through to the unknown
        // options.
        if (a == "--help" || a == "-h") {
            std::printf("%s", USAGE);
            return 0;
        }
        if (a == "--version" || a == "-V") {
            std::printf("Tarlo %s, %s\n", TARLO_VERSION, TARLO_DATE);
            return 0;
        }
        if (key == "--cpu-limit" || key == "--wall-limit" || key == "--memory-limit") {
            long v = limit_value(value.c_str());
            if (v < 0) {
                usage_error(std::string("option ")
                                .append(key)
                                .append(" needs a positive whole number, as in ")
                                .append(key)
                                .append("=10"));
                return USAGE_EXIT;
            }
            (key == "--cpu-limit"    ? r->limits.cpu_seconds
             : key == "--wall-limit" ? r->limits.wall_seconds
                                     : r->limits.memory_mb) = v;
        } else if (key == "--proof") {
            if (value == "none")
                r->proof = proof_mode::NONE;
            else if (value == "classic")
                r->proof = proof_mode::CLASSIC;
            else if (value == "tstp")
                r->proof = proof_mode::TSTP;
            else {
                usage_error("option --proof takes none, classic or tstp");
                return USAGE_EXIT;
            }
        } else if (key == "--proof-graph") {
            if (value.empty()) {
                usage_error("option --proof-graph needs a file name, as in --proof-graph=p.dot");
                return USAGE_EXIT;
            }
            // Points into argv and not at value, which is a local of this round. A value that is
            // not empty shows that = was found, so eq is a real position here.
            r->proof_graph_path = argv[i] + eq + 1;
        } else if (key == "--input") {
            if (value == "tptp")
                r->kind = input_kind::TPTP;
            else if (value == "classic")
                r->kind = input_kind::CLASSIC;
            else {
                usage_error("option --input takes tptp or classic");
                return USAGE_EXIT;
            }
        } else if (key == "--strategy") {
            // A text that names a strategy of the table is taken as that name; anything else is
            // kept as commands, and mistakes in it show only when they are read.
            if (find_strategy(argv[i] + eq + 1))
                r->strategy_name = argv[i] + eq + 1;
            else
                r->strategy_commands = argv[i] + eq + 1;
        } else if (key == "--cores") {
            long v = limit_value(value.c_str());
            if (v < 1) {
                usage_error("option --cores needs a positive whole number, as in --cores=4");
                return USAGE_EXIT;
            }
            // More than 1024 processes are never asked for; a larger number is cut down without a
            // message.
            r->cores = v > 1024 ? 1024 : static_cast<int>(v);
        } else if (key == "--selection") {
            // These variables only receive the result of a trial parse, so that a bad rule is
            // refused at once; the request keeps the text, which apply_command_line parses again.
            literal_selection rule;
            bool maximal, ordered;
            if (!parse_literal_selection(value.c_str(), &rule, &maximal, &ordered)) {
                usage_error("option --selection takes none, heaviest, lightest or deepest, "
                            "each but none also with _max or _ord after it, or maximal");
                return USAGE_EXIT;
            }
            r->selection = argv[i] + eq + 1;
        } else if (key == "--precedence") {
            // Checked here and kept as text, in the same way as --selection.
            precedence_rule rule;
            if (!parse_precedence_rule(value.c_str(), &rule)) {
                usage_error("option --precedence takes auto, definitions, frequency or "
                            "definitions_frequency");
                return USAGE_EXIT;
            }
            r->precedence = argv[i] + eq + 1;
        } else if (a == "--ordered-para") {
            r->ordered_para = true;
        } else if (a == "--match-filters") {
            r->match_filters = true;
        } else if (a == "--schedule") {
            r->print_schedule = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone - is too short for this branch and goes on as the problem path, meaning
            // standard input.
            usage_error("unknown option " + a);
            return USAGE_EXIT;
        } else if (r->problem_path) {
            usage_error("more than one problem file: " + std::string(r->problem_path) + " and " +
                        a);
            return USAGE_EXIT;
        } else {
            r->problem_path = argv[i];
        }
    }
    return -1;
}

// Decides the kind without starting a run, so cli_main can choose between the portfolio and a
// single run. A file is opened only if neither --input, a text at hand nor the extension settles
// it.
bool is_tptp_request(const run_request &r)
{
    if (r.kind != input_kind::DETECT)
        return r.kind == input_kind::TPTP;
    bool from_stdin = !r.problem_path || std::strcmp(r.problem_path, "-") == 0;
    if (r.problem_text)
        return looks_like_tptp(r.problem_text);
    // Standard input cannot be examined without using it up, so it counts as classic unless
    // --input=tptp is given.
    if (from_stdin)
        return false;
    if (has_tptp_extension(r.problem_path))
        return true;
    std::string text;
    std::FILE *fp = std::fopen(r.problem_path, "rb");
    // A file that cannot be opened is simply not TPTP here; reporting it is left to the callers.
    if (!fp)
        return false;
    bool ok = read_stream(fp, &text);
    std::fclose(fp);
    return ok && looks_like_tptp(text);
}

void run_single(const run_request &r)
{
    // Static, because run_body and the exit hook reach the request through pointers and must not
    // depend on the caller's object.
    static run_request request;
    request = r;
    active = &request;
    bool from_stdin = !r.problem_path || std::strcmp(r.problem_path, "-") == 0;
    problem_name = problem_base_name(from_stdin ? nullptr : r.problem_path);

    std::string text;
    bool have_text = r.problem_text != nullptr;
    if (have_text)
        text = r.problem_text;
    input_kind kind = r.kind;
    if (kind == input_kind::DETECT) {
        // Standard input is not read ahead to find out its kind; only a text already at hand is
        // examined.
        if (from_stdin && !have_text) {
            kind = input_kind::CLASSIC;
        } else if (!from_stdin && has_tptp_extension(r.problem_path)) {
            // The extension is enough; the file stays unread until tptp_read opens it on the big
            // stack.
            kind = input_kind::TPTP;
        } else {
            // With standard input this point is reached only when the text is at hand, so
            // problem_path is not null when the file is opened. The text read here is kept, and
            // the run does not need the file again.
            if (!have_text) {
                std::FILE *fp = std::fopen(r.problem_path, "rb");
                if (!fp || !read_stream(fp, &text)) {
                    usage_error(std::string("cannot read ") + r.problem_path + ": " +
                                std::strerror(errno));
                    exit_with(USAGE_EXIT);
                }
                std::fclose(fp);
                have_text = true;
            }
            kind = looks_like_tptp(text) ? input_kind::TPTP : input_kind::CLASSIC;
        }
    }
    tptp_mode = kind == input_kind::TPTP;
    // Formulas of TPTP problems are clausified with definitions where distribution
    // would multiply clauses (the classic language keeps plain distribution),
    definitional_cnf = tptp_mode;
    // their Skolem terms take only the variables the witness can depend on, and
    // literals x != t that only define x are resolved away.
    tight_skolem = tptp_mode;
    eliminate_disequalities = tptp_mode;
    if (tptp_mode) {
        // Only the problem's name is filled in now; the %s stays in the line because the status is
        // not known yet.
        std::string line = "\n% SZS status %s for " + problem_name + "\n";
        set_emergency_line(line.c_str(), szs_exit_code(szs_status::TIMEOUT));
    }

    if (tptp_mode) {
        if (from_stdin && !have_text) {
            // Read to its end here, since tptp_read is then given a text and a null path.
            read_stream(stdin, &text);
            have_text = true;
        }
        // Read on the big stack, in run_body.
        static std::string tptp_text;
        tptp_text = text;
        // Exactly one way to the problem is passed on when it comes from a file not yet read: the
        // path, with a null source.
        tptp_source = have_text ? tptp_text.c_str() : nullptr;
        tptp_path = from_stdin ? nullptr : r.problem_path;
    } else if (have_text) {
        static std::string classic_text;
        classic_text = text;
        // The stream reads from the string's own buffer, so the string is static and is not
        // touched while the stream is in use.
        classic_input = fmemopen(classic_text.data(), classic_text.size(), "r");
    } else if (from_stdin) {
        classic_input = stdin;
    } else {
        classic_input = std::fopen(r.problem_path, "r");
    }
    // Only for classic input; a TPTP file that cannot be read is reported through the outcome of
    // tptp_read.
    if (!tptp_mode && !classic_input) {
        usage_error(std::string("cannot read ") + (from_stdin ? "-" : r.problem_path) + ": " +
                    std::strerror(errno));
        exit_with(USAGE_EXIT);
    }
    run_body_on_big_stack(run_body, &request);
    // run_body is expected to end the process itself, so coming back from it counts as an abnormal
    // end.
    exit_with(ABNORMAL_END_EXIT);
}

int cli_main(int argc, char **argv)
{
    bool plain = argc <= 1 || (argc == 2 && std::strcmp(argv[1], "-") == 0);
    // The hint appears only when someone is typing at a terminal; piped input stays silent, and
    // standard output is not touched in either case.
    if (plain && isatty(STDIN_FILENO))
        std::fprintf(stderr, "tarlo: reading the problem from standard input (end it with "
                             "Ctrl-D; tarlo --help for usage)\n");
    // Installed before the routes part, so the classic run, the portfolio and the single run all
    // have the handlers.
    install_stop_signals();
    // The classic run: standard input to standard output, exactly as always.
    if (argc <= 1)
        return run_on_big_stack(argc, argv);
    run_request r;
    int code = parse_command_line(argc, argv, &r);
    if (code >= 0)
        return code;
    // Opened only to report a missing file before any process or search is started, then closed
    // again; the chosen route opens it anew.
    if (r.problem_path && std::strcmp(r.problem_path, "-") != 0 && !r.problem_text) {
        std::FILE *fp = std::fopen(r.problem_path, "r");
        if (!fp) {
            usage_error(std::string("cannot open ") + r.problem_path + ": " + std::strerror(errno));
            return USAGE_EXIT;
        }
        std::fclose(fp);
    }
    // TPTP problems without commands of their own go to the portfolio.
    if (r.strategy_name || (!r.strategy_commands && is_tptp_request(r)))
        run_portfolio_request(r);
    // Does not come back: run_single finishes with exit_with, so no value is returned after it.
    run_single(r);
}

// Clears only this file's globals. The clausifier's switches set in run_single belong to
// reset_clausify, and the streams are forgotten here without being closed.
void reset_cli()
{
    active = nullptr;
    tptp_mode = false;
    problem_name.clear();
    classic_input = nullptr;
    tptp_path = nullptr;
    tptp_source = nullptr;
    watched_items = nullptr;
}

} // namespace tarlo
