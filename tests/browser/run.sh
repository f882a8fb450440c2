#!/usr/bin/env bash
# Opens every net page of a folder in headless Chromium and checks it (see
# check_pages.js for what is checked and the exit codes).
#   tests/browser/run.sh PAGES_FOLDER [SCREENSHOT.png]
# Needs Chromium, Node.js and npm (tools/install-browser-deps.sh); installs
# the browser driver from package-lock.json the first time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tests/browser/run.sh PAGES_FOLDER [SCREENSHOT.png]" >&2
  exit 2
fi
installed=$here/node_modules/.package-lock.json
if [ ! -f "$installed" ] || [ "$here/package-lock.json" -nt "$installed" ]; then
  # The driver only: the browser is Debian's, never one that npm downloads.
  # npm's summary line goes nowhere, its errors to standard error.
  (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) >/dev/null
fi
exec node "$here/check_pages.js" "$@"
