#include "Platform/Linux/FocusSearch.h"
#include "TestMain.h"

#include <QList>
#include <QTest>
#include <QThread>

#include <memory>

namespace {
// An accessibility tree written out by hand. States are letters: F focused, E editable, S showing,
// A active, M manages its descendants.
struct Tree {
    QString name;
    AccessibleNode::States states;
    QList<std::shared_ptr<Tree>> children;
};
using TreePtr = std::shared_ptr<Tree>;

TreePtr node(const QString& name, const QString& states, QList<TreePtr> children = {})
{
    auto tree = std::make_shared<Tree>();
    tree->name = name;
    tree->states.focused = states.contains('F');
    tree->states.editable = states.contains('E');
    tree->states.showing = states.contains('S');
    tree->states.active = states.contains('A');
    tree->states.managesDescendants = states.contains('M');
    tree->children = std::move(children);
    return tree;
}

// count nodes alike, each with children of its own: a menu, a toolbar, a long table.
QList<TreePtr> many(int count, const QString& states, QList<TreePtr> children = {})
{
    const TreePtr one = node(QStringLiteral("filler"), states, std::move(children));
    return QList<TreePtr>(count, one);
}

// What the search asked of the tree, and how slowly the application answers.
struct Probe {
    int statesRead = 0;
    int answerMs = 0;
};

class FakeNode : public AccessibleNode {
public:
    FakeNode(TreePtr tree, Probe& probe) : m_tree(std::move(tree)), m_probe(probe) {}

    States states() const override
    {
        ++m_probe.statesRead;
        if (m_probe.answerMs > 0)
            QThread::msleep(m_probe.answerMs);
        return m_tree->states;
    }
    bool isMenu() const override { return m_tree->name.startsWith(QLatin1String("menu")); }
    int childCount() const override { return int(m_tree->children.size()); }
    std::unique_ptr<AccessibleNode> child(int index) const override
    {
        if (index < 0 || index >= m_tree->children.size())
            return nullptr;
        return std::make_unique<FakeNode>(m_tree->children.at(index), m_probe);
    }

    QString name() const { return m_tree->name; }

private:
    TreePtr m_tree;
    Probe& m_probe;
};

// An office suite's document window as it shows on the accessibility bus: the menus (hundreds of
// entries, all showing) come first; the document's panel claims the focus although it takes no text, and the
// focused, editable paragraph sits eight levels below the application, in a document that manages
// its paragraphs and shows those on screen.
TreePtr officeDocument(const QString& panelStates = QStringLiteral("FS"), int paragraphsBefore = 3)
{
    QList<TreePtr> paragraphs = many(paragraphsBefore, "SE");
    paragraphs << node("paragraph", "FSE") << many(20, "SE");
    return node("application", "", {
        node("frame", "SA", {
            node("panel", "S", {
                node("menu bar", "S", many(12, "S", many(30, "S"))),
                node("panel", "S", {
                    node("root pane", "S", {
                        node("tool bar", "S", many(60, "S", {node("text", "SE")})),
                        node("panel", panelStates, {
                            node("scroll pane", "S", {
                                node("document text", "SEM", paragraphs),
                            }),
                        }),
                        node("status bar", "S", many(3000, "S")),
                    }),
                }),
            }),
        }),
    });
}

struct Outcome {
    QString found; // the name of the node found, empty for none
    int statesRead = 0;
};

Outcome search(const TreePtr& application, FocusSearch::Limits limits = FocusSearch::Limits{},
    bool activeWindowsOnly = false, int answerMs = 0)
{
    Probe probe;
    probe.answerMs = answerMs;
    const FakeNode root(application, probe);
    const std::unique_ptr<AccessibleNode> found = FocusSearch::inApplication(root, activeWindowsOnly, limits);
    return {found ? static_cast<const FakeNode&>(*found).name() : QString(), probe.statesRead};
}
} // namespace

Q_DECLARE_METATYPE(TreePtr)

