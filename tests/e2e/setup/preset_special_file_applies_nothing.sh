#!/usr/bin/env bash
# Presets that are no files, which Win32 cannot make: a FIFO, and a link to the host's
# /dev/zero. Each lies in a folder of its own, beside which the flow puts a copy of the program.
set -euo pipefail
mkdir "$1/fifo" "$1/zero"
mkfifo "$1/fifo/Vezuz.szp"
ln -s /dev/zero "$1/zero/Vezuz.szp"
