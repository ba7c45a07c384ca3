#!/usr/bin/env python3
"""Turns an ECO file in Scid's format into a book source for Zerdo and has
the engine build book.bin and bookc.bin from it.

Scid's format: an entry is a code (C60, A00b, B97u3), a quoted name and the
moves in algebraic notation, ended by "*"; an entry may run over several
lines; a word that starts with "#" starts a comment up to the end of the line
(a "#" ending a move is a mate mark).

The source gets one game per line, "[" and the bare moves, each followed by
a blank: a move that ends its line would take the newline with it, and the
engine's "Line: %d, Illegal move: %s" would then name the next line. So the
line numbers of those messages are the entry numbers.
"""

import argparse
import os
import re
import subprocess
import sys

SOURCE_NAME = "eco-book.txt"
# makeMove's per-ply slots let the builder follow this many half-moves.
FOLLOWED_PLIES = 59

CODE = re.compile(r"^[A-E][0-9][0-9]([a-z][0-9]?)?$")
MOVE_NUMBER = re.compile(r"^[0-9]+\.+")
# Check and mate marks go too: they never tell moves apart, and a wrong one
# (the file has a few) would make the engine refuse the whole line.
ANNOTATION = re.compile(r"[!?+#]+$")
REFUSAL = re.compile(r"^Line: (\d+), Illegal move: (.*)$")


def tokens(text):
    """Yields (kind, text, line) with kind "name" for a quoted name, else "word"."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif c == "#":
            while i < n and text[i] != "\n":
                i += 1
        elif c == '"':
            end = text.find('"', i + 1)
            if end < 0:
                end = n
            name = text[i + 1:end]
            yield "name", name, line
            line += name.count("\n")
            i = end + 1
        else:
            start = i
            while i < n and not text[i].isspace() and text[i] != '"':
                i += 1
            yield "word", text[start:i], line


def normalise_move(word):
    """The move of a token such as "12.Nf3", "0-0", "exd6e.p." or "Qxd8+!"; "" for a bare number."""
    word = ANNOTATION.sub("", MOVE_NUMBER.sub("", word))
    if word.endswith("e.p."):
        word = ANNOTATION.sub("", word[:-4])
    # The builder passes over "0-0" as text; the letter form is a move.
    if word.startswith("0-0"):
        word = word.replace("0", "O")
    return word


def read_eco(text):
    """The entries of an ECO text as dicts: code, name, moves, line (where it starts)."""
    entries = []
    entry = None
    problems = []
    for kind, word, line in tokens(text):
        if entry is None:
            if kind == "word" and CODE.match(word):
                entry = {"code": word, "name": "", "moves": [], "line": line}
            else:
                problems.append("line %d: %s outside an entry, passed over" % (line, word))
            continue
        if kind == "name":
            entry["name"] = word
        elif word == "*":
            entries.append(entry)
            entry = None
        elif CODE.match(word):
            # No move looks like a code: the entry before lacked its "*".
            problems.append("line %d: entry %s has no closing *, kept" % (entry["line"], entry["code"]))
            entries.append(entry)
            entry = {"code": word, "name": "", "moves": [], "line": line}
        else:
            move = normalise_move(word)
            if move:
                entry["moves"].append(move)
    if entry is not None:
        problems.append("line %d: entry %s has no closing *, kept" % (entry["line"], entry["code"]))
        entries.append(entry)
    return entries, problems


def write_source(entries, path):
    with open(path, "w", encoding="ascii", errors="replace", newline="\n") as out:
        for entry in entries:
            out.write("[" + "".join(move + " " for move in entry["moves"]) + "\n")


def run_engine(engine, folder, source_name, timeout):
    """Runs "createbook" in folder; returns (exit status, stdout, stderr)."""
    before = set(os.listdir(folder))
    result = subprocess.run([engine], cwd=folder, input="createbook %s\nquit\n" % source_name,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True, timeout=timeout)
    # The engine's trace of this run is no part of the book.
    for name in set(os.listdir(folder)) - before:
        if re.match(r"^game\.[0-9]{3,}$", name):
            os.remove(os.path.join(folder, name))
    return result.returncode, result.stdout, result.stderr


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder", help="where book.bin and bookc.bin are written")
    parser.add_argument("--eco", default="/usr/share/scid/data/scid.eco", help="the ECO file")
    parser.add_argument("--engine", required=True, help="the zerdo program")
    parser.add_argument("--timeout", type=float, default=600, help="seconds for the engine")
    parser.add_argument("--list", action="store_true", help="print every refused line")
    args = parser.parse_args(argv)

    try:
        with open(args.eco, encoding="latin-1") as f:
            text = f.read()
    except OSError as e:
        print("eco-to-book: cannot read %s: %s" % (args.eco, e.strerror), file=sys.stderr)
        return 2
    entries, problems = read_eco(text)
    for p in problems:
        print("eco-to-book: %s: %s" % (args.eco, p), file=sys.stderr)

    os.makedirs(args.folder, exist_ok=True)
    source = os.path.join(args.folder, SOURCE_NAME)
    write_source(entries, source)
    engine = os.path.abspath(args.engine)
    try:
        status, out, err = run_engine(engine, args.folder, SOURCE_NAME, args.timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        print("eco-to-book: running %s failed: %s" % (engine, e), file=sys.stderr)
        return 1

    refusals = []
    for line in err.splitlines():
        m = REFUSAL.match(line)
        if m:
            refusals.append((int(m.group(1)), m.group(2)))
        elif line.strip() and line != "Could not open book file.":
            print("eco-to-book: engine: %s" % line, file=sys.stderr)
    book = os.path.join(args.folder, "book.bin")
    if status != 0 or not os.path.exists(book) or not os.path.exists(
            os.path.join(args.folder, "bookc.bin")):
        print("eco-to-book: the engine did not build the book (exit status %d)" % status,
              file=sys.stderr)
        return 1
    long_lines = sum(1 for e in entries if len(e["moves"]) > FOLLOWED_PLIES)

    print("ECO file: %s" % args.eco)
    print("Lines read: %d" % len(entries))
    print("Lines refused as illegal: %d" % len(refusals))
    for number, move in refusals if args.list else refusals[:20]:
        e = entries[number - 1] if 0 < number <= len(entries) else None
        where = "%s \"%s\" (ECO line %d)" % (e["code"], e["name"], e["line"]) if e else "?"
        print("  %s: illegal move %s" % (where, move))
    if len(refusals) > 20 and not args.list:
        print("  ... (--list shows them all)")
    if long_lines:
        print("Lines longer than %d half-moves (the rest is passed over): %d"
              % (FOLLOWED_PLIES, long_lines))
    print("Book positions: %d (%s)" % (os.path.getsize(book) // 16, book))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
