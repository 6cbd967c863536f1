#!/usr/bin/python3
# A bare GTK 3 text field for end-to-end tests: one window with a single-line entry (or, with
# --multiline, a text view) that reports its contents on stdout. With --button a push button beside
# the field has the focus instead.
#
#   gtk_text_target.py [--multiline | --button] [--text T] [--caret-after S | --select S] [--capitals]
#
# Prints "ready <window id>" once the window is shown, then "text <JSON string>" after every change.
# --caret-after S puts the caret right after the first occurrence of S; --select S selects it.
# --capitals makes the single-line entry turn whatever arrives into capitals, as formatting fields do.
# --busy MS makes the single-line entry hang for MS milliseconds when text first arrives, as a busy
# application does: it answers nothing meanwhile, and then carries on with what it was given.
#
# Further kinds of field, each instead of the entry (--text gives the initial text, the caret at
# its end):
#   --paragraph    an editable text view whose accessible role is paragraph, as office suites
#                  report their body text
#   --webkit       a WebKitGTK page with a contenteditable region
#   --terminal     a VTE terminal running bash at the prompt "$ ", bound to Ctrl+Shift+V for paste
#                  as terminal applications bind it (--text is not used). It reports its screen
#                  (the lines up to the last that is not empty, without trailing blanks) after
#                  every change.
# With --window-class C the window's class (WM_CLASS) is C, as an application's window has its own.
import argparse
import json
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--multiline", action="store_true")
    parser.add_argument("--button", action="store_true")
    parser.add_argument("--text", default="")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--caret-after")
    group.add_argument("--select")
    parser.add_argument("--capitals", action="store_true")
    parser.add_argument("--busy", type=int, default=0)
    kinds = parser.add_mutually_exclusive_group()
    kinds.add_argument("--paragraph", action="store_true")
    kinds.add_argument("--webkit", action="store_true")
    kinds.add_argument("--terminal", action="store_true")
    parser.add_argument("--window-class")
    args = parser.parse_args()
    if args.window_class:
        GLib.set_prgname(args.window_class)
    if args.paragraph or args.webkit or args.terminal:
        return other_kinds(args)

    text = args.text
    start = end = len(text)  # GTK counts characters (code points)
    if args.caret_after is not None:
        start = end = text.index(args.caret_after) + len(args.caret_after)
    elif args.select is not None:
        start = text.index(args.select)
        end = start + len(args.select)

    window = Gtk.Window(title="Parlova test target (GTK)")
    window.set_default_size(480, 160)
    window.connect("destroy", Gtk.main_quit)

    if args.multiline:
        view = Gtk.TextView()
        buffer = view.get_buffer()
        buffer.set_text(text)
        buffer.select_range(buffer.get_iter_at_offset(end), buffer.get_iter_at_offset(start))
        buffer.connect("changed", lambda b: report("text " + json.dumps(
            b.get_text(b.get_start_iter(), b.get_end_iter(), True))))
        field = view
    else:
        field = Gtk.Entry()
        field.set_text(text)
        if args.capitals:
            # Turns the part that changed into capitals before the change is reported.
            previous = [field.get_text()]
            quiet = [False]

            def capitalise(entry):
                now = entry.get_text()
                before = previous[0]
                start = 0
                while start < min(len(now), len(before)) and now[start] == before[start]:
                    start += 1
                end = len(now)
                while end > start and len(before) - (len(now) - end) > start \
                        and now[end - 1] == before[len(before) - (len(now) - end) - 1]:
                    end -= 1
                arrived = now[start:end]
                if arrived != arrived.upper():
                    quiet[0] = True
                    entry.delete_text(start, end)
                    entry.insert_text(arrived.upper(), start)
                    entry.set_position(start + len(arrived.upper()))
                    quiet[0] = False
                    # The outer emission carries on to the report with the capitals in place.
                previous[0] = entry.get_text()

            field.connect("changed", lambda e: None if quiet[0] else capitalise(e))
        else:
            quiet = [False]
        field.connect("changed", lambda e: None if quiet[0] else report("text " + json.dumps(e.get_text())))
        if args.busy:
            hung = [False]

            def hang(*_):
                if not hung[0]:
                    hung[0] = True
                    time.sleep(args.busy / 1000)

            field.connect("insert-text", hang)

    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    box.pack_start(field, True, True, 0)
    button = Gtk.Button(label="Press")
    if args.button:
        box.pack_start(button, False, False, 0)
    window.add(box)
    window.show_all()
    field.grab_focus()
    if not args.multiline:
        field.select_region(start, end)
    if args.button:
        button.grab_focus()

    def announce():
        report("ready %d" % window.get_window().get_xid())
        return False

    GLib.idle_add(announce)
    Gtk.main()


def announce_when_shown(window):
    def announce():
        report("ready %d" % window.get_window().get_xid())
        return False

    GLib.idle_add(announce)


