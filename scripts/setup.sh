#!/usr/bin/env bash
# Brings a Debian 12 machine to a built project: installs the missing packages, fetches the
# sample clips (the default video's source and a damaged one for the tests), configures and
# builds. Fast when nothing changed.
#
#   scripts/setup.sh              (as root, or as a user who may sudo)
#   scripts/setup.sh --sanitize   the unit suites only, built with AddressSanitizer and
#                                 UndefinedBehaviorSanitizer in their own folder
#   scripts/setup.sh --tsan       the unit suites only, built with ThreadSanitizer in their
#                                 own folder
#   scripts/setup.sh --fuzz       the kit's fuzz target only, built with clang, libFuzzer and
#                                 the same sanitizers in their own folder (scripts/fuzz.sh)
#
# TIRN_BUILD_DIR chooses the build folder (default: build/ in the repository);
# TIRN_SANITIZE_BUILD_DIR the sanitized one (default: build-asan/), TIRN_TSAN_BUILD_DIR the
# thread-sanitized one (default: build-tsan/), TIRN_FUZZ_BUILD_DIR the fuzzing one (default:
# build-fuzz/).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TIRN_BUILD_DIR:-$root/build}"
configure=()
target=all
if [ "${1:-}" = "--sanitize" ]; then
    build="${TIRN_SANITIZE_BUILD_DIR:-$root/build-asan}"
    configure=(-DTIRN_SANITIZE=ON -DTIRN_BUILD_EXAMPLES=OFF -DTIRN_INSTALL=OFF -DTIRN_BUILD_BENCHMARKS=OFF
               -DTIRN_BUILD_PYTHON=OFF)
    target=unit-tests
elif [ "${1:-}" = "--tsan" ]; then
    build="${TIRN_TSAN_BUILD_DIR:-$root/build-tsan}"
    configure=(-DTIRN_SANITIZE_THREAD=ON -DTIRN_BUILD_EXAMPLES=OFF -DTIRN_INSTALL=OFF
               -DTIRN_BUILD_BENCHMARKS=OFF -DTIRN_BUILD_PYTHON=OFF)
    target=unit-tests
elif [ "${1:-}" = "--fuzz" ]; then
    build="${TIRN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
    configure=(-DCMAKE_CXX_COMPILER=clang++ -DTIRN_BUILD_FUZZ=ON -DTIRN_BUILD_PROGRAM=OFF
               -DTIRN_BUILD_TESTS=OFF -DTIRN_BUILD_EXAMPLES=OFF -DTIRN_INSTALL=OFF
               -DTIRN_BUILD_BENCHMARKS=OFF -DTIRN_BUILD_PYTHON=OFF)
    target=tirn-fuzz
elif [ $# -gt 0 ]; then
    echo "usage: scripts/setup.sh [--sanitize | --tsan | --fuzz]" >&2
    exit 2
fi
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tirn"

packages=(
    build-essential cmake pkg-config
    libopencv-dev libopencv-contrib-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
    xvfb xauth xdotool x11-utils imagemagick twm ffmpeg
    python3 python3-dev python3-numpy python3-opencv python3-pytest pybind11-dev
    python3-pip python3-venv python3-setuptools python3-wheel python3-build
    file help2man lintian
)
# libFuzzer's runtime comes with clang's runtime libraries, which clang only recommends.
if [ "$target" = tirn-fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

say() { printf 'setup: %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        say "need root (or sudo) to run: $*"
        return 1
    fi
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# The fuzz target is the kit alone: it needs no video.
videos=()
if [ "$target" != tirn-fuzz ]; then
    # The default video is made from OpenCV's pedestrian sample clip, which Debian ships in
    # opencv-doc. Two files of that package are enough, so they are unpacked, not installed.
    sample_path="usr/share/doc/opencv-doc/examples/data/vtest.avi"
    sample=""
    if [ -f "/$sample_path" ]; then
        sample="/$sample_path"
    elif [ -f "$cache/vtest.avi" ]; then
        sample="$cache/vtest.avi"
    else
        say "fetching the sample clip (package opencv-doc)"
        work="$(mktemp -d)"
        chmod 755 "$work"
        if (cd "$work" && { apt-get download opencv-doc >/dev/null 2>&1 ||
                { as_root apt-get update -qq && apt-get download opencv-doc >/dev/null 2>&1; }; }) &&
            dpkg-deb --fsys-tarfile "$work"/opencv-doc_*.deb |
                tar -x -C "$work" "./$sample_path" "./${sample_path%vtest.avi}Megamind_bugy.avi"; then
            mkdir -p "$cache"
            mv "$work/$sample_path" "$cache/vtest.avi"
            mv "$work/${sample_path%vtest.avi}Megamind_bugy.avi" "$cache/Megamind_bugy.avi"
            sample="$cache/vtest.avi"
        else
            say "opencv-doc cannot be had here: the default video will be a synthetic clip"
        fi
        rm -rf "$work"
    fi

    # The damaged clip comes with the pedestrian clip; its tests are skipped without it.
    damaged="${sample%vtest.avi}Megamind_bugy.avi"
    [ -n "$sample" ] && [ -f "$damaged" ] || damaged=""
    videos=(-DTIRN_SAMPLE_VIDEO="$sample" -DTIRN_DAMAGED_VIDEO="$damaged")
fi

cmake -S "$root" -B "$build" "${videos[@]}" "${configure[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$target"
