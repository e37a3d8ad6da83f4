#!/usr/bin/env bash
# Builds the consumer against an installed kit with pkg-config and the compiler alone, as a
# project without CMake would, and runs it.
#
#   pkg_config_test.sh PREFIX CONSUMER.cpp WORK_DIR
set -euo pipefail
prefix="$1" source="$2" work="$3"

pc="$(find "$prefix" -name tirn.pc -print -quit)"
[ -n "$pc" ] || { echo "no tirn.pc under $prefix" >&2; exit 1; }
export PKG_CONFIG_PATH="$(dirname "$pc")"
version="$(pkg-config --modversion tirn)"
echo "pkg-config: tirn $version: $(pkg-config --cflags --libs-only-L --libs-only-l tirn | head -c 200)..."

mkdir -p "$work"
# shellcheck disable=SC2046 # the flags are meant to split into words
c++ -Wall -Wextra -Werror -DTIRN_PACKAGE_VERSION="\"$version\"" "$source" \
    $(pkg-config --cflags --libs tirn) -o "$work/consumer"
"$work/consumer"
