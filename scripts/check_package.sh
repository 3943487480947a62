#!/usr/bin/env bash
# Builds the Debian package from the Release build in build/ and checks it:
# its file list, its dependencies, and that the programs it holds run from
# any folder with the data it carries.
#   scripts/check_package.sh BUILD_DIR
set -euo pipefail
build="$1"
( cd "$build" && rm -f vantel_*.deb && cpack -G DEB >/dev/null )
deb=$(ls "$build"/vantel_*.deb)
echo "package: $deb"

fail=0
list=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(/usr/bin/vantel /usr/bin/vantel-cli /usr/bin/vantel-pwa
          /usr/share/vantel/Pattern.pwa /usr/share/vantel/phased.vpe /usr/share/vantel/phased.mpc /usr/share/vantel/bookn3.vtl
          /usr/share/vantel/openings.txt /usr/share/vantel/outBoards.txt
          /usr/share/man/man6/vantel.6 /usr/share/man/man6/vantel-cli.6)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/vantel.png")
done
for path in "${expected[@]}"; do
  if ! grep -qx "$path" <<<"$list"; then
    echo "missing from the package: $path" >&2
    fail=1
  fi
done
grep -q '^/usr/share/applications/.*\.desktop$' <<<"$list" || { echo "no desktop entry" >&2; fail=1; }
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' <<<"$list" || { echo "no metainfo" >&2; fail=1; }
if grep -v '^/usr/' <<<"$list" | grep -q .; then
  echo "files outside /usr:" >&2
  grep -v '^/usr/' <<<"$list" >&2
  fail=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libwxgtk3.2; do
  grep -q "$lib" <<<"$depends" || { echo "dependency on $lib missing" >&2; fail=1; }
done

# The unpacked tree works from another folder without any hint where its data is.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
mkdir "$tmp/elsewhere"
position='---------------------------XXX------XXX------O------------------ O'
version=$(cd "$tmp/elsewhere" && env -u VANTEL_DATA_DIR "$tmp/root/usr/bin/vantel-cli" --version)
echo "version: $version"
packaged=$(cd "$tmp/elsewhere" && env -u VANTEL_DATA_DIR "$tmp/root/usr/bin/vantel-cli" eval "$position" 2>/dev/null)
tree=$("$build/apps/vantel-cli" eval "$position" 2>/dev/null)
if [ "$packaged" != "$tree" ]; then
  echo "the packaged program evaluates '$packaged', the build '$tree'" >&2
  fail=1
fi
if [ "$fail" -ne 0 ]; then
  echo "package check FAILED" >&2
  exit 1
fi
echo "package check passed"
