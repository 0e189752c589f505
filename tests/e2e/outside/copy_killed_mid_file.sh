#!/usr/bin/env bash
# The flow reads the attributes Wine keeps for the spares a kill left: x11_requests.sh reads them.
exec bash "$(dirname "$0")/x11_requests.sh" "$@"
