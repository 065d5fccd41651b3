#include "chains/ChainList.h"

void Chain::Clear() {
    for (ChainElement* e : elements) delete e;
    elements.clear();
}

int ChainList::FindFlaggedIndex(int mask) const {
    for (int i = 0; i < Count(); ++i)
        if (chains[i]->flags & mask) return i;
    return -1;
}

void ChainList::Clear() {
    for (Chain* c : chains) delete c;
    chains.clear();
}