def paragraph_view(window, text):
    gi.require_version("Atk", "1.0")
    from gi.repository import Atk

    view = Gtk.TextView()
    view.get_accessible().set_role(Atk.Role.PARAGRAPH)
    buffer = view.get_buffer()
    buffer.set_text(text)
    buffer.place_cursor(buffer.get_end_iter())
    buffer.connect("changed", lambda b: report("text " + json.dumps(
        b.get_text(b.get_start_iter(), b.get_end_iter(), True))))
    window.add(view)
    window.show_all()
    view.grab_focus()
    announce_when_shown(window)


def webkit_view(window, text):
    gi.require_version("WebKit2", "4.1")
    from gi.repository import WebKit2

    content = WebKit2.UserContentManager()
    content.register_script_message_handler("text")
    content.connect("script-message-received::text",
                    lambda _, result: report("text " + json.dumps(result.get_js_value().to_string())))
    view = WebKit2.WebView.new_with_user_content_manager(content)
    window.add(view)
    window.show_all()
    # The editor reports its text after every change, and once it has the focus with the caret at
    # its end the window is announced.
    page = """<html><body><div id="editor" contenteditable="true"
        style="white-space: pre-wrap; min-height: 4em"></div><script>
      const editor = document.getElementById("editor");
      editor.textContent = %s;
      editor.addEventListener("input", () => window.webkit.messageHandlers.text.postMessage(editor.textContent));
      editor.focus();
      const range = document.createRange();
      range.selectNodeContents(editor);
      range.collapse(false);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
    </script></body></html>""" % json.dumps(text)

    def announce():
        announce_when_shown(window)
        return False

    def loaded(webview, event):
        if event == WebKit2.LoadEvent.FINISHED:
            view.grab_focus()
            # The page's accessibility tree follows a moment later.
            GLib.timeout_add(300, announce)

    view.connect("load-changed", loaded)
    view.load_html(page, "file:///")


def terminal_view(window):
    gi.require_version("Vte", "2.91")
    from gi.repository import Gdk, Vte

    terminal = Vte.Terminal()
    terminal.set_size(80, 12)
    last = [None]

    def screen():
        content = terminal.get_text(None, None)
        content = content[0] if isinstance(content, tuple) else content
        lines = (content or "").rstrip("\n").split("\n")
        while lines and not lines[-1].strip():
            lines.pop()
        return "\n".join(line.rstrip() for line in lines)

    def changed(_):
        current = screen()
        if current != last[0]:
            last[0] = current
            report("text " + json.dumps(current))

    def keys(_, event):
        # The paste keys of GNOME Terminal, Konsole, Xfce Terminal, Tilix, kitty and Alacritty.
        ctrl_shift = Gdk.ModifierType.CONTROL_MASK | Gdk.ModifierType.SHIFT_MASK
        if event.state & ctrl_shift == ctrl_shift and Gdk.keyval_to_lower(event.keyval) == Gdk.KEY_v:
            terminal.paste_clipboard()
            return True
        return False

    terminal.connect("key-press-event", keys)
    window.add(terminal)
    window.show_all()
    terminal.grab_focus()
    started = [False]

    def prompt_shown(_):
        if not started[0] and screen().endswith("$"):
            started[0] = True
            terminal.connect("contents-changed", changed)
            changed(None)
            announce_when_shown(window)

    terminal.connect("contents-changed", prompt_shown)
    environment = ["PS1=$ ", "TERM=xterm-256color", "HISTFILE=/dev/null", "PATH=/usr/bin:/bin",
                   "INPUTRC=/dev/null"]
    # The terminal has its pty before the shell starts. Terminal.spawn_async gives it the pty only
    # once the shell runs, and taking it reads the pty's modes, adds the UTF-8 flag and writes them
    # back: a shell whose line editor switched to raw mode in between is put back into the kernel's
    # line mode, whose echo then shows a paste's bracketing escapes (^[[200~) where the line editor
    # would have taken the paste.
    pty = Vte.Pty.new_sync(Vte.PtyFlags.DEFAULT, None)
    terminal.set_pty(pty)

    def spawned(_, result):
        terminal.watch_child(pty.spawn_finish(result)[1])

    pty.spawn_async(None, ["/bin/bash", "--norc", "--noprofile", "-i"], environment, GLib.SpawnFlags.DEFAULT,
                    None, None, -1, None, spawned)


def other_kinds(args):
    window = Gtk.Window(title="Parlova test target (GTK)")
    window.set_default_size(640, 240)
    window.connect("destroy", Gtk.main_quit)
    if args.paragraph:
        paragraph_view(window, args.text)
    elif args.webkit:
        webkit_view(window, args.text)
    else:
        terminal_view(window)
    Gtk.main()


if __name__ == "__main__":
    main()
