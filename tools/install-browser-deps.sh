#!/usr/bin/env bash
# Installs what the browser test of the net pages needs, when the machine
# lacks it: Chromium, a font that shows Japanese, Node.js with npm (for the
# test's driver) and python3 (for the example's icons). Uses Debian's packages.
set -euo pipefail
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
installed fonts-ipafont-gothic || missing+=(fonts-ipafont-gothic)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
