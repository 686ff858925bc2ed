# Sourced by the scripts: installs the Debian packages the build, the tests and the demo need,
# when any of them is missing.
TAMSELGP_PACKAGES=(
  build-essential cmake clang-format libcli11-dev
  clang libclang-rt-dev
  qt6-base-dev qt6-serialport-dev libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  nlohmann-json3-dev
  srecord socat python3
  dpkg-dev file help2man
  xvfb xauth fonts-wqy-microhei
)

tamselgp_install_packages() {
  local missing=()
  local pkg
  for pkg in "${TAMSELGP_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

# tamselgp_build [DIR [CMAKE_OPTIONS...]]: configures and builds in DIR (default build/).
tamselgp_build() {
  local dir="${1:-$TAMSELGP_ROOT/build}"
  if [ $# -gt 0 ]; then shift; fi
  cmake -S "$TAMSELGP_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" "$@"
  cmake --build "$dir" -j"$(nproc)"
}
