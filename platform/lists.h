// lists.h — the one way every singly linked list of the program grows: a
// record appended at the tail of a list held as Head and Tail.
#pragma once

namespace plat {

template <typename List, typename Element>
inline void AppendAtTail(List& list, Element* e) {
    if (!list.Head)
        list.Head = e;
    else
        list.Tail->Next = e;
    list.Tail = e;
}

}  // namespace plat
