#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Sourced by ./play and ./test; extra packages can be passed as arguments.
candy_install_deps() {
  local pkgs=(build-essential cmake pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
    libsqlite3-dev rapidjson-dev zlib1g-dev libpng-dev libmp3lame-dev libstb-dev fonts-dejavu-core libbenchmark-dev
    libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
    openjdk-17-jdk-headless "$@")
  local missing=()
  for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -q || return 1
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}" || return 1
}

# Node.js and npm from Debian's archive, unless the machine already has both (its own Node.js
# may conflict with Debian's npm package).
candy_install_node() {
  command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && return 0
  candy_install_deps nodejs npm
}

# Installs the npm packages of a test folder's package.json (pinned by its package-lock.json) into
# a folder of the build, only when they are missing or the lock changed: candy_install_npm SRC DEST.
candy_install_npm() {
  local src="$1" dest="$2"
  mkdir -p "$dest"
  if [ -d "$dest/node_modules" ] && cmp -s "$src/package-lock.json" "$dest/package-lock.json"; then
    return 0
  fi
  cp "$src/package.json" "$src/package-lock.json" "$dest/"
  echo "Installing npm packages of $src"
  (cd "$dest" && npm ci --no-audit --no-fund --loglevel=error) || return 1
}
