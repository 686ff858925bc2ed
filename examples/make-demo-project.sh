#!/usr/bin/env bash
# Writes demo.PQX beside this script from demo.hex with the station's own tool: `tamselgp-cli project make`
# (build/bin/tamselgp-cli, or the one named by TAMSELGP_CLI). Every run scrambles the file with new random
# bytes, so the file differs each time while it holds the same project.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cli="${TAMSELGP_CLI:-$here/../build/bin/tamselgp-cli}"
"$cli" project make --chip R7F701401xxxx "$here/demo.hex" -o "$here/demo.PQX"
"$cli" project info "$here/demo.PQX" >/dev/null
echo "$here/demo.PQX"
