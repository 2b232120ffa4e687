"""Measures the window's recomputations as the user gets them: the real program in its own Xvfb,
pinned to one core, after real key presses, read from its own timing lines.

Usage: measure_window.py [--program NAME=PATH ...] [--core N] [--x-core N] [--presses K]
                         [--gap SECONDS] [--m 50,400,1024] [--json OUT]

For each M and each side of the real axis the program starts afresh, is brought to M by keys 9 and
0, then to x = -0.9 (one press of d, real coefficients) or x = -1 + 0.1i (one press of w). Then a
key without a command (the space bar) is pressed K times, one press every `gap` seconds, so that
the frame loop draws and sleeps between two recomputations as it does for a user; each press
recomputes the unchanged picture, and its "Calc grid" and "Calc gradient" lines are collected,
with the page faults and context switches of the program during that recomputation.

Each program given (default: the Release build's series-explorer and series-explorer-plain, the
same window with the straightforward recomputation) runs the same scenarios, interleaved, so
that a change in the machine's load touches them alike. Prints medians and spreads in ms.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from xsession import XSession  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES = ("grid", "gradient")


def keys_to_m(m):
    """Keys 9 and 0 from the start's M = 50 to m: some halvings (50, 25, 12, 6, 3, 1), then
    doublings; m must be one of the values they reach."""
    value, halvings = 50, 0
    while True:
        doublings = 0
        while value << doublings < m:
            doublings += 1
        if value << doublings == m:
            return ["9"] * halvings + ["0"] * doublings
        if value == 1:
            raise ValueError(f"M = {m} is not reached by the keys from 50")
        value, halvings = max(1, value // 2), halvings + 1


def proc_counters(pid):
    """Minor page faults, and voluntary and involuntary context switches of the process."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    minflt = int(fields[7])
    switches = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if "ctxt_switches" in line:
                name, value = line.split(":")
                switches[name] = int(value)
    return minflt, switches.get("voluntary_ctxt_switches", 0), switches.get(
        "nonvoluntary_ctxt_switches", 0)


def recomputations(lines):
    """(grid ms, gradient ms) of each recomputation, in order."""
    out = []
    grid = None
    for line in lines:
        name, _, value = line.partition(":")
        if name == "Calc grid":
            grid = float(value)
        elif name == "Calc gradient" and grid is not None:
            out.append((grid, float(value)))
            grid = None
    return out


def wait_settled(program, quiet):
    """Waits until the program has written nothing for `quiet` seconds."""
    count = len(program.stderr_lines())
    since = time.monotonic()
    while time.monotonic() - since < quiet:
        time.sleep(0.05)
        now = len(program.stderr_lines())
        if now != count:
            count = now
            since = time.monotonic()


def font_folder(path):
    """The folder of the program's font copy: the build folder, which holds the program or the
    folder the program is in."""
    here = os.path.dirname(path)
    return here if os.path.exists(os.path.join(here, "DejaVuSans.ttf")) else os.path.dirname(here)


def press_until_recomputed(session, window, program, key):
    """Presses the key and waits for its recomputation. SDL 1.2's X11 driver may take a press
    that follows the release of the same key at once for key repeat and drop it, which the
    halvings and doublings (the same key again and again) meet now and then; a press that has
    brought no recomputation in 10 s (the straightforward window takes under 1 s at M = 1024)
    was dropped, and is made again, up to three times."""
    before = len(recomputations(program.stderr_lines()))
    for _ in range(3):
        session.key(window, key)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if len(recomputations(program.stderr_lines())) != before:
                return
            time.sleep(0.01)
    raise TimeoutError(f"no recomputation after key {key}, pressed three times")


