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
import argparse
import json
import sys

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
    args = parser.parse_args()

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


if __name__ == "__main__":
    main()
