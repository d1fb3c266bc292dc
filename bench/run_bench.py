#!/usr/bin/env python3
"""Runs bench_index, bench_records and bench_mixed several times on each
side and prints the tables: the median rate of ours, the median of the
per-run ratios against each anchor with their spread (lowest-highest), our
system calls per operation, and the memory of each side's process, private
and mapped apart.

  run_bench.py BENCH_DIR

Anchors: SQLite in WAL mode, in rollback mode with the journal off, WAL in
EXCLUSIVE locking mode, and WAL with one transaction around the bulk insert
(batched); LMDB with its pages written by pwrite and with WRITEMAP (index
bench only). The sides of a run go in groups of at most KV_BENCH_JOBS
processes at once (default 3, `make bench` passes JOBS), ours in every
group, one process each, and each ratio is taken within its group: a busy
machine slows both sides of a ratio alike. KV_BENCH_SERIAL=1 runs the sides
one after another instead, KV_BENCH_RUNS sets the runs per size (default 5
up to 100,000 and 3 above: on a shared machine one process in a few runs
much slower than the rest, and short runs cost little), KV_BENCH_SIZES the
sizes (default 100000,1000000; 10,000 is always run once, for the memory
table), KV_BENCH_10M=1 adds ten million keys (one run; takes long).
The mixed bench (1 writer and 1, 4, 8 readers, each a process) runs its
sides one after another, KV_BENCH_MIXED_RUNS times (default 3) on an index
of KV_BENCH_MIXED_SIZE keys (default 1000000); KV_BENCH_MIXED=0 leaves it out.
"""
import os
import statistics
import subprocess
import sys

ANCHORS = {
    "index": ("wal", "rollback", "exclusive", "batched", "lmdb", "lmdb_writemap"),
    "records": ("wal", "rollback", "exclusive", "batched"),
}
MIXED_SIDES = ("korvane", "wal", "lmdb_writemap")
MIXED_WRITES = 100_000
TITLES = {"wal": "vs WAL", "rollback": "vs rollback", "exclusive": "vs exclusive", "batched": "vs batched",
          "lmdb": "vs LMDB", "lmdb_writemap": "vs LMDB wmap"}


def run_group(program, sides, n, serial):
    """One process per side, side by side unless serial: {side: rows} with
    rows {name: (rate, syscalls)}, and {side: {"peak"|"private"|"mapped":
    KiB}} as each program reports it (from /proc/self/status: the rusage of
    a child also counts the memory of this script, from before its exec)."""
    rows, memory = {}, {}
    procs = []
    for side in sides:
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
            elif len(parts) == 2 and parts[0] in ("peak", "private", "mapped"):
                memory.setdefault(side, {})[parts[0]] = int(parts[1])
        proc.stdout.close()
    return rows, memory


def groups_of(anchors, jobs):
    """The anchors in groups of jobs - 1, each run beside one of ours."""
    size = max(1, jobs - 1)
    return [("korvane",) + anchors[k:k + size] for k in range(0, len(anchors), size)]


def spread(values):
    if not values:
        return "-"
    return f"{statistics.median(values):5.2f}x [{min(values):.2f}-{max(values):.2f}]"


def run_mixed(program, runs, size):
    """{(readers, side): [(reader_alone, reader_with, writer_alone, writer_with) per run]}"""
    results = {}
    for _ in range(runs):
        for side in MIXED_SIDES:
            out = subprocess.run([program, side, str(size), str(MIXED_WRITES)], stdout=subprocess.PIPE, text=True)
            if out.returncode != 0:
                sys.exit(f"{program} {side} failed ({out.returncode}): a look-up went wrong or a process failed")
            for line in out.stdout.splitlines():
                parts = line.split()
                if len(parts) == 6 and parts[0] == "mixed":
                    results.setdefault((int(parts[1]), side), []).append(tuple(float(v) for v in parts[2:]))
        print(f"  ... mixed: run done", file=sys.stderr, flush=True)
    return results


def print_mixed(results, runs, size):
    print()
    print(f"1 writer and N readers on one index of {size:,} keys, each a process; the writer inserts {MIXED_WRITES:,}")
    print(f"random keys, one operation each; medians of {runs} runs, sides one after another. reader: look-ups a")
    print("second of one reader (the median reader), alone and beside the writer; writer: insertions a second, alone")
    print("and beside the N readers; kept = with / alone. Every look-up is checked against the writer's progress.")
    print(f"{'N':>2} {'side':14} {'reader alone':>12} {'with writer':>11} {'kept':>19} "
          f"{'writer alone':>12} {'with readers':>12} {'kept':>19}")
    for readers in (1, 4, 8):
        for side in MIXED_SIDES:
            got = results.get((readers, side), [])
            if not got:
                continue
            med = [statistics.median(r[k] for r in got) for k in range(4)]
            print(f"{readers:2d} {side:14} {med[0]:12.0f} {med[1]:11.0f} {spread([r[1] / r[0] for r in got]):>19} "
                  f"{med[2]:12.0f} {med[3]:12.0f} {spread([r[3] / r[2] for r in got]):>19}")
    print("ours against each anchor, run by run (korvane rate / anchor rate):")
    print(f"{'N':>2} {'anchor':14} {'reader alone':>19} {'reader with writer':>19} {'writer alone':>19} "
          f"{'writer with readers':>19}")
    for readers in (1, 4, 8):
        ours = results.get((readers, "korvane"), [])
        for side in MIXED_SIDES[1:]:
            theirs = results.get((readers, side), [])
            pairs = list(zip(ours, theirs))
            if not pairs:
                continue
            cells = [spread([o[k] / t[k] for o, t in pairs]) for k in range(4)]
            print(f"{readers:2d} {side:14} " + " ".join(f"{c:>19}" for c in cells))


