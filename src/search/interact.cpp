// The terminal dialogues and the display-tool log.
#include "search/interact.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/clocks.h"
#include "base/options.h"
#include "base/stats.h"
#include "base/stop.h"
#include "clause/clause.h"
#include "clause/clause_io.h"
#include "clause/lists.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/reader.h"
#include "options/option_commands.h"
#include "search/commands.h"

namespace tarlo {

// Lets a user follow and steer a running search from /dev/tty, in two dialogues that each have an
// opener and a variant working on given streams. The opener gets both streams or neither; the
// variant then owns them and closes them before it returns or exits. Commands are read as terms: a
// plain name prints something or ends the dialogue, while a compound term changes an option,
// unless that option decides what the indexes hold. Separately, a log stream, null when
// unavailable, receives blocks of progress counters.
std::FILE *vizor_log = nullptr;

namespace {

// The program runs as one process; its interactions are all at this level.
constexpr int INTERACTION_LEVEL = 0;

// Options that decide which clauses, literals or terms enter which index. The indexes
// are updated by re-reading the options when a clause leaves them, so a change in the
// middle of a search would make that removal look for entries that were never made.
constexpr const char *INDEX_SHAPING_OPTIONS[] = {
    "for_sub",
    "back_sub",
    "for_sub_fpa",
    "unit_deletion",
    "no_fapl",
    "no_fanl",
    "back_demod",
    "index_for_back_demod",
    "really_delete_clauses",
    "hyper_symmetry_kludge",
    "demod_linear",
    "fpa_literals",
    "fpa_terms",
};

// Opens the terminal for reading and for writing; both null (and the notice on both
// streams) when either fails.
bool open_terminal(std::FILE **in, std::FILE **out)
{
    *in = std::fopen("/dev/tty", "r");
    *out = *in ? std::fopen("/dev/tty", "w") : nullptr;
    if (*in && *out)
        return true;
    // The second open is tried only after the first has succeeded, so at most the reading stream
    // is left to close here.
    if (*in)
        std::fclose(*in);
    *in = *out = nullptr;
    std::printf("interaction failure: cannot find tty.\n");
    std::fprintf(stderr, "interaction failure: cannot find tty.\n");
    return false;
}

void print_list_clauses(std::FILE *fp, const list *l)
{
    // A null list prints nothing, just as an empty one does.
    for (const clause *c = l ? l->first : nullptr; c; c = c->next_in_list)
        print_clause(fp, c);
}

// set(_), clear(_) and assign(_,_) typed at the terminal; any other term is not
// understood. An accepted change is recorded on standard output; dependents are not
// applied.
void option_command(std::FILE *out, term *t)
{
    const char *name = symbol_name(t->sym_num);
    bool is_set = std::strcmp(name, "set") == 0;
    bool is_clear = std::strcmp(name, "clear") == 0;
    bool is_assign = std::strcmp(name, "assign") == 0;
    if (!is_set && !is_clear && !is_assign) {
        std::fprintf(out, " Command not understood.\n");
        return;
    }
    // Only the first argument, the option's name, is checked, and this happens before anything is
    // changed. In assign(fpa_terms, 3) the name fpa_terms is found in the table, so the command is
    // refused and the value stays as it was.
    if (const rel *r = t->first_arg; r && r->arg->kind != COMPLEX) {
        const char *option = symbol_name(r->arg->sym_num);
        if (option && shapes_indexes(option)) {
            std::fprintf(out, " %s cannot be changed during the search: it shapes the indexes.\n",
                         option);
            return;
        }
    }
    int i = is_assign ? parameter_command(out, t) : flag_command(out, t, is_set ? 1 : 0);
    // A negative result means the change was not accepted, so it must not appear in the record of
    // the run.
    if (i >= 0)
        echo_command(stdout, t);
}

// Closes both terminal streams, so the caller must not touch them afterwards.
void end_interaction(std::FILE *in, std::FILE *out)
{
    std::printf("\n--- End interaction, continue search at level %d ---\n\n", INTERACTION_LEVEL);
    std::fprintf(out, "\n--- End interaction, continue search at level %d ---\n",
                 INTERACTION_LEVEL);
    std::fclose(in);
    std::fclose(out);
    std::fflush(stdout);
}

// Leaves the program from inside the dialogue, so interact_on does not reach its own closing
// steps. The terminal is closed before the end-of-search report is produced.
[[noreturn]] void kill_search(std::FILE *in, std::FILE *out)
{
    std::printf("\nkilled level %d search during interaction.\n", INTERACTION_LEVEL);
    std::fprintf(out, "killed level %d search during interaction.\n", INTERACTION_LEVEL);
    std::fprintf(out, " ok.\n");
    std::fclose(in);
    std::fclose(out);
    end_of_search_report();
    exit_with(INTERACTIVE_EXIT);
}

// A command without arguments; returns 1 when it ends the dialogue.
int name_command(std::FILE *in, std::FILE *out, const char *name)
{
    if (std::strcmp(name, "help") == 0) {
        std::fprintf(out, "Commands are help, kill, continue, set(_), clear(_), assign(_,_),\n"
                          "    usable, sos, demodulators, passive, stats, fork, and options.\n"
                          "    All commands end with a period.\n");
    } else if (std::strcmp(name, "fork") == 0) {
        std::fprintf(out, "The fork operation is not available, because TP_FORK was not "
                          "defined during compilation.\n");
    } else if (std::strcmp(name, "stats") == 0) {
        // Statistics go to the terminal and to standard output, as do the options and symbols
        // below; the clause lists go to the terminal only.
        print_statistics(out, parm(STATS_LEVEL));
        print_statistics(stdout, parm(STATS_LEVEL));
        std::fflush(stdout);
    } else if (std::strcmp(name, "kill") == 0) {
        kill_search(in, out);
    } else if (std::strcmp(name, "continue") == 0) {
        // The loop in interact_on skips its own acknowledgement and prompt when the dialogue ends,
        // so this command writes one itself.
        std::fprintf(out, " ok.");
        return 1;
    } else if (std::strcmp(name, "sos") == 0) {
        print_list_clauses(out, sos);
    } else if (std::strcmp(name, "usable") == 0) {
        print_list_clauses(out, usable);
    } else if (std::strcmp(name, "demodulators") == 0) {
        print_list_clauses(out, demodulators);
    } else if (std::strcmp(name, "passive") == 0) {
        print_list_clauses(out, passive);
    } else if (std::strcmp(name, "options") == 0) {
        write_options(stdout);
        write_options(out);
    } else if (std::strcmp(name, "symbols") == 0) {
        print_symbols(stdout);
        print_symbols(out);
    } else {
        std::fprintf(out, " command not understood.\n");
    }
    return 0;
}

// Takes the int that getc returns. EOF does not count as blank, so loops that skip blanks or
// collect a word must test for it themselves.
int is_blank(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

} // namespace

int shapes_indexes(const char *name)
{
    // Names with this prefix are looked up in the flag table, so a flag beginning with para_
    // counts without being listed above. A parameter or an unknown name with the prefix gives 0.
    if (std::strncmp(name, "para_", 5) == 0) {
        for (const flag_entry &f : Flags)
            if (f.name && std::strcmp(f.name, name) == 0)
                return 1;
        return 0;
    }
    for (const char *s : INDEX_SHAPING_OPTIONS)
        if (std::strcmp(s, name) == 0)
            return 1;
    return 0;
}

void interact()
{
    std::FILE *in, *out;
    if (open_terminal(&in, &out))
        interact_on(in, out);
}

void interact_on(std::FILE *in, std::FILE *out)
{
    std::printf("\n--- Begin interaction (level %d) ---\n\n", INTERACTION_LEVEL);
    std::fprintf(out, "\n--- Begin interaction (level %d) ---\n\n", INTERACTION_LEVEL);
    std::fprintf(out, "Type `help.' for the list of commands.\n> ");
    std::fflush(out);
    for (;;) {
        int rc = 0;
        // A null term has two causes, told apart by rc: 1 is end of file and ends the dialogue;
        // otherwise the input was malformed and the dialogue goes on with the next prompt.
        term *t = read_term(in, &rc, out);
        int finish = 0;
        if (!t) {
            if (rc == 1) {
                std::fprintf(out, " Received end-of-file character.\n");
                finish = 1;
            } else {
                std::fprintf(out, " Malformed term.\n");
            }
        } else if (t->kind != COMPLEX) {
            const char *name = symbol_name(t->sym_num);
            // A null name is replaced because name_command hands it to strcmp, which needs a
            // string.
            finish = name_command(in, out, name ? name : "");
        } else {
            option_command(out, t);
        }
        // The term belongs to this loop and can be freed only now, because option_command still
        // echoes it after the change.
        if (t)
            zap_term(t);
        if (finish)
            break;
        std::fprintf(out, " ok.\n> ");
        std::fflush(out);
    }
    end_interaction(in, out);
}

int read_answer_word(std::FILE *fp, char *word, int *too_long)
{
    *too_long = 0;
    int ch = std::getc(fp);
    while (ch != EOF && is_blank(ch))
        ch = std::getc(fp);
    if (ch == EOF) {
        word[0] = '\0';
        return 0;
    }
    int n = 0;
    // Reading goes on past the limit so that the tail is not taken for the next answer: of 300
    // characters the first 255 are stored and 45 dropped. The blank that ends the word is consumed
    // too.
    for (; ch != EOF && !is_blank(ch); ch = std::getc(fp)) {
        if (n < MAX_ANSWER_WORD)
            word[n++] = static_cast<char>(ch);
        else
            *too_long = 1;
    }
    // n is at most MAX_ANSWER_WORD here, which is why the buffer needs one byte more.
    word[n] = '\0';
    return 1;
}

clause *ask_given_clause()
{
    std::FILE *in, *out;
    if (!open_terminal(&in, &out))
        return nullptr;
    return ask_given_clause_on(in, out);
}

// Repeats the question until a clause of sos is named or the user gives up. The clause is only
// looked up, not moved: it is still in sos on return, and take_given unlinks it.
clause *ask_given_clause_on(std::FILE *in, std::FILE *out)
{
    char word[MAX_ANSWER_WORD + 1];
    clause *answer = nullptr;
    for (;;) {
        std::fprintf(out, "\nEnter clause number of next given clause, or 0 to terminate\n"
                          "interactive_given mode, or -1 to print list sos.\n? ");
        std::fflush(out);
        int too_long = 0;
        // End of file at the prompt: no answer, as when there is no terminal.
        if (!read_answer_word(in, word, &too_long))
            break;
        int n = 0;
        // The length is tested as well because a cut-off word could still read as a number, though
        // not the one typed.
        if (too_long || !str_to_int(word, &n)) {
            std::fprintf(out, "%c\nNot an integer: \"%s\", try again.\n", alert_char, word);
            continue;
        }
        if (n == 0) {
            std::printf("\nTurning off interactive_given mode.\n");
            std::fprintf(out, "\nTurning off interactive_given mode.\n");
            // With the flag cleared, select_given uses its automatic rules from now on. End of
            // file leaves the flag set, so the next selection asks again.
            Flags[INTERACTIVE_GIVEN].val = 0;
            break;
        }
        if (n == -1) {
            print_list_clauses(out, sos);
            continue;
        }
        // Numbers below -1 skip the lookup and are reported as not found.
        clause *c = n > 0 ? find_clause(n) : nullptr;
        if (!c) {
            std::fprintf(out, "%c\nClause %d not found.\n", alert_char, n);
        } else if (c->owner_list != sos) {
            std::fprintf(out, "%c\nClause %d not in sos.\n", alert_char, n);
        } else {
            std::fprintf(out, "\nOk, clause %d will be given.\n", n);
            answer = c;
            break;
        }
    }
    std::fclose(in);
    std::fclose(out);
    return answer;
}

std::FILE *open_vizor_log()
{
    char name[32];
    std::snprintf(name, sizeof name, "Vlog_%d", static_cast<int>(getpid()));
    // A file of that name, or a link planted under it, is never written through.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE *fp = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!fp) {
        // The error is saved first because close could overwrite errno before the message is
        // written.
        int err = errno;
        // A valid descriptor here means that fdopen failed without taking it over, so it has to be
        // closed directly.
        if (fd >= 0)
            close(fd);
        std::fprintf(
            stderr,
            "WARNING, the display-tool log %s cannot be created (%s); no records are written.\n",
            name, std::strerror(err));
    }
    return fp;
}

void write_vizor_record(std::FILE *fp)
{
    if (!fp)
        return;
    // The search loop writes the record before it raises the given count, so the first record says
    // given 0.
    std::fprintf(fp, "given %ld\n", stats[GIVEN_COUNT]);
    std::fprintf(fp, "generated %ld\n", stats[GENERATED_COUNT]);
    std::fprintf(fp, "kept %ld\n", stats[KEPT_COUNT]);
    std::fprintf(fp, "usable %ld\n", stats[USABLE_SIZE]);
    std::fprintf(fp, "sos %ld\n", stats[SOS_SIZE]);
    std::fprintf(fp, "demods %ld\n", stats[DEMODULATORS_SIZE]);
    std::fprintf(fp, "passive %ld\n", stats[PASSIVE_SIZE]);
    std::fprintf(fp, "hot %ld\n", stats[HOT_SIZE]);
    std::fprintf(fp, "kbytes %ld\n", stats[KBYTES_MALLOCED]);
    std::fprintf(fp, "wall-time %.2f\n", static_cast<double>(wall_seconds() - start_wall_seconds));
    // CPU times are counted in milliseconds and written in seconds: 1530 becomes 1.53.
    std::fprintf(fp, "user-time %.2f\n", static_cast<double>(user_cpu_ms()) / 1000.0);
    std::fprintf(fp, "sys-time %.2f\n", static_cast<double>(system_cpu_ms()) / 1000.0);
    // Flushing after each record lets a program reading the file during the search see it without
    // delay.
    std::fflush(fp);
}

void reset_interact()
{
    if (vizor_log)
        std::fclose(vizor_log);
    // Null again, so that a second reset does not close the stream twice and write_vizor_record
    // does nothing.
    vizor_log = nullptr;
}

} // namespace tarlo
