#!/usr/bin/env python3
"""Times Python's binascii.crc_hqx (CRC-16/CCITT-FALSE with init 0xFFFF) over the same 8 MiB, as the
peer figure beside checksum_bench. Usage: bench/crc_peer.py [runs]"""
import binascii
import os
import sys
import time

data = os.urandom(8 * 1024 * 1024)
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
best = min((lambda t0: (binascii.crc_hqx(data, 0xFFFF), time.perf_counter() - t0)[1])(time.perf_counter())
           for _ in range(runs))
print(f"binascii.crc_hqx 8 MiB: best {best * 1000:.2f} ms, {len(data) / best / 1e6:.0f} MB/s")