def main():
    bench_dir = sys.argv[1]
    asked = os.environ.get("KV_BENCH_RUNS")
    jobs = int(os.environ.get("KV_BENCH_JOBS", "3"))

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
        ours, calls = {}, {}
        ratios = {side: {} for side in ANCHORS[bench]}
        for _ in range(count):
            for group in groups_of(ANCHORS[bench], jobs):
                run, rss = run_group(program, group, n, serial)
                for side, kinds in rss.items():
                    for kind, kib in kinds.items():
                        by_n = memory.setdefault((kind, bench, side), {})
                        by_n[n] = max(by_n.get(n, 0), kib)
                for op, (rate, syscalls) in run["korvane"].items():
                    ours.setdefault(op, []).append(rate)
                    calls.setdefault(op, []).append(syscalls)
                    for side in group[1:]:
                        if op in run[side]:
                            ratios[side].setdefault(op, []).append(rate / run[side][op][0])
        if n == 10_000:
            continue  # for the memory table only
        for op in ours:
            table.append((bench, n, op, statistics.median(ours[op]), {s: ratios[s].get(op, []) for s in ratios},
                          statistics.median(calls[op])))
        print(f"  ... {bench} N={n}: {count} run(s) done", file=sys.stderr, flush=True)

    mixed_runs = int(os.environ.get("KV_BENCH_MIXED_RUNS", "3"))
    mixed_size = int(os.environ.get("KV_BENCH_MIXED_SIZE", "1000000"))
    mixed = {}
    if os.environ.get("KV_BENCH_MIXED", "1") != "0":
        mixed = run_mixed(os.path.join(bench_dir, "bench_mixed"), mixed_runs, mixed_size)

    how = "one after another" if serial else f"side by side, at most {jobs} processes at once, ours in every group"
    counts = ", ".join(f"{runs_for(n)} at N={n:,}" for n in sizes)
    print(f"Korvane against SQLite {sqlite_version(bench_dir)} (synchronous=OFF) and LMDB (MDB_NOSYNC|MDB_NOMETASYNC),")
    print(f"medians of runs ({counts}), sides {how}; ratio = korvane rate / anchor rate,")
    print("[lowest-highest] of the runs. WAL: journal_mode=WAL. rollback: journal_mode=OFF. exclusive: WAL with")
    print("locking_mode=EXCLUSIVE. batched: WAL, one transaction around the whole insert (insert rows only).")
    print("LMDB: one write transaction per insert or delete, one read transaction per look-up; wmap: MDB_WRITEMAP.")
    print("Index side: WITHOUT ROWID primary key (key, record) in SQLite, key -> record in LMDB; records side: a table")
    print("with two indexes (LMDB not run). syscalls/op: ours. Every side checks every result.")
    for bench in ("index", "records"):
        anchors = ANCHORS[bench]
        print()
        print(f"{'bench':8} {'N':>9} {'operation':14} {'korvane op/s':>12} " +
              " ".join(f"{TITLES[a]:>19}" for a in anchors) + f" {'syscalls/op':>11}")
        for b, n, op, rate, by_side, syscalls in table:
            if b != bench:
                continue
            print(f"{b:8} {n:9d} {op:14} {rate:12.0f} " + " ".join(f"{spread(by_side[a]):>19}" for a in anchors) +
                  f" {syscalls:11.2f}")
    if mixed:
        print_mixed(mixed, mixed_runs, mixed_size)
    calls = subprocess.run([os.path.join(bench_dir, "bench_calls")], stdout=subprocess.PIPE, text=True, check=True)
    print()
    print("cost of one call here (ns; a lock call is the lock and its release):")
    for line in calls.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "call":
            print(f"  {parts[1]:18} {parts[2]:>8}")
    sizes = sorted({n for m in memory.values() for n in m})
    print()
    print("memory of each process (MiB), at the end with its files open: private = its own memory (RssAnon: the")
    print("heap, SQLite's page cache among it); mapped = the resident pages of its data files that it maps (ours and")
    print("LMDB map their files, SQLite its WAL index): the page cache, shared with every process that maps them;")
    print("peak = the peak resident set: both of them, and the program's own text")
    print(f"{'':8} {'bench':8} {'side':14} " + " ".join(f"{'N=' + format(n, ','):>13}" for n in sizes))
    order = {"private": 0, "mapped": 1, "peak": 2}
    for (kind, bench, side), by_n in sorted(memory.items(), key=lambda item: (order[item[0][0]], item[0][1:])):
        print(f"{kind:8} {bench:8} {side:14} " +
              " ".join(f"{by_n[n] / 1024:13.1f}" if n in by_n else f"{'-':>13}" for n in sizes))


def sqlite_version(bench_dir):
    """The SQLite the benchmarks link, as its library tells."""
    try:
        import sqlite3
        return sqlite3.sqlite_version
    except ImportError:
        return "(version unknown)"


if __name__ == "__main__":
    main()