def run_scenario(path, m, axis_key, core, x_core, presses, gap):
    session = XSession()
    try:
        if x_core is not None:
            subprocess.run(["taskset", "-pc", str(x_core), str(session.server.pid)], check=True,
                           stdout=subprocess.DEVNULL)
        argv = ["taskset", "-c", str(core), path] if core is not None else [path]
        program = session.start(argv, font_folder(path))
        window = session.find_window()
        program.wait_for_lines("Calc gradient", 1, timeout=60)
        for key in keys_to_m(m) + [axis_key]:
            press_until_recomputed(session, window, program, key)
        wait_settled(program, 0.3)
        first = recomputations(program.stderr_lines())[-1]
        samples = []
        for _ in range(presses):
            before = len(recomputations(program.stderr_lines()))
            counters = proc_counters(program.proc.pid)
            session.key(window, "space")
            deadline = time.monotonic() + 20
            while len(recomputations(program.stderr_lines())) == before:
                if time.monotonic() > deadline:
                    raise TimeoutError("no recomputation after the space bar")
                time.sleep(0.002)
            after = proc_counters(program.proc.pid)
            grid, gradient = recomputations(program.stderr_lines())[before]
            samples.append({"grid": grid, "gradient": gradient,
                            "faults": after[0] - counters[0],
                            "switches": (after[1] - counters[1]) + (after[2] - counters[2])})
            time.sleep(gap)
        session.key(window, "Escape")
        program.wait(30)
        return {"first": {"grid": first[0], "gradient": first[1]}, "samples": samples}
    finally:
        session.close()


def summary(values):
    values = sorted(values)
    q = statistics.quantiles(values, n=4) if len(values) >= 2 else [values[0]] * 3
    return {"median": statistics.median(values), "min": values[0], "max": values[-1],
            "q1": q[0], "q3": q[2]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", action="append", default=[],
                        help="NAME=PATH of a build of the window (repeatable)")
    parser.add_argument("--core", type=int, default=None, help="core to pin the program to")
    parser.add_argument("--x-core", type=int, default=None, help="core to pin Xvfb to")
    parser.add_argument("--presses", type=int, default=15)
    parser.add_argument("--gap", type=float, default=0.2)
    parser.add_argument("--m", default="50,400,1024")
    parser.add_argument("--axes", default="d,w", help="keys that move x: d (on), w (off the axis)")
    parser.add_argument("--json", default=None)
    args = parser.parse_args()
    programs = [(n, os.path.abspath(p)) for n, p in (p.split("=", 1) for p in args.program)] or [
        ["fast", os.path.join(ROOT, "build-release", "series-explorer")],
        ["plain", os.path.join(ROOT, "build-release", "bench", "series-explorer-plain")]]
    ms = [int(m) for m in args.m.split(",")]
    axes = args.axes.split(",")
    results = {}
    for m in ms:
        for axis in axes:
            for name, path in programs:
                key = f"{name} M={m} {'x=-0.9' if axis == 'd' else 'x=-1+0.1i'}"
                # A key press can get lost on a loaded machine; the scenario then starts again.
                for attempt in range(3):
                    try:
                        results[key] = run_scenario(path, m, axis, args.core, args.x_core,
                                                    args.presses, args.gap)
                        break
                    except TimeoutError:
                        if attempt == 2:
                            raise
                s = results[key]["samples"]
                g = summary([x["grid"] for x in s])
                c = summary([x["gradient"] for x in s])
                faults = statistics.median(x["faults"] for x in s)
                print(f"{key:<28} grid {g['median']:8.3f} ms [{g['min']:.3f}..{g['max']:.3f},"
                      f" IQR {g['q1']:.3f}..{g['q3']:.3f}]  gradient {c['median']:7.3f} ms"
                      f" [{c['min']:.3f}..{c['max']:.3f}]  faults {faults:.0f}"
                      f"  first press: grid {results[key]['first']['grid']:.3f}", flush=True)
    print_ratios(results, programs, ms, axes)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


def print_ratios(results, programs, ms, axes):
    """How many times as fast as the straightforward forms (the program named "plain") each
    other program is, stage by stage, from the medians."""
    if "plain" not in dict(programs):
        return
    print("\ntimes as fast as plain (medians): grid, gradient, whole recomputation")
    for m in ms:
        for axis in axes:
            where = f"M={m} {'x=-0.9' if axis == 'd' else 'x=-1+0.1i'}"
            plain = results[f"plain {where}"]["samples"]
            base = {stage: statistics.median(x[stage] for x in plain) for stage in STAGES}
            for name, _ in programs:
                if name == "plain":
                    continue
                own = results[f"{name} {where}"]["samples"]
                mine = {stage: statistics.median(x[stage] for x in own) for stage in STAGES}
                whole = statistics.median(x["grid"] + x["gradient"] for x in own)
                plain_whole = statistics.median(x["grid"] + x["gradient"] for x in plain)
                print(f"{name:<10} {where:<18} {base['grid'] / mine['grid']:6.1f}"
                      f" {base['gradient'] / mine['gradient']:6.1f} {plain_whole / whole:6.1f}"
                      f"   (whole {whole:.3f} ms)")


if __name__ == "__main__":
    main()
