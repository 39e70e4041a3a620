#pragma once

#include "2d/Node.h"

namespace kaze {

// The order of a node's children, and of a protected node's own list: ascending local z, then
// ascending order of arrival.
inline bool childComesFirst(Node* a, Node* b)
{
    return a->getLocalZOrder() < b->getLocalZOrder()
        || (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

} // namespace kaze
