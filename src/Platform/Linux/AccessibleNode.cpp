#include "AccessibleNode.h"

AccessibleNode::~AccessibleNode() = default;
