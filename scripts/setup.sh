#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root or through sudo) and builds the
# project into build/ with Ninja. Run by demo.sh and test.sh.
#   --packages-only   installs what is missing and generates the locales, no build
# Q7_WERROR=ON builds with warnings as errors (CI does); EXTRA_PACKAGES names
# more Debian packages to install.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(cmake ninja-build g++ qt6-base-dev libsqlite3-dev libssl-dev libgtest-dev
          sqlite3 fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n locales
          ansible-core openssh-server openssh-client ${EXTRA_PACKAGES:-})
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  # Another apt (the system's own updater, say) may hold the package locks:
  # wait for it, up to five minutes, instead of failing at once. apt itself
  # also waits for the dpkg lock (DPkg::Lock::Timeout), which covers a lock
  # taken between the check and the call, and machines without fuser.
  WAIT=(-o DPkg::Lock::Timeout=300)
  LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)
  if command -v fuser >/dev/null; then
    waited=0
    while $SUDO fuser "${LOCKS[@]}" >/dev/null 2>&1 && ((waited < 300)); do
      ((waited > 0)) || echo "Another program is installing packages; waiting for it to finish (up to 5 minutes)..."
      sleep 5
      waited=$((waited + 5))
    done
  fi
  $SUDO apt-get "${WAIT[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${WAIT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
# The regional settings the tests run under: comma locales (es_CO, es_VE,
# es_ES) and point locales (es_MX, es_PA), besides C.UTF-8.
for loc in es_CO es_MX es_VE es_ES es_PA; do
  locale -a 2>/dev/null | grep -qix "$loc.utf8" && continue
  echo "Generating locale $loc.UTF-8"
  if [ "$(id -u)" -eq 0 ]; then localedef -i "$loc" -f UTF-8 "$loc.UTF-8"; else sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8"; fi
done
[ "${1:-}" = "--packages-only" ] && exit 0
# ccache, where installed, keeps rebuilds of an unchanged source quick, also
# across clones: paths inside the clone are hashed relative to it.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DQ7_WERROR="${Q7_WERROR:-OFF}" "${LAUNCHER[@]}" >/dev/null
cmake --build "$ROOT/build"
