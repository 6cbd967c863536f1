#pragma once

#include <memory>

// One node of an application's accessibility tree as the focus search sees it: its states and its
// children. Each call may be a round trip to the application, which may be slow to answer.
class AccessibleNode {
public:
    struct States {
        bool focused = false;
        bool editable = false;
        bool showing = false;
        bool active = false;
        // The node's children are many and created on demand (long lists and tables).
        bool managesDescendants = false;
    };

    virtual ~AccessibleNode();

    virtual States states() const = 0;
    // Whether the node is a menu bar or a menu: its items take no typed text.
    virtual bool isMenu() const = 0;
    virtual int childCount() const = 0;
    // The child at index, or null when it cannot be had.
    virtual std::unique_ptr<AccessibleNode> child(int index) const = 0;
};
