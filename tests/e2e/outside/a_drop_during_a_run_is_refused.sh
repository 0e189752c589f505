#!/usr/bin/env bash
# The flow drops files on the window from outside during a run: x11_requests.sh does the drop.
exec bash "$(dirname "$0")/x11_requests.sh" "$@"
