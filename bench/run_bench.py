#!/usr/bin/env python3
"""Runs bench_index and bench_records several times on each side (korvane,
SQLite in WAL mode, SQLite in rollback mode with the journal off) and prints
one table: the median rate of ours, the median of the per-run ratios against
each SQLite mode with their spread (lowest-highest), our system calls per
operation, and the peak memory of each side's process.

  run_bench.py BENCH_DIR

The three sides of a run go at once, one process each on its own core, and
the ratios are taken within a run: a busy machine slows both sides of a
ratio alike, and the whole table takes a few minutes. KV_BENCH_SERIAL=1 runs
the sides one after another instead, KV_BENCH_RUNS sets the runs per size
(default 5 up to 100,000 and 3 above: on a shared machine one process in
a few runs much slower than the rest, and short runs cost little),
KV_BENCH_SIZES the sizes (default 100000,1000000; 10,000 is
always run once, for the memory table), KV_BENCH_10M=1 adds ten million keys (one run; takes long).
"""
import os
import statistics
import subprocess
import sys

SIDES = ("korvane", "wal", "rollback")


def run_sides(program, n, serial):
    """One process per side, side by side unless serial: {side: rows} with
    rows {name: (rate, syscalls)}, and {side: {"peak"|"private": KiB}} as
    each program reports it (VmHWM and RssAnon: the rusage of a child also
    counts the memory of this script, from before the child's exec)."""
    rows, rss = {}, {}
    procs = []
    for side in SIDES:
        procs.append((side, subprocess.Popen([program, side, str(n)], stdout=subprocess.PIPE, text=True)))
        if serial:
            procs[-1] = (side, procs[-1][1], os.wait4(procs[-1][1].pid, 0))
    for entry in procs:
        side, proc = entry[0], entry[1]
        _, status, _ = entry[2] if len(entry) == 3 else os.wait4(proc.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit(f"{program} {side} {n} failed ({code})")
        rows[side] = {}
        for line in proc.stdout.read().splitlines():
            parts = line.split()
            if len(parts) == 4 and parts[0] == "row":
                rows[side][parts[1]] = (float(parts[2]), float(parts[3]))
            elif len(parts) == 2 and parts[0] in ("peak", "private"):
                rss.setdefault(side, {})[parts[0]] = int(parts[1])
        proc.stdout.close()
    return rows, rss


def spread(values):
    return f"{statistics.median(values):5.2f}x [{min(values):.2f}-{max(values):.2f}]"


def main():
    bench_dir = sys.argv[1]
    asked = os.environ.get("KV_BENCH_RUNS")

    def runs_for(n):
        return int(asked) if asked else (5 if n <= 100_000 else 3)
    serial = os.environ.get("KV_BENCH_SERIAL") == "1"
    sizes = [int(n) for n in os.environ.get("KV_BENCH_SIZES", "100000,1000000").split(",")]
    plan = [(bench, n, count) for bench in ("index", "records")
            for n, count in [(10_000, 1)] + [(n, runs_for(n)) for n in sizes]]
    if os.environ.get("KV_BENCH_10M") == "1":
        plan += [("index", 10_000_000, 1), ("records", 10_000_000, 1)]
    table = []
    memory = {}
    for bench, n, count in plan:
        program = os.path.join(bench_dir, f"bench_{bench}")
        samples = []  # per run: {side: rows}
        for _ in range(count):
            run, rss = run_sides(program, n, serial)
            for side in SIDES:
                for kind, kib in rss.get(side, {}).items():
                    by_n = memory.setdefault((kind, bench, side), {})
                    by_n[n] = max(by_n.get(n, 0), kib)
            samples.append(run)
        if n == 10_000:
            continue  # for the memory table only
        for op in samples[0]["korvane"]:
            ours = [s["korvane"][op][0] for s in samples]
            calls = statistics.median(s["korvane"][op][1] for s in samples)
            ratios = {side: [s["korvane"][op][0] / s[side][op][0] for s in samples if op in s[side]] for side in SIDES[1:]}
            table.append((bench, n, op, statistics.median(ours), ratios, calls))
        print(f"  ... {bench} N={n}: {count} run(s) done", file=sys.stderr, flush=True)

    how = "one after another" if serial else "side by side"
    counts = ", ".join(f"{runs_for(n)} at N={n:,}" for n in sizes)
    print(f"Korvane against SQLite (synchronous=OFF), medians of runs ({counts}), sides {how};")
    print("ratio = korvane rate / SQLite rate,")
    print("[lowest-highest] of the runs. WAL: journal_mode=WAL. rollback: journal_mode=OFF. Index side: WITHOUT ROWID")
    print("primary key (key, record), records side: a table with two indexes. syscalls/op: ours.")
    print(f"{'bench':8} {'N':>9} {'operation':14} {'korvane op/s':>12} {'vs WAL':>20} {'vs rollback':>20} {'syscalls/op':>11}")
    for bench, n, op, rate, ratios, calls in table:
        wal = spread(ratios["wal"]) if ratios["wal"] else "-"
        rb = spread(ratios["rollback"]) if ratios["rollback"] else "-"
        print(f"{bench:8} {n:9d} {op:14} {rate:12.0f} {wal:>20} {rb:>20} {calls:11.2f}")
    calls = subprocess.run([os.path.join(bench_dir, "bench_calls")], stdout=subprocess.PIPE, text=True, check=True)
    print()
    print("cost of one call here (ns; a lock call is the lock and its release):")
    for line in calls.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "call":
            print(f"  {parts[1]:18} {parts[2]:>8}")
    sizes = sorted({n for m in memory.values() for n in m})
    print()
    print("memory of each process (MiB): peak = the peak resident set, with the pages of mapped files (ours maps")
    print("its index files: those pages are the page cache, shared); private = its own memory, at the end")
    print(f"{'':8} {'bench':8} {'side':9} " + " ".join(f"{'N=' + format(n, ','):>13}" for n in sizes))
    for (kind, bench, side), by_n in sorted(memory.items(), key=lambda item: (item[0][0] != "private", item[0])):
        print(f"{kind:8} {bench:8} {side:9} " +
              " ".join(f"{by_n[n] / 1024:13.1f}" if n in by_n else f"{'-':>13}" for n in sizes))


if __name__ == "__main__":
    main()
