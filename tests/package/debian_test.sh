#!/usr/bin/env bash
# The Debian packages of a build, as a Debian user gets them: made by CPack from the build,
# checked by lintian (no error), installed with apt-get, used (a consumer built with
# find_package and with pkg-config, the module imported by Debian's python3 from elsewhere,
# tirn-video --help), then removed, leaving none of their files behind. The packages are
# removed on every way out, so a failure leaves the system as it was.
#
# Installing needs root, or sudo without a password: without either, the test is skipped
# (status 77). It is skipped too where the packages are installed already, as they are
# someone's and not the test's to remove.
#
#   debian_test.sh BUILD_DIR WORK_DIR CONSUMER_DIR
set -euo pipefail
build="$1" work="$2" consumer="$3"
packages=(libtirn-dev python3-tirn tirn-video)

say() { printf 'debian_test: %s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    as_root() { "$@"; }
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root() { sudo -n "$@"; }
else
    say "skipped: installing packages needs root or sudo without a password"
    exit 77
fi
apt() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}
# A run killed before it could remove its packages leaves this mark: they are the test's.
mark="$work.installed"
if [ -e "$mark" ]; then
    say "removing the packages an earlier run left installed"
    apt purge "${packages[@]}" >/dev/null 2>&1 || true
    rm -f "$mark"
fi
for package in "${packages[@]}"; do
    if installed "$package"; then
        say "skipped: $package is installed already (remove it to run this test)"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work"
say "making the packages"
cpack -G DEB -B "$work/debs" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
debs=()
for package in "${packages[@]}"; do
    deb="$(find "$work/debs" -maxdepth 1 -name "${package}_*.deb" -print -quit)"
    [ -n "$deb" ] || fail "no package $package in $work/debs"
    debs+=("$deb")
done

say "lintian"
lintian --allow-root --fail-on error "${debs[@]}" || fail "lintian reports errors"

# What the packages would add that is not there yet: all of it must go again.
for deb in "${debs[@]}"; do
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$'
done | sort -u | while read -r path; do
    [ -e "$path" ] || echo "$path"
done >"$work/new-paths"
grep -q '^/usr/bin/tirn-video$' "$work/new-paths" || fail "/usr/bin/tirn-video exists already"

remove() {
    trap - EXIT
    apt purge "${packages[@]}" >"$work/purge.log" 2>&1 ||
        as_root dpkg --purge "${packages[@]}" >>"$work/purge.log" 2>&1 || true
    rm -f "$mark"
}
trap remove EXIT
trap 'exit 1' INT TERM HUP
touch "$mark"
say "installing ${debs[*]##*/}"
apt install --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install"; }

# Outside the source and build trees, with nothing pointing at the build.
cd "$work"
unset PKG_CONFIG_PATH CMAKE_PREFIX_PATH PYTHONPATH

say "a consumer with find_package"
cmake -S "$consumer" -B "$work/find-package" -DTIRN_CONSUME=package >"$work/find-package.log" 2>&1 ||
    { cat "$work/find-package.log"; fail "configuring the consumer"; }
grep -q "tirn 1\.[0-9.]* from /usr/lib" "$work/find-package.log" ||
    { cat "$work/find-package.log"; fail "find_package did not find the installed package"; }
cmake --build "$work/find-package" >>"$work/find-package.log" 2>&1 ||
    { cat "$work/find-package.log"; fail "building the consumer"; }
"$work/find-package/consumer"

say "a consumer with pkg-config"
case "$(pkg-config --path tirn)" in /usr/lib/*) ;; *) fail "pkg-config: $(pkg-config --path tirn)" ;; esac
version="$(pkg-config --modversion tirn)"
# shellcheck disable=SC2046 # the flags are meant to split into words
c++ -Wall -Wextra -Werror -DTIRN_PACKAGE_VERSION="\"$version\"" "$consumer/consumer.cpp" \
    $(pkg-config --cflags --libs tirn) -o "$work/pkg-config-consumer"
"$work/pkg-config-consumer"

say "the module with /usr/bin/python3"
/usr/bin/python3 -I - <<'EOF'
import os
import cv2
import numpy as np
import tirn

here = os.path.dirname(tirn.__file__)
assert here == "/usr/lib/python3/dist-packages", tirn.__file__
assert os.path.isfile(os.path.join(here, "tirn.pyi")), "no stub beside the module"
frame = np.zeros((60, 120, 3), np.uint8)
tirn.rect(frame, 10, 10, 50, 30, 0xFF0000, 0x0000FF)  # filled blue
assert tuple(frame[25, 35]) == (255, 0, 0) and not frame[5, 5].any(), frame
print("debian_test: tirn from", tirn.__file__, "with cv2", cv2.__version__)
EOF

say "tirn-video --help"
help="$(env -u DISPLAY tirn-video --help)" || fail "tirn-video --help"
grep -q '^Usage: tirn-video' <<<"$help" || fail "tirn-video --help: $help"
[ -s /usr/share/man/man1/tirn-video.1.gz ] || fail "no man page"
[ -s /usr/share/applications/tirn-video.desktop ] || fail "no desktop entry"
[ -s /usr/share/tirn/default.mov ] || fail "no default video"

say "removing"
cd /
remove
for package in "${packages[@]}"; do
    if installed "$package"; then
        cat "$work/purge.log"
        fail "$package is still installed"
    fi
done
left="$(while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/new-paths")"
[ -z "$left" ] || fail "left behind: $left"
say "ok: $(wc -l <"$work/new-paths") paths installed and removed"
