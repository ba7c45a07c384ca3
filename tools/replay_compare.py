#!/usr/bin/env python3
"""Replays the same sessions through two engine binaries and compares what
they print and write: standard output, standard error, the exit status, the
game logs and every other file left in the working directory. Figures that
are times (and the speeds made from them) are masked; everything else must
match byte for byte.

    tools/replay-compare.sh [-k] [-l] [-j JOBS] [-o NAME] OLD_ENGINE NEW_ENGINE

Sessions: the fuzz corpora and regression inputs (tools/fuzz/corpus*,
tools/fuzz/regressions*), read as the fuzzers read them, and the scripted
sessions of tools/replay_sessions.py, in every mode: console, the old xboard dialect, protocol 2
(-x) and UCI. Each run gets a fresh temporary directory.

A session is fed either as a whole file (the engine sees its input waiting
at every poll, so its searches stop where the input says, at a node count)
or step by step through a pipe, each step sent once the engine has printed
what the step before waits for (so that searches run undisturbed to their
fixed depth). Nothing of the scripted sessions depends on the clock: fixed
depths everywhere. A session that differs is run up to five times more by
each engine: it is identical when a run of NEW matches a run of OLD, and
when an engine differs from itself (a fuzz input whose search races a clock
of milliseconds) it is reported as unstable and not counted. Besides,
protocol 2's inputs from the fuzz corpus get "sd 3" after "-x" and after
every "new", as the fuzzer caps their depth, and /dev/urandom is read from a
fixed file of random bytes.

Every run gets a home folder of its own (HOME, without XDG_STATE_HOME) in
the session's folder, whose files are compared too: the console and the old
dialect write nothing there. UCI and protocol 2 write their game logs into
the state folder of that home by default; their runs (a "-x" among the
arguments, or a "uci" token in the input) are started with "-l ." first,
which keeps their logs in the working directory as before, so that they are
compared there.
"""

import argparse
import concurrent.futures
import difflib
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT = 120.0      # a whole run
STEP_TIMEOUT = 30.0  # waiting for one step's answer
RERUNS = 5           # more runs of each engine when a session differs

# Time fields and what is computed from them, as each mode prints them.
TIME_MASKS = [
    # console and log: "n: NODES TIME" in the root-move lines
    (re.compile(rb"(n: +\d+ +)\d+\.\d\d"), rb"\1T.TT"),
    # the move summary "d: D s: S nps: N", the log's "nps: Nk", "eps: Nk"
    (re.compile(rb"(nps: |eps: )\d+"), rb"\1N"),
    # the old dialect's whisper "nps=Nk"
    (re.compile(rb"(nps=)-?\d+k"), rb"\1Nk"),
    # the log's book move "Book move - temps: 0.00"
    (re.compile(rb"(temps: )\d+\.\d+"), rb"\1T.TT"),
    # xboard thinking lines "DEPTH SCORE TIME NODES PV", also logged as "Move - ..."
    (re.compile(rb"^((?:Move - )?-?\d+ -?\d+ )\d+( -?\d+)", re.M), rb"\1T\2"),
    # "stat01: TIME NODES ..."
    (re.compile(rb"^(stat01: )\d+", re.M), rb"\1T"),
    # UCI: "info ... nps N ... time N ..."
    (re.compile(rb"^(info .*?\bnps )\d+", re.M), rb"\1N"),
    (re.compile(rb"^(info .*?\btime )\d+", re.M), rb"\1T"),
    # the bench
    (re.compile(rb"^time \d+\.\d\d s$", re.M), rb"time T s"),
    (re.compile(rb"^nps \d+$", re.M), rb"nps N"),
    (re.compile(rb"^(\d+ nodes )\d+( nps)$", re.M), rb"\1N\2"),
]


def mask(data):
    for pattern, replacement in TIME_MASKS:
        data = pattern.sub(replacement, data)
    return data


def masked_file(name):
    base = os.path.basename(name)
    return base.endswith((".stdout", ".stderr")) or re.fullmatch(r"game\.\d+", base) is not None


