#!/usr/bin/env python3
"""The peak memory of a program and the processes it starts, together.

    bench/peak_pss.py COMMAND [ARG...]

Runs COMMAND (its output thrown away) and samples, every 50 ms, the
proportional set size of it and of every process below it (the sum of
each one's Pss in /proc/PID/smaps_rollup: pages the processes share are
shared out between them, not counted once for each), and prints the
largest sum seen beside the plain sum of their resident sets. Linux only.
"""
import os
import subprocess
import sys
import time


def below(pid):
    """The process `pid` and every one below it."""
    found = [pid]
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as children:
                for child in children.read().split():
                    found += below(int(child))
    except OSError:
        pass  # it ended meanwhile
    return found


def sizes(pid):
    """Its Pss and Rss in kB, or zeroes where it ended meanwhile."""
    pss = rss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
                elif line.startswith("Rss:"):
                    rss = int(line.split()[1])
    except OSError:
        pass
    return pss, rss


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
    peak = (0, 0, 0)
    while program.poll() is None:
        pids = set(below(program.pid))
        pss = rss = 0
        for pid in pids:
            p, r = sizes(pid)
            pss += p
            rss += r
        if pss > peak[0]:
            peak = (pss, rss, len(pids))
        time.sleep(0.05)
    print(f"peak PSS {peak[0] // 1024} MB (resident sets summed: {peak[1] // 1024} MB) "
          f"over {peak[2]} processes; exit status {program.returncode}")
    sys.exit(program.returncode)


if __name__ == "__main__":
    main()
