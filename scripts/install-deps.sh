#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a group of Quillmere's make goals needs, and no others:
#
#   run      build and start the program
#   test     build and run the tests (the installed-tree test makes the package)
#   package  make the Debian package
#   bench    build and run the benchmarks
#   fuzz     build and run the fuzz targets (clang with libFuzzer)
#
# Usage: scripts/install-deps.sh [group...]   (no group: every group)
# Quiet and quick when everything is already there.
set -euo pipefail

declare -A group_packages=(
  [run]="cmake ninja-build make g++ pkg-config qt6-base-dev qt6-qpa-plugins
         libcurl4-openssl-dev libicu-dev libssl-dev nlohmann-json3-dev fonts-wqy-microhei
         librsvg2-bin zlib1g-dev python3-jieba help2man libxcb1-dev"
  [package]="dpkg-dev file"
  [test]="libgtest-dev libgmock-dev libcpp-httplib-dev appstream desktop-file-utils xvfb xdotool
          xclip dbus-daemon fish zsh"
  [bench]="libbenchmark-dev libxcb1-dev xvfb xclip"
  [fuzz]="clang libclang-rt-14-dev"
)
# Each group needs the program's build; the tests make the package too.
declare -A group_includes=([run]="" [package]="run" [test]="run package" [bench]="run" [fuzz]="run")

groups=("$@")
[[ ${#groups[@]} -gt 0 ]] || groups=(run package test bench fuzz)

packages=()
add_group() {
  if [[ ! -v "group_packages[$1]" ]]; then
    echo "install-deps.sh: no group '$1' (groups: run, test, package, bench, fuzz)" >&2
    exit 2
  fi
  local included
  for included in ${group_includes[$1]}; do
    add_group "$included"
  done
  # Word splitting is wanted: each group's list is one string of package names.
  # shellcheck disable=SC2206
  packages+=(${group_packages[$1]})
}
for group in "${groups[@]}"; do
  add_group "$group"
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
