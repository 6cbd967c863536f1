#include "FocusSearch.h"

namespace {
// Guards against trees that loop back on themselves; the limits bound the search long before.
constexpr int depthGuard = 64;

// Whether the focus may rest below a node. Hidden parts hold none. Lists and tables that manage
// their own items may have thousands, which are not searched; a text document that manages its
// paragraphs (an office suite's) shows only those on screen, and is.
bool mayHoldFocus(const AccessibleNode::States& states)
{
    return states.showing && (!states.managesDescendants || states.editable);
}

struct Found {
    std::unique_ptr<AccessibleNode> node;
    AccessibleNode::States states;
};

class Search {
public:
    explicit Search(const FocusSearch::Limits& limits)
        : m_nodesLeft(limits.nodes)
        , m_deadline(limits.deadline)
    {
    }

    bool gaveUp() const { return m_gaveUp; }

    // Reads a node's states, counting it against the limits; nullopt once they are spent.
    std::optional<AccessibleNode::States> visit(const AccessibleNode& node)
    {
        if (m_gaveUp || m_nodesLeft <= 0 || m_deadline.hasExpired()) {
            m_gaveUp = true;
            return std::nullopt;
        }
        --m_nodesLeft;
        return node.states();
    }

    // The first focused node below node, depth first, in the subtrees that may hold the focus.
    std::optional<Found> firstFocusedBelow(const AccessibleNode& node, int depth = 0)
    {
        if (depth >= depthGuard)
            return std::nullopt;
        const int count = node.childCount();
        for (int i = 0; i < count && !m_gaveUp; ++i) {
            std::unique_ptr<AccessibleNode> child = node.child(i);
            if (!child)
                continue;
            const std::optional<AccessibleNode::States> states = visit(*child);
            if (!states)
                break;
            if (states->focused)
                return Found{std::move(child), *states};
            if (!mayHoldFocus(*states) || child->childCount() == 0)
                continue;
            // An office suite's menus show all their items even while closed: hundreds of nodes.
            if (child->isMenu())
                continue;
            if (std::optional<Found> found = firstFocusedBelow(*child, depth + 1))
                return found;
        }
        return std::nullopt;
    }

    // From a focused node down to the deepest focused one below it. A focused part of an editable
    // element that takes no text itself (the viewport of a Qt text edit) does not hide the element:
    // the deepest editable one on the way down wins over such a part.
    std::unique_ptr<AccessibleNode> deepest(Found focused)
    {
        std::unique_ptr<AccessibleNode> editable;
        const auto bottom = [&]() -> std::unique_ptr<AccessibleNode> {
            if (!focused.states.editable && editable)
                return std::move(editable);
            return std::move(focused.node);
        };
        for (int depth = 0; depth < depthGuard; ++depth) {
            if (focused.states.managesDescendants && !focused.states.editable)
                return bottom();
            std::optional<Found> below = firstFocusedBelow(*focused.node);
            if (m_gaveUp) {
                if (focused.states.editable)
                    return std::move(focused.node);
                return editable;
            }
            if (!below)
                return bottom();
            if (focused.states.editable)
                editable = std::move(focused.node);
            focused = std::move(*below);
        }
        return bottom();
    }

private:
    int m_nodesLeft;
    QDeadlineTimer m_deadline;
    bool m_gaveUp = false;
};
} // namespace

std::unique_ptr<AccessibleNode> FocusSearch::inApplication(const AccessibleNode& application, bool activeWindowsOnly,
    Limits limits)
{
    Search search(limits);
    const int count = application.childCount();
    for (bool active : {true, false}) {
        if (!active && activeWindowsOnly)
            break;
        for (int i = 0; i < count && !search.gaveUp(); ++i) {
            std::unique_ptr<AccessibleNode> window = application.child(i);
            if (!window)
                continue;
            const std::optional<AccessibleNode::States> states = search.visit(*window);
            if (!states)
                break;
            if (states->active != active)
                continue;
            std::optional<Found> focused;
            if (states->focused)
                focused = Found{std::move(window), *states};
            else if (mayHoldFocus(*states))
                focused = search.firstFocusedBelow(*window);
            if (focused)
                return search.deepest(std::move(*focused));
        }
    }
    return nullptr;
}
