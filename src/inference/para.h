// Paramodulation into and from the given clause. Conclusions leave through the
// resolvent sink of the resolution rules. No globals of its own.
#pragma once

#include <vector>

#include "core/forward.h"

namespace tarlo {

// Entries of a position record kept in place; longer records continue on the heap.
constexpr int PARA_POSITIONS_ROOM = 300;

// Where a paramodulant's into-term was: entry 0 is the into-literal's number among
// all literals of the into clause (from 1), then the argument numbers (from 1) on the
// way down, outermost first. Under para_all every argument visited is recorded.
struct para_positions
{
    int count;
    int items[PARA_POSITIONS_ROOM];
    std::vector<int> more; // entries from PARA_POSITIONS_ROOM on

    void clear()
    {
        count = 0;
        more.clear();
    }
    void push(int v)
    {
        if (count < PARA_POSITIONS_ROOM)
            items[count] = v;
        else
            more.push_back(v);
        count++;
    }
    int at(int k) const
    {
        return k < PARA_POSITIONS_ROOM ? items[k] : more[k - PARA_POSITIONS_ROOM];
    }
};

// From the from-terms of usable equalities (para_from_index) into the clashable
// positions of the given clause (given in context 0, the from clause in context 1).
void para_into_given(clause *given);
// From the sides of the given clause's positive equalities into the clashable
// positions of usable clauses (para_into_index; into clause in context 0, given in 1).
void para_from_given(clause *given);

// The paramodulant of alpha (an equality side of a kept clause, read in from_context)
// into into_term, the term under the path_mark path of into_literal's atom (read in
// into_context), the two unified: the into clause's literals in order, the into
// literal rebuilt by apply_substitute (every literal under para_all), then the from
// clause's literals but alpha's equality, instantiated. No history; positions is
// filled (literal number first).
clause *build_paramodulant(term *alpha, context *from_context, term *into_term,
                           literal *into_literal, context *into_context, para_positions *positions);
// t instantiated in into_context with into_term, reached along path_mark links
// (every argument under para_all), replaced by beta instantiated in from_context; the
// argument numbers passed are appended to positions. Abnormal end for a marked path
// that misses into_term.
term *apply_substitute(term *t, term *into_term, context *into_context, term *beta,
                       context *from_context, para_positions *positions);

} // namespace tarlo
