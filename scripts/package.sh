#!/usr/bin/env bash
# After a build (scripts/test.sh or scripts/demo.sh): installs the program
# into a temporary prefix and asks it for --help and --version there, makes
# the Debian package build/q7updatemodulo_VERSION_ARCH.deb with cpack and
# checks it with lintian (no error, no warning) and desktop-file-validate.
# With CI=true (a throw-away machine, as root) the package is also installed
# with apt, its Ansible collection shown by ansible-doc, and removed again,
# leaving no file behind.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
EXTRA_PACKAGES="lintian desktop-file-utils dpkg-dev file ${EXTRA_PACKAGES:-}" bash "$ROOT/scripts/setup.sh"

PREFIX="$(mktemp -d)"
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
"$PREFIX/bin/q7UpdateModulo" --help >/dev/null
"$PREFIX/bin/q7UpdateModulo" --version
desktop-file-validate "$PREFIX/share/applications/q7UpdateModulo.desktop"
echo "Installed and answered from $PREFIX"

cd "$BUILD"
rm -f q7updatemodulo_*.deb
cpack -G DEB >/dev/null
DEB="$(ls "$BUILD"/q7updatemodulo_*.deb)"
lintian --fail-on error,warning "$DEB"
echo "Package: $DEB (lintian: no error, no warning)"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$DEB" >/dev/null
  FILES="$(dpkg -L q7updatemodulo | while read -r f; do [ -d "$f" ] || echo "$f"; done)"
  /usr/bin/q7UpdateModulo --version
  man -w q7UpdateModulo >/dev/null
  # The Ansible collection, found where Ansible looks without any configuration.
  LC_ALL=C.UTF-8 ansible-doc q7.inicializacion.update_modulo | grep -q "Q7.INICIALIZACION.UPDATE_MODULO"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq q7updatemodulo >/dev/null
  for f in $FILES; do
    if [ -e "$f" ]; then echo "left behind after removal: $f" >&2; exit 1; fi
  done
  echo "Installed with apt and removed cleanly"
fi
