#!/usr/bin/env bash
# The measurement drops a choice larger than the picker's name box holds: x11_requests.sh does the drop.
exec bash "$(dirname "$0")/x11_requests.sh" "$@"
