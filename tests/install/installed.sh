#!/bin/sh
# installed.sh BUILD_DIR SOURCE_DIR APP_ID "ICON SIZES": installs the build into a temporary
# prefix, checks the layout and its desktop files, and runs the installed program headless from
# outside the build tree, then again after moving the whole prefix elsewhere.
set -eu
build_dir=$1 source_dir=$2 app_id=$3 sizes=$4
. "$source_dir/tests/install/tools.sh"
need_tools desktop-file-validate appstreamcli

work=$(mktemp -d "${TMPDIR:-/tmp}/hoofbeat-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/first" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

prefix=$work/first
for f in bin/hoofbeat share/hoofbeat/Sequence1/horse00000.png share/hoofbeat/fonts/DejaVuSans-Bold.ttf \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/man/man6/hoofbeat.6 share/doc/hoofbeat/copyright; do
  [ -s "$prefix/$f" ] || fail "the install lacks $f"
done
for size in $sizes; do
  [ -s "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png" ] || fail "no ${size}x$size icon"
done
[ -x "$prefix/bin/hoofbeat" ] || fail "bin/hoofbeat is not executable"
grep -q '^\.SH OPTIONS' "$prefix/share/man/man6/hoofbeat.6" || fail "the manual page has no options"
grep -q 'tap\\-every' "$prefix/share/man/man6/hoofbeat.6" || fail "the manual page lacks the README's options"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
# The launcher entry starts the installed program by its full path: /usr/games (or the prefix's
# bin/) need not be on a launcher's PATH.
grep -qx "Exec=$prefix/bin/hoofbeat" "$prefix/share/applications/$app_id.desktop" ||
  { grep '^Exec' "$prefix/share/applications/$app_id.desktop"; fail "the launcher entry's Exec is not the full path"; }
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# From a folder outside the build, without the build's asset override: the program must find
# the installed assets by itself.
cd "$work"
run() {
  env -u HOOFBEAT_ASSETS "$@" --headless --frames 30 --seed 3 --data-dir "$work/data" >"$work/out.json" \
    2>"$work/err.txt" || { cat "$work/err.txt"; fail "$1 exited with $?"; }
  grep -q '"frames":30,' "$work/out.json" || { cat "$work/out.json" "$work/err.txt"; fail "no report from $1"; }
  grep -q '"errors":0,' "$work/out.json" || { cat "$work/out.json" "$work/err.txt"; fail "errors logged by $1"; }
}
run "$prefix/bin/hoofbeat"
echo "ran from $prefix"

mv "$work/first" "$work/moved"
run "$work/moved/bin/hoofbeat"
echo "ran from the moved prefix $work/moved"

# HOOFBEAT_ASSETS still wins over the installed folder.
mkdir "$work/empty"
set +e
HOOFBEAT_ASSETS="$work/empty" "$work/moved/bin/hoofbeat" --headless --frames 1 >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ "$status" -eq 1 ] || fail "an empty HOOFBEAT_ASSETS folder gave status $status, not 1"
grep -q "missing asset $work/empty/" "$work/err.txt" || { cat "$work/err.txt"; fail "HOOFBEAT_ASSETS was not used"; }
echo "HOOFBEAT_ASSETS overrides the installed assets"
