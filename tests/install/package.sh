#!/bin/sh
# package.sh BUILD_DIR SOURCE_DIR APP_ID CPACK: builds the Debian package of the build with CPack,
# checks its control fields and lintian's verdict, unpacks it into a throwaway root with dpkg -x
# and runs the program from there, headless and from outside the build tree.
set -eu
build_dir=$1 source_dir=$2 app_id=$3 cpack=$4
. "$source_dir/tests/install/tools.sh"
need_tools dpkg-shlibdeps dpkg-deb lintian appstreamcli

work=$(mktemp -d "${TMPDIR:-/tmp}/hoofbeat-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/hoofbeat_*.deb)

# Dependencies come from dpkg-shlibdeps: the libraries the program links, by their packages.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libbullet libepoxy0 libc6 fonts-dejavu-core; do
  case "$depends" in *"$p"*) ;; *) fail "Depends lacks $p" ;; esac
done

# This build installs its program where its preset says (bin/); the package preset puts it in
# /usr/games as Debian's policy for games wants, which is the one thing lintian would hold
# against this test build.
lintian --fail-on error --suppress-tags package-section-games-but-contains-no-game "$deb" \
  >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian reports errors"; }
cat "$work/lintian.txt"

dpkg -x "$deb" "$work/root"
root=$work/root
# Free to carry: the program and its art under the MIT licence (Expat, in Debian's words) beside
# the font's own, the software-centre entry saying so and passing appstream's strictest check, and
# a maintainer who can be written to.
copyright=$root/usr/share/doc/hoofbeat/copyright
grep -q '^License: Expat$' "$copyright" || fail "the copyright file does not give the MIT (Expat) licence"
grep -q '^License: bitstream-vera$' "$copyright" || fail "the copyright file lost the font's licence"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the software-centre entry is not MIT"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt"; fail "appstreamcli validate --pedantic"; }
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in *"<"*@*">"*) ;; *) fail "no address in the Maintainer field: $maintainer" ;; esac
case "$maintainer" in *.invalid">"*) fail "the Maintainer field's address is a placeholder: $maintainer" ;; esac
program=$(cd "$root" && ls usr/games/hoofbeat usr/bin/hoofbeat 2>/dev/null | head -n 1)
[ -n "$program" ] || fail "no program in the package"
[ -e "$root/usr/share/applications/$app_id.desktop" ] || fail "no launcher entry in the package"
grep -qx "Exec=/$program" "$root/usr/share/applications/$app_id.desktop" ||
  { grep '^Exec' "$root/usr/share/applications/$app_id.desktop"; fail "the launcher entry's Exec is not /$program"; }
[ -e "$root/usr/share/man/man6/hoofbeat.6.gz" ] || fail "no manual page in the package"
[ -e "$root/usr/share/doc/hoofbeat/changelog.gz" ] || fail "no changelog in the package"
# The font is the font package's file, a dependency: the throwaway root gets this machine's.
[ -L "$root/usr/share/hoofbeat/fonts/DejaVuSans-Bold.ttf" ] || fail "the font is not a link to the font package"
mkdir -p "$root/usr/share/fonts/truetype"
ln -s /usr/share/fonts/truetype/dejavu "$root/usr/share/fonts/truetype/dejavu"

cd "$work"
env -u HOOFBEAT_ASSETS "$root/$program" --headless --frames 30 --seed 3 --data-dir "$work/data" \
  >"$work/out.json" 2>"$work/err.txt" || { cat "$work/err.txt"; fail "the unpacked program exited with $?"; }
grep -q '"frames":30,' "$work/out.json" || { cat "$work/out.json" "$work/err.txt"; fail "no report"; }
grep -q '"errors":0,' "$work/out.json" || { cat "$work/out.json" "$work/err.txt"; fail "errors logged"; }
echo "ran $root/$program"
