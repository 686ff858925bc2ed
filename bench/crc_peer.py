#!/usr/bin/env python3
"""Times Python's binascii.crc_hqx (CRC-16/CCITT-FALSE with init 0xFFFF) over the same 8 MiB, as the
peer figure beside checksum_bench. Usage: bench/crc_peer.py [runs]"""
import binascii
import os
import sys
import time

SIZE = 8 * 1024 * 1024


def best_seconds(runs=10):
    """The best of `runs` timings of crc_hqx over 8 MiB of random bytes."""
    data = os.urandom(SIZE)
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        binascii.crc_hqx(data, 0xFFFF)
        best = min(best, time.perf_counter() - start)
    return best


if __name__ == "__main__":
    best = best_seconds(int(sys.argv[1]) if len(sys.argv) > 1 else 10)
    print(f"binascii.crc_hqx 8 MiB: best {best * 1000:.2f} ms, {SIZE / best / 1e6:.0f} MB/s")
