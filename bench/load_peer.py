#!/usr/bin/env python3
"""Loading a 4 MiB image from Intel HEX and from S3 records: `tamselgp-cli checksum` (load, then the
three checksums of the 6 MiB main area) against `srec_cat` converting the same file to binary.
Both run as whole processes, in turn, several times; the medians and their ratio are printed.

Usage: bench/load_peer.py BUILD_DIR [runs]     (BUILD_DIR holds bin/tamselgp-cli, a Release build)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

CHIP = "R7F7017003xxx"  # RH850/F1KHx, 6 MiB main flash: room for a 4 MiB image
SIZE = 4 * 1024 * 1024


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def measure(build, runs=9):
    """Median times of ours and the peer for each file kind: a list of (name, size MB, ours s, peer s)."""
    cli = os.path.join(build, "bin", "tamselgp-cli")
    results = []
    with tempfile.TemporaryDirectory() as folder:
        raw = os.path.join(folder, "image.bin")
        with open(raw, "wb") as out:
            out.write(os.urandom(SIZE))
        files = {
            "Intel HEX": (os.path.join(folder, "image.hex"), ["-intel"]),
            "S3 records": (os.path.join(folder, "image.mot"), ["-motorola", "-address-length=4", "-disable=data-count"]),
        }
        for name, (path, out_format) in files.items():
            subprocess.run(["srec_cat", raw, "-binary", "-o", path] + out_format, check=True)
            in_format = out_format[:1]
            ours = [cli, "checksum", "--chip", CHIP, path]
            peer = ["srec_cat", path] + in_format + ["-o", os.path.join(folder, "peer.bin"), "-binary"]
            timed(ours), timed(peer)  # warm the page cache
            our_times, peer_times = [], []
            for _ in range(runs):
                our_times.append(timed(ours))
                peer_times.append(timed(peer))
            results.append((name, os.path.getsize(path) / 1e6, statistics.median(our_times),
                            statistics.median(peer_times)))
    return results


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    for name, size_mb, ours, peer in measure(build, runs):
        print(f"{name} ({size_mb:.1f} MB): tamselgp-cli checksum {ours * 1000:.0f} ms, "
              f"srec_cat to binary {peer * 1000:.0f} ms, ratio {peer / ours:.1f}x")


if __name__ == "__main__":
    main()
