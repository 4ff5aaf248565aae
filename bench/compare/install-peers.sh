#!/bin/sh
# Installs the engines the comparison measures against. Not needed to build
# or test Quillpost itself, so CI never runs this.
set -eu

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  chromium liblitehtml-dev pkg-config time python3 nodejs cmake ninja-build g++
