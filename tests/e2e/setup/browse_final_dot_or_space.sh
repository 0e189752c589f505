#!/usr/bin/env bash
# Look-alikes of t.jpg and s.jpg that Win32 cannot make: it drops a name's final dot or space.
set -euo pipefail
printf 'dot look-alike' >"$1/t.jpg."
printf 'space look-alike' >"$1/s.jpg "