class Run:
    """One start of the engine: its arguments and its input, either a whole
    text (steps=None) or a list of (text, pattern): send the text, then wait
    until standard output matches the pattern (None: do not wait)."""

    def __init__(self, args=(), text=b"", steps=None):
        self.args = list(args)
        self.text = text
        self.steps = steps


class Session:
    """Runs one after the other in one directory that starts with `files`."""

    def __init__(self, name, runs, files=None):
        self.name = name
        self.runs = runs
        self.files = files or {}


def fed(text):
    return text.encode() if isinstance(text, str) else text


UCI_TOKEN = re.compile(rb"(^|\s)uci(\s|$)")


def engine_args(run):
    """The run's arguments; "-l ." first for a run in UCI or protocol 2."""
    if run.steps is None:
        text = fed(run.text)
    else:
        text = b"\n".join(fed(step) for step, _ in run.steps)
    if "-x" in run.args or UCI_TOKEN.search(text):
        return ["-l", "."] + run.args
    return run.args


def engine_environment(home):
    environment = dict(os.environ)
    environment.pop("XDG_STATE_HOME", None)
    environment["HOME"] = home
    return environment


def run_whole(engine, run, directory, input_path, home):
    with open(input_path, "wb") as f:
        f.write(fed(run.text))
    with open(input_path, "rb") as stdin:
        try:
            p = subprocess.run([engine] + engine_args(run), cwd=directory, env=engine_environment(home), stdin=stdin,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
            return p.stdout, p.stderr, "exit %d" % p.returncode
        except subprocess.TimeoutExpired as e:
            return e.stdout or b"", e.stderr or b"", "killed after %d s" % TIMEOUT


def run_steps(engine, run, directory, home):
    p = subprocess.Popen([engine] + engine_args(run), cwd=directory, env=engine_environment(home), stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = bytearray(), bytearray()
    status = None
    deadline = time.monotonic() + TIMEOUT
    streams = {p.stdout.fileno(): out, p.stderr.fileno(): err}

    def pump(wait):
        ready, _, _ = select.select(list(streams), [], [], wait)
        for fd in ready:
            chunk = os.read(fd, 65536)
            if chunk:
                streams[fd].extend(chunk)
            else:
                del streams[fd]

    for text, pattern in run.steps:
        try:
            p.stdin.write(fed(text))
            p.stdin.flush()
        except BrokenPipeError:
            break
        if pattern is None:
            continue
        start = len(out)
        regex = re.compile(fed(pattern), re.M)
        step_deadline = min(deadline, time.monotonic() + STEP_TIMEOUT)
        while not regex.search(bytes(out[start:])):
            if time.monotonic() > step_deadline or not streams:
                status = "no %r before the end" % pattern
                break
            pump(0.05)
        if status:
            break
    try:
        p.stdin.close()
    except BrokenPipeError:
        pass
    while streams and time.monotonic() < deadline:
        pump(0.05)
    try:
        code = p.wait(max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        p.kill()
        code = p.wait()
        status = status or "killed after %d s" % TIMEOUT
    for fd in list(streams):
        pump(0)
    p.stdout.close()
    p.stderr.close()
    return bytes(out), bytes(err), (status + ", " if status else "") + "exit %d" % code


def play(engine, session, where):
    """Runs the session into WHERE: DIR/ is the engine's working directory, HOME/ its home,
    N.stdout, N.stderr and N.status what run N printed and how it ended."""
    directory = os.path.join(where, "dir")
    os.makedirs(directory)
    home = os.path.join(where, "home")
    os.makedirs(home)
    for name, content in session.files.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    for n, run in enumerate(session.runs, 1):
        if run.steps is None:
            out, err, status = run_whole(engine, run, directory, os.path.join(where, "%d.input" % n), home)
        else:
            out, err, status = run_steps(engine, run, directory, home)
        for suffix, data in (("stdout", out), ("stderr", err), ("status", status.encode() + b"\n")):
            with open(os.path.join(where, "%d.%s" % (n, suffix)), "wb") as f:
                f.write(data)


# --classic: NEW's UCI and protocol-2 sessions choose the classic search
# first; what only that choice prints or logs is taken out of NEW's files.
CLASSIC_UCI = b"setoption name Search value classic\n"
CLASSIC_PROTOCOL2 = b"option Search=classic\n"
CHOICE_LINES = [
    re.compile(rb"^option name Search type combo default tournament var tournament var classic\n", re.M),
    re.compile(rb'^feature option="Search -combo \*?tournament /// \*?classic"\n', re.M),
    re.compile(rb"^(entree: )?(setoption name Search value classic|option Search=classic)\n", re.M),
]
UCI_LINE = re.compile(rb"(^|\n)uci\n")


def after_first_uci(text):
    found = UCI_LINE.search(text)
    if not found:
        return text, False
    return text[:found.end()] + CLASSIC_UCI + text[found.end():], True


def choosing_classic(session):
    runs = []
    for run in session.runs:
        protocol2 = "-x" in run.args
        if run.steps is None:
            text = fed(run.text)
            text = CLASSIC_PROTOCOL2 + text if protocol2 else after_first_uci(text)[0]
            runs.append(Run(run.args, text))
            continue
        steps = list(run.steps)
        if protocol2:
            steps.insert(0, (CLASSIC_PROTOCOL2, None))
        else:
            for i, (text, pattern) in enumerate(steps):
                text, done = after_first_uci(fed(text))
                if done:
                    steps[i] = (text, pattern)
                    break
        runs.append(Run(run.args, steps=steps))
    return Session(session.name, runs, session.files)


def drop_choice(where):
    """Takes the lines that name the Search option out of the outputs and logs in WHERE."""
    for base, _, names in os.walk(where):
        for name in names:
            if not masked_file(name) and not name.endswith(".input"):
                continue
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                data = f.read()
            for pattern in CHOICE_LINES:
                data = pattern.sub(b"", data)
            with open(path, "wb") as f:
                f.write(data)


def timed_out(where):
    """True when a run in WHERE was killed or waited in vain, which no clock race explains."""
    for name in os.listdir(where):
        if name.endswith(".status"):
            with open(os.path.join(where, name)) as f:
                if not re.fullmatch(r"exit -?\d+\n", f.read()):
                    return True
    return False


def tree(where):
    files = {}
    for base, _, names in os.walk(where):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                data = f.read()
            files[os.path.relpath(path, where)] = mask(data) if masked_file(name) else data
    return files


def differences(old_where, new_where, limit=12):
    old, new = tree(old_where), tree(new_where)
    report = []
    for name in sorted(set(old) | set(new)):
        if name not in old:
            report.append("  only NEW wrote %s" % name)
        elif name not in new:
            report.append("  only OLD wrote %s" % name)
        elif old[name] != new[name]:
            report.append("  %s differs:" % name)
            lines = difflib.unified_diff(old[name].decode("latin-1").splitlines(),
                                         new[name].decode("latin-1").splitlines(),
                                         "OLD", "NEW", n=1, lineterm="")
            for i, line in enumerate(lines):
                if i >= limit:
                    report.append("    ...")
                    break
                report.append("    " + line[:200])
    return report


# ---------------------------------------------------------------- the fuzz corpora

SEPARATOR = b"%%%\n"
PROTOCOL2_MARK = b"-x\n"


def random_bytes(size=1 << 20):
    import random
    generator = random.Random(19)
    return bytes(generator.getrandbits(8) for _ in range(size))


def fuzz_session(path, uci):
    """The input as the fuzzer reads it: "pos %%% src %%% tokens", tokens
    after "-x\\n" are protocol 2's lines, and the UCI target's follow "uci"."""
    with open(path, "rb") as f:
        data = f.read()
    files = {}
    parts = data.split(SEPARATOR, 2)
    if len(parts) >= 2:
        files["pos"] = parts[0]
    if len(parts) == 3:
        files["src"] = parts[1]
    tokens = parts[-1]
    # /dev/urandom would differ from run to run: a fixed file of random bytes instead.
    if b"/dev/urandom" in tokens:
        tokens = tokens.replace(b"/dev/urandom", b"urandom")
        files["urandom"] = random_bytes()
    args = []
    if uci:
        tokens = b"uci\n" + tokens
    elif tokens.startswith(PROTOCOL2_MARK):
        args = ["-x"]
        lines = tokens[len(PROTOCOL2_MARK):].split(b"\n")
        capped = [b"sd 3"]
        for line in lines:
            capped.append(line)
            if line.strip() == b"new":
                capped.append(b"sd 3")
        tokens = b"\n".join(capped)
    name = os.path.relpath(path, os.path.join(ROOT, "tools", "fuzz")).replace("/", "-")
    return Session("fuzz-" + name, [Run(args, tokens)], files)


def fuzz_sessions():
    sessions = []
    fuzz = os.path.join(ROOT, "tools", "fuzz")
    for folder in sorted(os.listdir(fuzz)):
        path = os.path.join(fuzz, folder)
        if os.path.isdir(path) and folder.startswith(("corpus", "regressions")):
            for name in sorted(os.listdir(path)):
                sessions.append(fuzz_session(os.path.join(path, name), folder.endswith("-uci")))
    return sessions


# ---------------------------------------------------------------- scripted sessions

def repository_file(name):
    with open(os.path.join(ROOT, name), "rb") as f:
        return f.read()


def scripted_sessions():
    from replay_sessions import sessions
    return sessions(Run, Session, repository_file)


def main():
    parser = argparse.ArgumentParser(description="Replays sessions through two engines and compares them.")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("-k", "--keep", action="store_true", help="keep the temporary directory")
    parser.add_argument("-l", "--list", action="store_true", help="name every session and its result")
    parser.add_argument("-o", "--only", help="only the sessions whose name contains this")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--classic", action="store_true",
                        help="NEW's UCI and protocol-2 sessions select the classic search first")
    parser.add_argument("--both-classic", action="store_true",
                        help="both engines' UCI and protocol-2 sessions select the classic search first")
    options = parser.parse_args()
    engines = {"old": os.path.abspath(options.old), "new": os.path.abspath(options.new)}
    for side, engine in engines.items():
        if not os.access(engine, os.X_OK):
            print("replay-compare: %s engine %s is not executable" % (side, engine), file=sys.stderr)
            return 2

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sessions = fuzz_sessions() + scripted_sessions()
    if options.only:
        sessions = [s for s in sessions if options.only in s.name]
    work = tempfile.mkdtemp(prefix="zerdo-replay-", dir=os.environ.get("TMPDIR"))

    def one(session):
        """The differences, and whether either engine differs from itself."""
        runs = {"old": [], "new": []}

        def run(side):
            where = os.path.join(work, "%s-%d" % (side, len(runs[side]) + 1), session.name)
            if options.both_classic or (side == "new" and options.classic):
                play(engines[side], choosing_classic(session), where)
                drop_choice(where)
            else:
                play(engines[side], session, where)
            runs[side].append(where)

        run("old")
        run("new")
        report = differences(runs["old"][0], runs["new"][0])
        # A session whose searches still race the clock (the fuzz corpus has
        # a few) is told apart from a real difference: each engine runs it
        # up to RERUNS times more, and any run of NEW that matches a run of
        # OLD will do.
        racing = False
        again = report and not timed_out(runs["old"][0]) and not timed_out(runs["new"][0])
        for side in ("old", "new") * (RERUNS if again else 0):
            run(side)
            others = runs["new" if side == "old" else "old"]
            if any(not differences(runs[side][-1], other) for other in others):
                return [], False
            racing = racing or bool(differences(runs[side][0], runs[side][-1]))
        return report, racing

    differing = unstable = 0
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for session, (report, racing) in zip(sessions, pool.map(one, sessions)):
            if report and racing:
                unstable += 1
                print("%s: UNSTABLE (OLD differs from itself too, not counted)" % session.name)
                if options.list:
                    print("\n".join(report))
            elif report:
                differing += 1
                print("%s: DIFFERENT" % session.name)
                print("\n".join(report))
            elif options.list:
                print("%s: identical" % session.name)
    compared = len(sessions) - unstable
    if differing:
        print("replay-compare: %d of %d sessions differ" % (differing, compared))
    else:
        print("replay-compare: all %d sessions identical" % compared)
    if unstable:
        print("replay-compare: %d session(s) unstable, left out" % unstable)
    if options.keep:
        print("replay-compare: kept %s" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
