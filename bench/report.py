"""Reads Google Benchmark's JSON output and prints the fast forms beside the straightforward ones."""

import json
import sys

FRAME_MS = 33.0


def main(path):
    with open(path) as f:
        report = json.load(f)
    runs = {b["name"]: b for b in report["benchmarks"] if b.get("run_type") == "iteration"}
    ms = {name: b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
          for name, b in runs.items()}
    peak = runs.get("Peak", {}).get("flops")
    print(report["context"].get("host_name", ""), report["context"].get("num_cpus", ""), "CPUs,",
          report["context"].get("mhz_per_cpu", ""), "MHz")
    if peak:
        print(f"peak without FMA: {peak / 1e9:.1f} Gflop/s")
    print()
    print(f"| {'benchmark':<36} | {'fast ms':>9} | {'plain ms':>9} | {'ratio':>6} | {'Gflop/s':>8} | {'of peak':>7} |")
    print(f"|{'-' * 38}|{'-' * 11}|{'-' * 11}|{'-' * 8}|{'-' * 10}|{'-' * 9}|")
    for name, b in runs.items():
        stage, _, args = name.partition("/")
        if stage.endswith("Oracle") or stage == "Peak":
            continue
        plain = ms.get(f"{stage}Oracle/{args}")
        ratio = f"{plain / ms[name]:.1f}" if plain else ""
        flops = b.get("flops")
        rate = f"{flops / 1e9:.1f}" if flops else ""
        share = f"{100 * flops / peak:.0f} %" if flops and peak else ""
        plain_text = f"{plain:.3f}" if plain else ""
        print(f"| {name:<36} | {ms[name]:>9.3f} | {plain_text:>9} | {ratio:>6} | {rate:>8} | {share:>7} |")
    for m in (50, 400):
        small, large = runs.get(f"SizeGrid/N:400/M:{m}"), runs.get(f"SizeGrid/N:4000/M:{m}")
        if small and large and peak:
            share_small, share_large = small["flops"] / peak, large["flops"] / peak
            print(f"\ngrid kernel at M = {m}: {100 * share_small:.0f} % of peak at N = 400, "
                  f"{100 * share_large:.0f} % at N = 4000 "
                  f"({100 * (share_large / share_small - 1):+.1f} %)", end="")
    one = ms.get("SizePicture/N:4000/M:400/threads:1/real_time")
    everyone = ms.get("SizePicture/N:4000/M:400/threads:0/real_time")
    if one and everyone:
        threads = runs["SizePicture/N:4000/M:400/threads:0/real_time"].get("threads", 0)
        print(f"\npicture at N = 4000, M = 400: {one:.0f} ms on one thread, {everyone:.0f} ms on "
              f"{threads:.0f}: {one / everyone:.1f} times as fast")
    fits = [int(name.split("/")[1].split(":")[1]) for name in runs
            if name.startswith("Recompute/") and "/x:0/" in name and ms[name] <= FRAME_MS]
    if fits:
        print(f"\nlargest M measured whose recomputation fits one {FRAME_MS:.0f} ms frame at x = -1: {max(fits)}")


if __name__ == "__main__":
    main(sys.argv[1])
