#!/usr/bin/env bash
# A small photo and a large video of distinct bytes: the copy of the video takes long enough to
# be caught with its spare file half written.
set -euo pipefail
python3 - "$1" <<'PY'
import sys
folder = sys.argv[1]
def write(name, size, seed):
    block = bytes((i * 131 + seed * 17 + i // 251) & 0xFF for i in range(1 << 20))
    with open(f"{folder}/{name}", "wb") as out:
        for n in range(size >> 20):
            out.write(bytes([n & 0xFF]) + block[1:])
        out.write(block[: size & ((1 << 20) - 1)])
write("a.mov", (1 << 20) + 11, 1)
write("b.mov", (384 << 20) + 333, 2)
PY
