# Shared set-up of ./run and ./test: installs the Debian packages that are
# missing, then configures and builds. Sourced, not run.

vx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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
    >/dev/null || return 1
}

# vx_build_tree DIR [cmake options...]: configures and builds into DIR.
vx_build_tree() {
  local dir=$1
  shift
  cmake -S "$vx_root" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" || return 1
}
