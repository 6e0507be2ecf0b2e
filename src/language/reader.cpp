// Reading period-terminated items, character classes, name tokens, error marking,
// and the term and term-list readers.
#include "language/reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/stop.h"
#include "core/strings.h"
#include "core/symbols.h"
#include "core/term.h"
#include "language/ops.h"
#include "language/parser.h"
#include "language/term_print.h"

namespace tarlo {

namespace {

// Characters of an item before its period; the period and the NUL follow.
int max_item_chars = MAX_BUF - 1;
// The item buffer, grown only when the limit is raised.
char default_buf[MAX_BUF + 1];
// Empty while the default buffer is in use; item_buffer chooses between the two by that test.
std::vector<char> large_buf;
// How much of the buffer an abnormal end shows.
constexpr int SHOWN_CHARS = 100;

enum char_class : unsigned char { PUNCT = 0, WHITE, NAME_CHAR, SYMBOL_CHAR, QUOTE_CHAR };

struct class_table
{
    unsigned char c[256];
    // The table starts zeroed, so a character not set below stays PUNCT. Parentheses, brackets,
    // the comma and the period get their class this way.
    constexpr class_table() : c{}
    {
        // The percent sign counts as white space so that skip_white stops on it and can step over
        // the comment.
        for (const char *p = " \t\n\v\f\r%"; *p; p++)
            c[static_cast<unsigned char>(*p)] = WHITE;
        for (int ch = '0'; ch <= '9'; ch++)
            c[ch] = NAME_CHAR;
        for (int ch = 'a'; ch <= 'z'; ch++)
            c[ch] = NAME_CHAR;
        for (int ch = 'A'; ch <= 'Z'; ch++)
            c[ch] = NAME_CHAR;
        c[static_cast<unsigned char>('_')] = NAME_CHAR;
        c[static_cast<unsigned char>('$')] = NAME_CHAR;
        for (const char *p = "+-*/\\^<>=`~:?@&!#;|"; *p; p++)
            c[static_cast<unsigned char>(*p)] = SYMBOL_CHAR;
        c[static_cast<unsigned char>('\'')] = QUOTE_CHAR;
        c[static_cast<unsigned char>('"')] = QUOTE_CHAR;
    }
};

constexpr class_table char_classes;

// A value outside the table, such as EOF, is PUNCT and so belongs to no name and no white space.
int class_of(int ch)
{
    return ch >= 0 && ch <= 255 ? char_classes.c[ch] : static_cast<int>(PUNCT);
}

// Where char is signed, bytes above 127 are negative; the conversion keeps them in the range 0 to
// 255 that the class tests expect.
int at(const char *buf, int pos)
{
    return static_cast<unsigned char>(buf[pos]);
}

[[noreturn]] void quote_has_no_end(char *buf, int len)
{
    // The buffer is shown cut to its first characters.
    if (len > SHOWN_CHARS)
        buf[SHOWN_CHARS] = '\0';
    char msg[64 + SHOWN_CHARS];
    std::snprintf(msg, sizeof msg, "read_buf, quoted string has no end:%s", buf);
    abnormal_end(msg);
}

// The number shown counts the period too: with the default limit of 9999 characters the message
// says 10000.
[[noreturn]] void item_too_long()
{
    char msg[128];
    std::snprintf(msg, sizeof msg,
                  "read_buf, input string has more than %d characters, increase MAX_BUF",
                  max_item_chars + 1);
    abnormal_end(msg);
}

[[noreturn]] void quoted_item_too_long()
{
    char msg[128];
    std::snprintf(msg, sizeof msg,
                  "read_buf, input string (which contains quote mark) has more than %d "
                  "characters, increase MAX_BUF",
                  max_item_chars + 1);
    abnormal_end(msg);
}

// NUL characters of buf[0..len) shown as spaces.
void blank_nuls(char *buf, int len)
{
    for (int k = 0; k < len; k++)
        if (buf[k] == '\0')
            buf[k] = ' ';
}

// An item holding a NUL character is an input error: the item is shown with the
// first NUL marked, and dropped.
int nul_in_item(char *buf, int len, int first_nul, std::FILE *fp_err)
{
    // Blanking comes first because print_error measures the text with strlen and would stop at the
    // first NUL. One space replaces one NUL, so first_nul still marks the right place.
    blank_nuls(buf, len);
    std::fprintf(fp_err, "\nERROR, NUL character in input:\n");
    print_error(fp_err, buf, first_nul);
    buf[0] = '\0';
    return 0;
}

int is_end_of_list(const term *t)
{
    return t->kind == NAME && str_equal(symbol_name(t->sym_num), "end_of_list");
}

} // namespace

bool is_white(int ch)
{
    return class_of(ch) == WHITE;
}

bool is_name_char(int ch)
{
    return class_of(ch) == NAME_CHAR;
}

bool is_symbol_char(int ch, int in_list)
{
    // In a list the bar separates the tail, so in [a|b] it must not be read as a name or join one.
    if (ch == '|' && in_list)
        return false;
    return class_of(ch) == SYMBOL_CHAR;
}

bool is_quote_char(int ch)
{
    return class_of(ch) == QUOTE_CHAR;
}

void raise_item_limit(int chars)
{
    if (chars <= max_item_chars)
        return;
    max_item_chars = chars;
    // Two more bytes hold the period and the final NUL. Reallocation drops the old contents, and a
    // pointer taken from item_buffer before this call must not be used after it.
    large_buf.assign(static_cast<std::size_t>(chars) + 2, '\0');
}

char *item_buffer()
{
    return large_buf.empty() ? default_buf : large_buf.data();
}

int read_buf(std::FILE *fp, char *buf, std::FILE *fp_err)
{
    int i = 0;
    int first_nul = -1; // a NUL would end the text early for everything that reads it
    for (;;) {
        int ch = std::getc(fp);
        // The loop leaves ch on the line feed or EOF, which the tests below then handle. The
        // stored line feed keeps names apart: p, a comment and q on the next line do not become
        // pq.
        if (ch == '%') {
            // The comment goes before its period could end the item.
            do
                ch = std::getc(fp);
            while (ch != '\n' && ch != EOF);
        }
        if (ch == '.') {
            buf[i++] = '.';
            buf[i] = '\0';
            if (first_nul >= 0)
                return nul_in_item(buf, i, first_nul, fp_err);
            return 1;
        }
        // Only the position is noted. Reading goes on to the period, so that the next call starts
        // on a fresh item.
        if (ch == '\0' && first_nul < 0)
            first_nul = i;
        if (ch == EOF)
            break;
        // The period was tested above, so an item of exactly max_item_chars characters still
        // passes, with two bytes left for the period and the NUL.
        if (i == max_item_chars)
            item_too_long();
        buf[i++] = static_cast<char>(ch);
        if (is_quote_char(ch)) {
            int q = ch;
            // Inside quotes a period or percent sign is stored like other characters; just the
            // same quote character ends the loop.
            do {
                ch = std::getc(fp);
                if (ch == EOF) {
                    buf[i] = '\0';
                    quote_has_no_end(buf, i);
                }
                if (i == max_item_chars)
                    quoted_item_too_long();
                if (ch == '\0' && first_nul < 0)
                    first_nul = i;
                buf[i++] = static_cast<char>(ch);
            } while (ch != q);
            if (i == max_item_chars)
                quoted_item_too_long();
        }
    }
    buf[i] = '\0';
    // Comments are never stored, so only white space may remain after the last period.
    int k = 0;
    while (k < i && is_white(at(buf, k)))
        k++;
    // A NUL is not white space, so it is reported here as well, blanked so that the message shows
    // the whole text.
    if (k < i) {
        blank_nuls(buf, i);
        std::fprintf(fp_err, "\nERROR, characters after last period: %s\n", buf);
        buf[0] = '\0';
        return 0;
    }
    buf[0] = '\0';
    return 1;
}

void skip_white(const char *buf, int *pos)
{
    int p = *pos;
    while (is_white(at(buf, p))) {
        if (buf[p] == '%') {
            while (buf[p] != '\n' && buf[p] != '\0')
                p++;
            // Without this stop a comment that runs to the end of the text would carry p past the
            // NUL.
            if (buf[p] == '\0')
                break;
        }
        p++;
    }
    *pos = p;
}

void get_name(const char *buf, int *pos, char *name, int in_list, std::FILE *fp_err, int *error)
{
    *error = 0;
    skip_white(buf, pos);
    int p = *pos;
    int n = 0; // characters of the name, also those past MAX_NAME
    int ch = at(buf, p);
    // A name is the longest run of one class, so a+b gives the three names a, + and b.
    if (is_name_char(ch)) {
        for (; is_name_char(at(buf, p)); p++, n++)
            if (n < MAX_NAME)
                name[n] = buf[p];
    } else if (is_symbol_char(ch, in_list)) {
        for (; is_symbol_char(at(buf, p), in_list); p++, n++)
            if (n < MAX_NAME)
                name[n] = buf[p];
    } else if (is_quote_char(ch)) {
        // The quotes are stored as part of the name, and there is no escape: 'a''b' is read as two
        // names.
        for (;;) {
            if (n < MAX_NAME)
                name[n] = buf[p];
            n++;
            p++;
            if (buf[p] == '\0') {
                *pos = p;
                name[0] = '\0';
                std::fprintf(fp_err, "\nERROR, quoted name has no end; ");
                *error = 1;
                return;
            }
            if (at(buf, p) == ch)
                break;
        }
        if (n < MAX_NAME)
            name[n] = buf[p];
        n++;
        p++;
    }
    *pos = p;
    // Exactly MAX_NAME characters are accepted, and the NUL then takes the last byte of name. If
    // no branch above matched, n is 0 and name becomes empty.
    if (n > MAX_NAME) {
        name[0] = '\0';
        std::fprintf(fp_err, "\nERROR, name too big, max is %d; ", MAX_NAME);
        *error = 1;
        return;
    }
    name[n] = '\0';
}

bool is_alphanumeric_name(const char *s)
{
    if (is_quote_char(static_cast<unsigned char>(s[0])))
        return true;
    for (; *s; s++)
        if (!is_name_char(static_cast<unsigned char>(*s)))
            return false;
    return true;
}

void print_error(std::FILE *fp, const char *buf, int pos)
{
    int len = static_cast<int>(std::strlen(buf));
    int quote = 0;      // the open quote character, or 0
    int in_comment = 0; // inside a comment, which shows as its line feed only
    for (int i = 0; i < len; i++) {
        // Tested before the character is handled, so the mark appears even where that character is
        // not shown, as inside a comment.
        if (i == pos)
            std::fprintf(fp, " ***HERE*** ");
        char c = buf[i];
        if (in_comment) {
            if (c == '\n') {
                in_comment = 0;
                std::putc(c, fp);
            }
        } else if (quote) {
            std::putc(c, fp);
            if (static_cast<unsigned char>(c) == quote)
                quote = 0;
        } else if (c == '%') {
            in_comment = 1;
        } else if (c == '\n' && i == 0) {
            // the line feed left over from the previous item
        } else {
            if (is_quote_char(static_cast<unsigned char>(c)))
                quote = static_cast<unsigned char>(c);
            std::putc(c, fp);
        }
    }
    if (pos >= len)
        std::fprintf(fp, " ***HERE*** ");
    std::fprintf(fp, "\n");
}

term *read_term(std::FILE *fp, int *rc, std::FILE *fp_err)
{
    // One buffer serves every call: read_term is never re-entered while it parses.
    char *buf = item_buffer();
    if (!read_buf(fp, buf, fp_err)) {
        *rc = 0;
        return nullptr;
    }
    // An item holds at least its period, so an empty buffer can only mean the end of input. A null
    // term with *rc = 1 tells the caller so.
    if (buf[0] == '\0') {
        *rc = 1;
        return nullptr;
    }
    int pos = 0;
    term *t = parse_term(buf, &pos, 0, fp_err);
    if (!t) {
        *rc = 0;
        return nullptr;
    }
    skip_white(buf, &pos);
    // The parser also stops at a comma or a closing bracket: for "p)." it returns p and leaves pos
    // on the bracket, which is reported here.
    if (buf[pos] != '.') {
        std::fprintf(fp_err, "\nERROR, text after term:\n");
        print_error(fp_err, buf, pos);
        zap_term(t);
        *rc = 0;
        return nullptr;
    }
    *rc = 1;
    // The rewrites may return a different term, so t must not be used after this call.
    return input_rewrites(t);
}

void missing_end_of_list_warning()
{
    std::fprintf(stderr, "\nWARNING, the input ends inside a list: end_of_list. is missing.\n");
}

term_ptr *read_term_list(std::FILE *fp, int *errors, std::FILE *fp_err)
{
    term_ptr *first = nullptr;
    term_ptr *last = nullptr;
    *errors = 0;
    for (;;) {
        int rc;
        term *t = read_term(fp, &rc, fp_err);
        // A failed item does not end the list. read_buf has already consumed its text, so the next
        // round moves on; after trailing text it meets the end of input again and the loop stops.
        if (!rc) {
            (*errors)++;
            continue;
        }
        if (!t) {
            missing_end_of_list_warning();
            break;
        }
        if (is_end_of_list(t)) {
            zap_term(t);
            break;
        }
        // The list node takes over the term, and appending at last keeps the input order.
        term_ptr *p = new_term_ptr();
        p->t = t;
        if (last)
            last->next = p;
        else
            first = p;
        last = p;
    }
    return first;
}

void print_term_list(std::FILE *fp, term_ptr *p)
{
    for (; p; p = p->next)
        print_term_period(fp, p->t);
    // Written for an empty list too, so that read_term_list finds its end when it reads the output
    // back.
    std::fprintf(fp, "end_of_list.\n");
}

void reset_reader()
{
    max_item_chars = MAX_BUF - 1;
    // Assigning a new vector gives the memory back, where clear could keep it, and makes
    // item_buffer return the default buffer again.
    large_buf = std::vector<char>();
}

} // namespace tarlo
