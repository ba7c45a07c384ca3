#!/usr/bin/env python3
"""Two checks of the tournament search on several threads, over UCI.

  tools/smp-check.py cpu [--engine E] [--threads 8] [--seconds 10]
      processor time of every thread of the engine over a "go infinite" of
      that many seconds (from /proc), and the cores it came to
  tools/smp-check.py movetime [--engine E] [--threads 8] [--ms 1000] [--count 10]
      wall time from "go movetime MS" to "bestmove" on the first COUNT
      positions of tools/smp-positions.fen: median and greatest

Benchmarks, not tests: the figures depend on the machine and its load,
printed with them.
"""
import argparse
import os
import subprocess
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))


def start(engine, threads):
    p = subprocess.Popen([engine, "-u"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, bufsize=1, cwd=tempfile.mkdtemp(prefix="zerdo-smp-"))
    send(p, "uci")
    until(p, "uciok")
    send(p, "setoption name Threads value %d" % threads)
    send(p, "setoption name OwnBook value false")
    send(p, "isready")
    until(p, "readyok")
    return p


def send(p, line):
    p.stdin.write(line + "\n")
    p.stdin.flush()


def until(p, prefix):
    while True:
        line = p.stdout.readline()
        if not line:
            raise SystemExit("the engine ended")
        if line.startswith(prefix):
            return line


def thread_times(pid):
    tick = os.sysconf("SC_CLK_TCK")
    times = {}
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        times[task] = (int(fields[11]) + int(fields[12])) / tick
    return times


def load():
    return " ".join("%.1f" % l for l in os.getloadavg())


def cpu(args):
    p = start(args.engine, args.threads)
    send(p, "position startpos moves e2e4 e7e5 g1f3 b8c6")
    send(p, "isready")
    until(p, "readyok")
    before = thread_times(p.pid)
    began = time.monotonic()
    send(p, "go infinite")
    time.sleep(args.seconds)
    after = thread_times(p.pid)
    spent = time.monotonic() - began
    send(p, "stop")
    until(p, "bestmove")
    send(p, "quit")
    p.wait()
    used = sorted((after[t] - before.get(t, 0) for t in after), reverse=True)
    print("Threads %d: %.1f s of processor time in %.1f s (%.1f cores); by thread %s; %d cores, load %s" %
          (args.threads, sum(used), spent, sum(used) / spent, " ".join("%.1f" % u for u in used), os.cpu_count(),
           load()))


def movetime(args):
    fens = [line.strip() for line in open(os.path.join(here, "smp-positions.fen")) if line.strip()][:args.count]
    p = start(args.engine, args.threads)
    times = []
    for fen in fens:
        send(p, "position fen " + fen)
        send(p, "isready")
        until(p, "readyok")
        began = time.monotonic()
        send(p, "go movetime %d" % args.ms)
        until(p, "bestmove")
        times.append((time.monotonic() - began) * 1000)
    send(p, "quit")
    p.wait()
    times.sort()
    print("Threads %d, go movetime %d: bestmove after median %.0f ms, at most %.0f ms (%d searches); %d cores, load %s" %
          (args.threads, args.ms, times[len(times) // 2], times[-1], len(times), os.cpu_count(), load()))


def main():
    parser = argparse.ArgumentParser(description="Checks of the search on several threads")
    parser.add_argument("check", choices=["cpu", "movetime"])
    parser.add_argument("--engine", default=os.path.join(os.path.dirname(here), "build", "zerdo"))
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--ms", type=int, default=1000)
    parser.add_argument("--count", type=int, default=10)
    args = parser.parse_args()
    cpu(args) if args.check == "cpu" else movetime(args)


if __name__ == "__main__":
    main()
