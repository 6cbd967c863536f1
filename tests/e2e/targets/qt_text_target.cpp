// A bare Qt text field for end-to-end tests: one window with a single-line field (or, with
// --multiline, a plain text editor) that reports its contents on stdout. With --button a push
// button beside the field has the focus instead.
//
//   qt_text_target [--multiline | --button] [--text T] [--caret-after S | --select S] [--capitals]
//                  [--menubar]
//
// Prints "ready <window id>" once the window is shown, then "text <JSON string>" after every change.
// --menubar puts a menu bar with mnemonics (File, Edit) above the field, as editors have: an Alt
// press and release with no other key between gives it the keyboard. It prints "menubar active"
// each time it takes the keyboard or highlights a menu, "menu shown <title>" when a menu opens and
// "action <text>" when one of its actions is triggered.
// --caret-after S puts the caret right after the first occurrence of S; --select S selects it.
// --capitals makes the single-line field turn whatever arrives into capitals, as formatting fields do.
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QWidget>

#include <cstdio>

namespace {
void report(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Accepts every text, turned into capitals.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

void reportText(const QString& text)
{
    // A one-element JSON array keeps every character, newlines included, on one line.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    report("text " + json.mid(1, json.size() - 2));
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"multiline", "Use a multi-line editor."});
    parser.addOption({"button", "Give the focus to a button beside the field."});
    parser.addOption({"text", "Initial text.", "text"});
    parser.addOption({"caret-after", "Put the caret after this text.", "text"});
    parser.addOption({"select", "Select this text.", "text"});
    parser.addOption({"capitals", "Turn whatever arrives in the single-line field into capitals."});
    parser.addOption({"menubar", "Put a menu bar with mnemonics above the field."});
    parser.process(app);

    const QString text = parser.value("text");
    qsizetype start = text.size();
    qsizetype end = start;
    if (parser.isSet("caret-after")) {
        const QString marker = parser.value("caret-after");
        start = end = text.indexOf(marker) + marker.size();
    } else if (parser.isSet("select")) {
        start = text.indexOf(parser.value("select"));
        end = start + parser.value("select").size();
    }

    QWidget window;
    window.setWindowTitle("Parlova test target (Qt)");
    auto* layout = new QVBoxLayout(&window);
    if (parser.isSet("menubar")) {
        auto* bar = new QMenuBar(&window);
        const auto addMenu = [bar](const QString& title, const QStringList& actions) {
            QMenu* menu = bar->addMenu(title);
            QObject::connect(menu, &QMenu::aboutToShow, menu,
                [title] { report("menu shown " + QString(title).remove('&').toUtf8()); });
            for (const QString& text : actions) {
                QAction* action = menu->addAction(text);
                QObject::connect(action, &QAction::triggered, action,
                    [text] { report("action " + QString(text).remove('&').toUtf8()); });
            }
        };
        addMenu("&File", {"&New", "&Open...", "Save &As..."});
        addMenu("&Edit", {"&Undo", "&Redo", "S&elect All"});
        QObject::connect(bar, &QMenuBar::hovered, bar, [] { report("menubar active"); });
        QObject::connect(&app, &QApplication::focusChanged, bar, [bar](QWidget*, QWidget* now) {
            if (now == bar)
                report("menubar active");
        });
        layout->setMenuBar(bar);
    }
    QWidget* field = nullptr;
    if (parser.isSet("multiline")) {
        auto* editor = new QPlainTextEdit(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
            [editor] { reportText(editor->toPlainText()); });
        field = editor;
    } else {
        auto* line = new QLineEdit(text);
        line->setSelection(int(start), int(end - start));
        if (start == end)
            line->setCursorPosition(int(start));
        QObject::connect(line, &QLineEdit::textChanged, line, [](const QString& value) { reportText(value); });
        if (parser.isSet("capitals"))
            line->setValidator(new CapitalsValidator(line));
        field = line;
    }
    layout->addWidget(field);
    QWidget* focused = field;
    if (parser.isSet("button")) {
        focused = new QPushButton("Press");
        layout->addWidget(focused);
    }
    window.resize(480, 160);
    window.show();
    focused->setFocus();
    QTimer::singleShot(0, &window, [&window] { report("ready " + QByteArray::number(window.winId())); });
    return app.exec();
}