class TestFocusSearch : public QObject {
    Q_OBJECT

private slots:
    // The deepest focused element is the target; a focused container above it is not.
    void findsTheDeepestFocusedElement_data()
    {
        QTest::addColumn<TreePtr>("application");
        QTest::addColumn<bool>("activeWindowsOnly");
        QTest::addColumn<QString>("found");

        QTest::newRow("office paragraph under a focused panel") << officeDocument() << false << "paragraph";
        QTest::newRow("office paragraph, the panel not focused") << officeDocument("S") << false << "paragraph";
        QTest::newRow("a plain text field")
            << node("application", "", {node("frame", "SA", {node("filler", "S", {node("entry", "FSE")})})})
            << false << "entry";
        // Qt's multi-line text edits give their viewport the focused state as well.
        QTest::newRow("a text edit whose focused viewport takes no text")
            << node("application", "", {node("filler", "SA", {node("menu bar", "S", many(2, "S")),
                   node("text", "FSE", {node("filler", "FS"), node("filler", "")})})})
            << false << "text";
        QTest::newRow("a focused list inside a focused panel")
            << node("application", "", {node("frame", "SA", {node("panel", "FS", {node("list", "FS")})})})
            << false << "list";
        QTest::newRow("a focused container with nothing focused inside")
            << node("application", "", {node("frame", "SA", {node("panel", "FS", {node("button", "S")})})})
            << false << "panel";
        QTest::newRow("focused field inside a focused editable document")
            << node("application", "", {node("frame", "SA", {node("document web", "FSE", {
                   node("section", "SE"), node("entry", "FSE")})})})
            << false << "entry";
        // A long list's items are not searched: the list itself is the focused element.
        QTest::newRow("a focused list that manages its items")
            << node("application", "", {node("frame", "SA", {node("list", "FSM", {node("item", "FS")})})})
            << false << "list";
        QTest::newRow("a focused item in a list that manages them is not looked for")
            << node("application", "", {node("frame", "SA", {node("list", "SM", {node("item", "FS")})})})
            << false << "";
        QTest::newRow("a hidden page keeps a stale focus")
            << node("application", "", {node("frame", "SA", {node("page", "", {node("old", "FSE")}),
                                                              node("page", "S", {node("entry", "FSE")})})})
            << false << "entry";
        QTest::newRow("the active window before an inactive one")
            << node("application", "", {node("frame", "S", {node("other", "FSE")}),
                                        node("frame", "SA", {node("entry", "FSE")})})
            << false << "entry";
        QTest::newRow("an inactive window's field when no window is active")
            << node("application", "", {node("frame", "S", {node("other", "FSE")})}) << false << "other";
        QTest::newRow("only active windows asked for")
            << node("application", "", {node("frame", "S", {node("other", "FSE")})}) << true << "";
        QTest::newRow("nothing focused") << node("application", "", {node("frame", "SA", {node("entry", "SE")})})
                                         << false << "";
    }

    void findsTheDeepestFocusedElement()
    {
        QFETCH(TreePtr, application);
        QFETCH(bool, activeWindowsOnly);
        QFETCH(QString, found);
        QCOMPARE(search(application, FocusSearch::Limits{}, activeWindowsOnly).found, found);
    }

    // The search stops at the bottom of the focused path: the parts of the window after it, however
    // large, are never read (here the status bar's 3000 entries), nor the paragraphs after the
    // focused one.
    void readsLittleMoreThanTheFocusedPath()
    {
        const Outcome small = search(officeDocument("FS", 3));
        const Outcome large = search(officeDocument("FS", 300));
        QCOMPARE(small.found, "paragraph");
        QCOMPARE(large.found, "paragraph");
        // Nor the menus' items, which show although the menus are closed.
        QVERIFY2(small.statesRead < 12 * 30, qPrintable(QString::number(small.statesRead)));
        QCOMPARE(large.statesRead - small.statesRead, 297);
    }

    // Bounded by a number of nodes and by time: a huge window or a slow application gives up and
    // answers nothing, unless an editable element already had the focus on the way down.
    void givesUpWithinItsLimits_data()
    {
        QTest::addColumn<TreePtr>("application");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("mostRead");

        const TreePtr hugeWindow = node("application", "", {node("frame", "SA", {
            node("panel", "S", many(5000, "S")), node("entry", "FSE")})});
        // The focused container holds a large part before its focused field.
        const TreePtr hugeFocusedPanel = node("application", "", {node("frame", "SA", {
            node("panel", "FS", {node("panel", "S", many(5000, "S")), node("entry", "FSE")})})});
        const TreePtr hugeEditor = node("application", "", {node("frame", "SA", {
            node("editor", "FSE", {node("panel", "S", many(5000, "S")), node("entry", "FSE")})})});

        QTest::newRow("huge window") << hugeWindow << 1000 << 0 << "" << 1000;
        QTest::newRow("huge focused container") << hugeFocusedPanel << 1000 << 0 << "" << 1000;
        QTest::newRow("huge focused editor") << hugeEditor << 1000 << 0 << "editor" << 1000;
        QTest::newRow("the field within the limit") << hugeWindow << 6000 << 0 << "entry" << 5004;
        // Each answer takes 5 ms and the search may take 60 ms.
        QTest::newRow("slow application") << hugeWindow << 6000 << 5 << "" << 13;
    }

    void givesUpWithinItsLimits()
    {
        QFETCH(TreePtr, application);
        QFETCH(int, nodes);
        QFETCH(int, answerMs);
        QFETCH(QString, found);
        QFETCH(int, mostRead);
        FocusSearch::Limits limits;
        limits.nodes = nodes;
        limits.deadline = QDeadlineTimer(answerMs > 0 ? 60 : 60000);
        const Outcome outcome = search(application, limits, false, answerMs);
        QCOMPARE(outcome.found, found);
        QVERIFY2(outcome.statesRead <= mostRead, qPrintable(QString::number(outcome.statesRead)));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestFocusSearch)
#include "tst_focussearch.moc"
