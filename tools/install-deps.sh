#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need.
# What only the tests and the measurements need is in install-test-deps.sh.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libxcb1-dev
  libxcb-xinput-dev libxcb-present-dev libxcb-ewmh-dev libxcb-util-dev libxcb-icccm4-dev libxcb-screensaver0-dev
  # the default build also builds the tests and the benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts the windows ask for (Liberation Sans Narrow stands in for Arial Narrow)
  fonts-liberation fonts-dejavu-core
  # the text viewer the readme command starts
  xdg-utils
)

bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
