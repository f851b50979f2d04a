#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package from a built tree, unpacks it into a temporary root as dpkg would
# install it, and checks what a user's system gets: the stripped program and what it depends on,
# the desktop entry, the metainfo and the icons under the names the desktop looks for, the
# licence; the desktop's validators on the installed files; and that the installed program starts.
#
# Usage: installed_tree_test.sh <cpack> <CPackConfig.cmake> <application id> <version> <LICENSE>
set -uo pipefail

cpack=$1 config=$2 app_id=$3 version=$4 licence=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
packages=("$work"/out/quillmere_"$version"_*.deb)
if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
  ls "$work/out"
  echo "FAIL: expected one package named quillmere_${version}_<arch>.deb"
  exit 1
fi
deb=${packages[0]}
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }

# Control fields, and a dependency for every shared library the program loads: the package that
# provides each one on this system must be named in Depends.
[[ $(field Package) == quillmere ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# Every package named in Depends, alternatives included, without versions or architectures.
depended=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/:.*//; s/^ *//; s/ *$//')
depends_on() { grep -Fxq "$1" <<<"$depended"; }
for package in qt6-qpa-plugins fonts-wqy-microhei; do
  depends_on "$package" || fail "Depends lacks $package: $depends"
done
program=$root/usr/bin/quillmere
multiarch=$(dpkg-architecture --query DEB_HOST_MULTIARCH)
if [[ -x $program ]]; then
  # The libraries it links, and those it opens by name on first use (libcurl, OpenSSL).
  linked=$(readelf --dynamic "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
  opened=$(strings "$program" | grep -Ex 'lib(curl|ssl|crypto)\.so\.[0-9]+' | sort -u)
  [[ -n $opened ]] || fail "usr/bin/quillmere names none of the libraries it opens on first use"
  for soname in $linked $opened; do
    owner=$(dpkg --search "*/$multiarch/$soname" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1)
    if [[ -z $owner ]]; then
      fail "no installed package provides $soname"
    elif ! depends_on "$owner"; then
      fail "Depends lacks $owner, which provides $soname: $depends"
    fi
  done
  sections=$(readelf --section-headers "$program")
  grep -Eq '\.(symtab|debug_info) ' <<<"$sections" && fail "usr/bin/quillmere is not stripped"
else
  fail "usr/bin/quillmere is missing or not executable"
fi
owners=$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)
[[ $owners == root/root ]] || fail "files are not all owned by root: $owners"

# The desktop entry, named after the application id, pointing at the program and the icon.
desktop=$root/usr/share/applications/$app_id.desktop
if [[ -f $desktop ]]; then
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
  [[ -z $report ]] || fail "desktop-file-validate reports: $report"
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
  # The application and each of its actions ("Translate the selection") run the program.
  while read -r exec_line; do
    [[ -x $root/usr/bin/${exec_line%% *} ]] ||
      fail "the desktop entry runs '$exec_line', which the package does not install in usr/bin"
  done < <(sed -n 's/^Exec=//p' "$desktop")
  grep -q '^Exec=quillmere pick$' "$desktop" || fail "the desktop entry has no action running pick"
else
  fail "usr/share/applications/$app_id.desktop is missing"
fi

# The metainfo: valid, for this application and this version, launching its desktop entry.
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >"$work/validate.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/validate.log")"
  appstreamcli validate-tree --no-net "$root" >"$work/validate-tree.log" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/validate-tree.log")"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
else
  fail "usr/share/metainfo/$app_id.metainfo.xml is missing"
fi

# The icon at every size the hicolor theme is asked for, each a PNG of that size, and as SVG.
icons=$root/usr/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/$app_id.png
  if [[ ! -f $png ]]; then
    fail "no icon of ${size}x${size}"
    continue
  fi
  # A PNG file's signature, then its header chunk: width and height as 32-bit big-endian.
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [[ $signature == 89504e470d0a1a0a && $width == "$size" && $height == "$size" ]] ||
    fail "icon ${size}x${size} is not a PNG of that size (${width:-?} x ${height:-?})"
done
svg=$icons/scalable/apps/$app_id.svg
if [[ ! -f $svg ]] || ! grep -q '<svg' "$svg"; then
  fail "no scalable icon"
fi

# The shell completions where bash-completion, zsh and fish look for them; bash's offers the
# commands and the styles.
for completion in bash-completion/completions/quillmere zsh/vendor-completions/_quillmere \
  fish/vendor_completions.d/quillmere.fish; do
  [[ -f $root/usr/share/$completion ]] || fail "usr/share/$completion is missing"
done
bash_completion=$root/usr/share/bash-completion/completions/quillmere
if [[ -f $bash_completion ]]; then
  completions() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quillmere;
             echo "${COMPREPLY[*]}"' _ "$bash_completion" "$@"
  }
  [[ $(completions quillmere "") == "translate pick" ]] ||
    fail "bash completes no command but: $(completions quillmere "")"
  [[ $(completions quillmere pick --style k) == kebab ]] ||
    fail "bash does not complete the style kebab: $(completions quillmere pick --style k)"
  [[ $(completions quillmere translate --li) == --lines ]] ||
    fail "bash does not complete --lines: $(completions quillmere translate --li)"
fi
# fish's offers every style whole, with its example, and the engines.
fish_completion=$root/usr/share/fish/vendor_completions.d/quillmere.fish
if [[ -f $fish_completion ]] && command -v fish >/dev/null; then
  fish_completes() { fish -c 'source $argv[1]; complete -C $argv[2]' "$fish_completion" "$1"; }
  styles=$(fish_completes "quillmere translate --style " | cut -f1 | sort | tr '\n' ' ')
  [[ $styles == "camel constant dot kebab lower pascal path sentence snake title upper " ]] ||
    fail "fish completes the styles as: $styles"
  [[ $(fish_completes "quillmere pick --style t") == $'title\tGet User Name' ]] ||
    fail "fish completes title as: $(fish_completes "quillmere pick --style t")"
  [[ $(fish_completes "quillmere pick --engine o" | cut -f1) == offline ]] ||
    fail "fish does not complete the engine offline"
fi
if [[ -f $root/usr/share/zsh/vendor-completions/_quillmere ]] && command -v zsh >/dev/null; then
  zsh -n "$root/usr/share/zsh/vendor-completions/_quillmere" || fail "zsh cannot read _quillmere"
fi

cmp -s "$licence" "$root/usr/share/doc/quillmere/copyright" ||
  fail "usr/share/doc/quillmere/copyright is not the project's LICENSE"

# The installed program opens its window and keeps running until it is stopped, with its own
# empty home and configuration.
if [[ -x $program ]]; then
  mkdir -p "$work/home"
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen \
    timeout 2 "$program" >"$work/run.log" 2>&1
  status=$?
  [[ $status -eq 124 ]] ||
    fail "the installed program stopped with status $status before it was stopped: $(cat "$work/run.log")"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed on $(basename "$deb")"
  exit 1
fi
echo "$(basename "$deb"): installed size $(field Installed-Size) KiB, every check passed"
