#pragma once

#include "AccessibleNode.h"

#include <QDeadlineTimer>

#include <memory>

// Finds the element with the keyboard focus in one application's accessibility tree. Toolkits
// mark more than the field with the focused state: an office suite's document panel claims it
// too, several levels above the paragraph that takes the text. The answer is the deepest focused
// node: once a focused node is found, only its subtree is searched further, for a focused
// descendant, and so on down; the rest of the tree is never visited. Hidden subtrees hold no focus,
// and neither menus nor lists and tables that manage their own items are entered (a text document
// that manages its paragraphs is: it has only those on screen).
//
// The search is bounded by a number of nodes and by a deadline, whichever comes first: an
// application that answers slowly, or a tree of many thousands of nodes, gives up rather than
// hold the caller. A search that gives up before it has reached the bottom of the focused path
// answers the deepest editable focused node found so far, or null: a focused node above the point
// where it gave up may be a mere container.
class FocusSearch {
public:
    struct Limits {
        int nodes = 4000;
        QDeadlineTimer deadline{500};
    };

    // Searches the application's windows, the active ones first (an inactive window may still
    // mark the field that had its focus); with activeWindowsOnly, the active ones alone.
    static std::unique_ptr<AccessibleNode> inApplication(const AccessibleNode& application, bool activeWindowsOnly,
        Limits limits);
};
