// The stacks of pending argument lists of the discrimination-tree searches. A search
// keeps its first entries in place and moves to a heap block only for deeper terms,
// so no depth of term is refused; a choice point's copy of the stack does the same.
#pragma once

#include <algorithm>

#include "core/forward.h"

namespace tarlo {

// A heap block of n entries (the out-of-memory exit when refused).
rel **get_arg_block(int n);
void free_arg_block(rel **p);

// Copies entries 0..top. Searches mostly keep a few entries: those are copied inline,
// without the call a general copy makes.
inline void copy_arg_entries(rel **to, rel *const *from, int top)
{
    switch (top) {
    case 3:
        to[3] = from[3];
        [[fallthrough]];
    case 2:
        to[2] = from[2];
        [[fallthrough]];
    case 1:
        to[1] = from[1];
        [[fallthrough]];
    case 0:
        to[0] = from[0];
        [[fallthrough]];
    case -1:
        return;
    default:
        std::copy_n(from, top + 1, to);
    }
}

// The stack of one search: N entries in place, then a heap block that grows.
template <int N> class arg_stack
{
  public:
    arg_stack() = default;
    arg_stack(const arg_stack &) = delete;
    arg_stack &operator=(const arg_stack &) = delete;
    ~arg_stack()
    {
        if (items_ != in_place_)
            free_arg_block(items_);
    }
    rel *&operator[](int i) { return items_[i]; }
    rel *const *data() const { return items_; }
    // Room for index i, the entries below it kept.
    void make_room(int i)
    {
        if (i >= room_)
            grow(i + 1);
    }
    // Entries 0..top taken from a copy.
    void restore(rel *const *from, int top)
    {
        make_room(top);
        copy_arg_entries(items_, from, top);
    }

  private:
    void grow(int need)
    {
        int room = room_;
        while (room < need)
            room *= 2;
        rel **block = get_arg_block(room);
        std::copy_n(items_, room_, block);
        if (items_ != in_place_)
            free_arg_block(items_);
        items_ = block;
        room_ = room;
    }

    rel *in_place_[N];
    rel **items_ = in_place_;
    int room_ = N;
};

// A choice point's copy of entries 0..top: in place (room entries) when they fit,
// else in a heap block; *copy is set to where they are.
inline void copy_arg_stack(rel ***copy, rel **in_place, int room, rel *const *from, int top)
{
    rel **to = top < room ? in_place : get_arg_block(top + 1);
    *copy = to;
    copy_arg_entries(to, from, top);
}

// Releases a copy made by copy_arg_stack (a null copy is nothing).
inline void free_arg_copy(rel **copy, rel **in_place)
{
    if (copy && copy != in_place)
        free_arg_block(copy);
}

} // namespace tarlo
