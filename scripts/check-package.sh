#!/usr/bin/env bash
# Builds the Debian package in the build folder given, unpacks it into a
# scratch root (no installation on this machine) and checks it as a user
# would meet it: the installed program runs and finds its data, a portable
# web compiles from the installed tools, and the desktop entry, AppStream
# data and lintian find no errors. Run by the test suite.
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cd "$build"
rm -f quillpost_*_amd64.deb
cpack -G DEB >"$root/cpack.log" || { cat "$root/cpack.log"; exit 1; }
deb=$(echo quillpost_*_amd64.deb)
[ -f "$deb" ] || { echo "cpack wrote no quillpost_VERSION_amd64.deb"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "no dependencies computed"; exit 1; }

# apt could install it here: its dependencies are all to be had.
apt-get -s -qq install "./$deb" >"$root/apt.log" 2>&1 || { cat "$root/apt.log"; exit 1; }

dpkg-deb -x "$deb" "$root/fs"
usr=$root/fs/usr
"$usr/bin/quillpost" --version | grep -q '^Quillpost ' || { echo "quillpost --version failed"; exit 1; }

# The first run of the installed program shows the installed demo web.
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache
report=$("$usr/bin/quillpost" --grab "$root/first.png")
case $report in
*"/share/quillpost/demoweb/quillpost.htm title=Welcome to Quillpost"*) ;;
*) echo "the installed program did not find its demo web: $report"; exit 1 ;;
esac

# The installed compiler finds the installed portable program.
"$usr/bin/quillpost-compile" "$usr/share/quillpost/demoweb/quillpost.htm" -o "$root/web" --portable
report=$("$root/web" --grab "$root/web.png")
case $report in
"mode=web page=quillpost.htm"*) ;;
*) echo "the portable web from the installed tools did not start: $report"; exit 1 ;;
esac

desktop-file-validate "$usr/share/applications/quillpost.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/org.quillpost.Quillpost.metainfo.xml" >/dev/null
if ! findings=$(lintian --fail-on error "$deb" 2>&1); then
  echo "lintian found errors:"
  echo "$findings"
  exit 1
fi
echo "package $deb checked"
