# Shared set-up of ./run and ./test: installs the Debian packages that are
# missing, then configures and builds into build/. Sourced, not run.

vx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vx_build=${VEXLAR_BUILD:-$vx_root/build}

vx_install_packages() {
  local wanted missing=()
  wanted=$(grep -v '^#' "$vx_root/tools/debian-packages.txt" | grep -v '^$')
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || return 1
}

vx_build_tree() {
  cmake -S "$vx_root" -B "$vx_build" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$vx_build" || return 1
}
