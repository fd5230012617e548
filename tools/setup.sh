# Shared set-up of ./run and ./test: installs the Debian packages that are
# missing, then configures and builds. Sourced, not run.

vx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# vx_install_packages LIST...: installs the packages named in the given
# lists of tools/ (one name a line, # comments) that are not installed yet.
vx_install_packages() {
  local list p missing=()
  for list in "$@"; do
    for p in $(sed 's/#.*//' "$vx_root/tools/$list"); do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$p")
    done
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update || return 1
  $sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}" || return 1
}

# vx_build_tree DIR [cmake options...]: configures and builds into DIR.
vx_build_tree() {
  local dir=$1
  shift
  cmake -S "$vx_root" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" || return 1
}
