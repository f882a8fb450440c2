#!/usr/bin/env bash
# Installs what the browser test of the net pages needs, when the machine
# lacks it: what the normal build needs (tools/install-deps.sh), Chromium, a
# font that shows Japanese, Node.js with npm (for the test's driver) and
# python3 (for the example's icons).
set -euo pipefail
cd "$(dirname "$0")/.."
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
installed fonts-ipafont-gothic || missing+=(fonts-ipafont-gothic)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v python3 >/dev/null || missing+=(python3)
bash tools/install-deps.sh "${missing[@]}"
