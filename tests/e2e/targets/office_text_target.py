#!/usr/bin/python3
# LibreOffice Writer as a text target for end-to-end tests: opens a document that holds --text T
# (one paragraph) in a profile of its own, puts the caret at the end of the text and reports the
# document's text on stdout, as gtk_text_target.py does.
#
#   office_text_target.py [--text T]
#
# Prints "ready <window id>" once the document's paragraph has the focus with the caret at its end,
# then "text <JSON string>" after every change (the paragraphs on screen, joined by newlines).
# Writer's paragraph is focused and editable eight levels below the application, under a panel
# that claims the focus as well. Ends Writer when it ends (SIGTERM included).
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WRITER = "/usr/lib/libreoffice/program/soffice.bin"


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def document_text(node, depth=0):
    """The document's text node (it manages its paragraphs), or None."""
    if node.get_role() == Atspi.Role.DOCUMENT_TEXT:
        return node
    if depth > 12 or node.get_role() in (Atspi.Role.MENU_BAR, Atspi.Role.MENU, Atspi.Role.TOOL_BAR):
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            found = document_text(child, depth + 1)
            if found is not None:
                return found
    return None


def paragraphs(document):
    document.clear_cache()
    texts = []
    focused = None
    for i in range(document.get_child_count()):
        paragraph = document.get_child_at_index(i)
        if paragraph is None:
            continue
        texts.append(Atspi.Text.get_text(paragraph, 0, Atspi.Text.get_character_count(paragraph)))
        if paragraph.get_state_set().contains(Atspi.StateType.FOCUSED):
            focused = paragraph
    return texts, focused


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--text", default="")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="parlova-office-")
    path = os.path.join(folder, "letter.txt")
    with open(path, "w") as file:
        file.write(args.text)
    environment = dict(os.environ, SAL_USE_VCLPLUGIN="gtk3")
    command = [WRITER, "-env:UserInstallation=file://" + os.path.join(folder, "profile"), "--norestore",
               "--nologo", "--nodefault", "--writer", path]
    writer = None

    def finish(*_):
        if writer is not None:
            writer.kill()
            writer.wait()
        shutil.rmtree(folder, ignore_errors=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, finish)
    try:
        # Writer asks to be started again (exit status 81) once it has made a new profile.
        for _ in range(3):
            writer = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            run(writer, args.text)
            if writer.wait() != 81:
                break
    finally:
        finish()


def run(writer, text):
    deadline = time.monotonic() + 150
    document = None
    window = None
    while time.monotonic() < deadline and (document is None or window is None):
        time.sleep(0.5)
        if writer.poll() is not None:
            return
        app = application(writer.pid)
        if app is not None and document is None:
            app.clear_cache()
            document = document_text(app)
        if window is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(writer.pid),
                                    "--name", "LibreOffice Writer"], capture_output=True, text=True)
            window = (found.stdout.split() or [None])[0]
    if document is None or window is None:
        return
    # The caret to the end of the text, and the paragraph focused.
    while time.monotonic() < deadline:
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+End"])
        time.sleep(0.3)
        texts, focused = paragraphs(document)
        if focused is not None and Atspi.Text.get_caret_offset(focused) == len(texts[-1] if texts else ""):
            break
    else:
        return
    report("ready %s" % window)
    last = None
    while writer.poll() is None:
        current = "\n".join(paragraphs(document)[0])
        if current != last:
            last = current
            report("text " + json.dumps(current))
        time.sleep(0.1)


if __name__ == "__main__":
    main()
