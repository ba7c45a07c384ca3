#!/usr/bin/env python3
"""Time to depth of the tournament search on several threads.

Drives the engine over UCI: for every thread count, one engine searches each
position of the list (a new game before each, so that no table helps) to a
fixed depth, and the time of its info line at that depth is kept. Prints
per count the median, the quartiles and the extremes of the times, and the
median of the speed-ups over one thread, position by position.

  tools/smp-depth.py [--engine BINARY] [--depth D] [--threads 1,2,4,8]
                     [--positions FILE] [--hash MB]

The positions (default tools/smp-positions.fen, 30 middlegames) are FENs,
one a line. A benchmark, not a test: the figures depend on the machine and
its load.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def quartiles(values):
    values = sorted(values)
    if len(values) < 4:
        return values[0], values[-1]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def run(engine, threads, depth, fens, hash_mb):
    work = tempfile.mkdtemp(prefix="zerdo-smp-")
    p = subprocess.Popen([engine, "-u"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=work, bufsize=1)

    def send(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()

    def read_until(prefix):
        lines = []
        while True:
            line = p.stdout.readline()
            if not line:
                sys.exit("the engine ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    send("uci")
    read_until("uciok")
    send("setoption name Threads value %d" % threads)
    send("setoption name Hash value %d" % hash_mb)
    send("setoption name OwnBook value false")
    send("isready")
    read_until("readyok")
    results = []
    for fen in fens:
        send("ucinewgame")
        send("position fen " + fen)
        send("isready")
        read_until("readyok")
        send("go depth %d" % depth)
        lines = read_until("bestmove")
        time_ms = nodes = None
        for line in lines:
            words = line.split()
            if words[:3] == ["info", "depth", str(depth)] and "lowerbound" not in words and "upperbound" not in words:
                time_ms = int(words[words.index("time") + 1])
                nodes = int(words[words.index("nodes") + 1])
                break
        if time_ms is None:
            sys.exit("no info line at depth %d for %s" % (depth, fen))
        results.append((max(time_ms, 1), nodes))
    send("quit")
    p.wait()
    return results


def main():
    parser = argparse.ArgumentParser(description="Time to depth on several threads")
    parser.add_argument("--engine", default=os.path.join(os.path.dirname(here), "build", "zerdo"))
    parser.add_argument("--depth", type=int, default=15)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--positions", default=os.path.join(here, "smp-positions.fen"))
    parser.add_argument("--hash", type=int, default=64)
    args = parser.parse_args()
    fens = [line.strip() for line in open(args.positions) if line.strip() and not line.startswith("#")]
    counts = [int(t) for t in args.threads.split(",")]
    print("%d positions, depth %d, Hash %d MB, %d cores, load %s" %
          (len(fens), args.depth, args.hash, os.cpu_count(), " ".join("%.1f" % l for l in os.getloadavg())))
    base = None
    for threads in counts:
        results = run(args.engine, threads, args.depth, fens, args.hash)
        times = [t for t, _ in results]
        low, high = quartiles(times)
        line = "threads %3d: time to depth median %6d ms, quartiles %6d .. %6d, range %6d .. %6d, nodes median %d" % (
            threads, statistics.median(times), low, high, min(times), max(times),
            statistics.median(n for _, n in results))
        if base is None:
            base = times
        else:
            ups = [b / t for b, t in zip(base, times)]
            ulow, uhigh = quartiles(ups)
            line += ", speed-up median %.2f (quartiles %.2f .. %.2f)" % (statistics.median(ups), ulow, uhigh)
        print(line, flush=True)


if __name__ == "__main__":
    main()
