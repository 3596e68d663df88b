#!/usr/bin/env bash
# The browser build, sourced by ./play (--web) and ./test. Debian's emscripten runs its
# JavaScript tools with the system node, which finds acorn only with NODE_PATH, and its Python
# scripts with the system Python.
# Packages of the browser build (node: see candy_install_node in tools/deps.sh).
candy_web_packages=(emscripten node-acorn python3 fonts-dejavu-core libstb-dev rapidjson-dev)

# candy_build_web ASSET_TREE: builds build/web/site from a desktop build's asset tree.
candy_build_web() {
  local assets="$1"
  export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
  cmake --preset web -DCANDY_WEB_ASSETS="$assets" > /dev/null
  cmake --build --preset web -j"$(nproc)"
}

# candy_serve_web [PORT]: serves build/web/site on 127.0.0.1 (the first free port from PORT,
# default 8080) until interrupted.
candy_serve_web() {
  local port="${1:-8080}"
  while ! python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1', $port))" 2>/dev/null; do
    port=$((port + 1))
  done
  echo "The game is served at http://127.0.0.1:$port/ (Ctrl-C stops it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
}
