#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing,
# so `make run` and `make test` work on a fresh Debian 12 machine.
set -euo pipefail

packages=(
  cmake g++ make ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libglx-dev
  qt6-charts-dev libqt6opengl6-dev libpcre2-dev
  # formats: JSON for the lint's reports, TOML for recipes and the lint's configuration
  nlohmann-json3-dev libtomlplusplus-dev
  # the server as SQL tables: export sqlite, query and the lint's SQL rules
  libsqlite3-dev
  libgtest-dev libgmock-dev
  xvfb xauth
  clang libclang-rt-14-dev clang-format
  git
  # the CLI cases read the SARIF, Code Quality and JUnit reports back with its json and xml modules
  python3
  # ... and checks every lint output against its format's published schema (JSON Schema, XSD)
  python3-jsonschema python3-lxml
  # make package: manual pages, CPack's shlibdeps and ELF detection, and the checks .ci/run makes
  help2man dpkg-dev file lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg run (a second build installing, the system's own updates) holds the locks
# for a while: wait for them rather than failing at once. DPkg::Lock::Timeout covers the install;
# the package lists' lock is waited for here, since apt-get update does not wait for it.
lock_wait=600
apt_waiting() {
  local waited=0 out
  while :; do
    if out=$("$@" 2>&1); then
      [ -n "$out" ] && printf '%s\n' "$out"
      return 0
    fi
    if ! grep -qi "could not get lock\|unable to acquire\|is another process using it" <<<"$out" ||
       [ "$waited" -ge "$lock_wait" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    echo "apt is in use by another process; waiting for it (${waited}s of ${lock_wait}s)"
    sleep 5
    waited=$((waited + 5))
  done
}
apt_waiting $SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait update -qq
apt_waiting $SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${missing[@]}"
