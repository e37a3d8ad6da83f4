#!/usr/bin/env bash
# The module through pip, from the source tree, as the README tells: installed into a venv
# made with --system-site-packages (numpy and cv2 are Debian's), imported from outside the
# trees with its metadata and stub, uninstalled cleanly; then built as a wheel with
# `python3 -m build`. No package index is asked. CMAKE_ARGS goes to the module's build.
#
#   pip_test.sh SOURCE_DIR WORK_DIR PYTHON VERSION
set -euo pipefail
source="$1" work="$2" python="$3" version="$4"

say() { printf 'pip_test: %s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }
run() {  # run LOG COMMAND...: the command's output goes to LOG, shown when it fails
    local log="$1"
    shift
    "$@" >"$log" 2>&1 || { cat "$log"; fail "$*"; }
}

rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset PYTHONPATH
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1
# setuptools' and CMake's work: here, not in the source tree.
export TIRN_PIP_BUILD_DIR="$work/build"

say "pip install into a venv"
run "$work/venv.log" "$python" -m venv --system-site-packages "$work/venv"
venv="$work/venv/bin/python"
run "$work/install.log" "$venv" -m pip install --no-build-isolation "$source"

"$venv" -I - "$work/venv" "$version" <<'EOF'
import os
import sys
from importlib import metadata

import numpy as np
import tirn

venv, version = sys.argv[1:]
here = os.path.dirname(tirn.__file__)
assert here.startswith(venv + "/lib/"), f"tirn imported from {tirn.__file__}, not the venv"
assert os.path.isfile(os.path.join(here, "tirn.pyi")), "no stub beside the module"
assert metadata.version("tirn") == version, metadata.version("tirn")
assert any(r.split(";")[0].strip() == "numpy" for r in metadata.requires("tirn")), \
    metadata.requires("tirn")
files = {str(f) for f in metadata.files("tirn")}
assert "tirn.pyi" in files and any(f.startswith("tirn.") and f.endswith(".so") for f in files), files

frame = np.zeros((60, 120, 3), np.uint8)
tirn.rect(frame, 10, 10, 50, 30, 0xFF0000, 0x0000FF)  # filled blue
assert tuple(frame[25, 35]) == (255, 0, 0) and not frame[5, 5].any(), frame
print("pip_test: tirn", version, "from", tirn.__file__)
EOF

say "pip uninstall"
module="$("$venv" -I -c 'import tirn; print(tirn.__file__)')"
run "$work/uninstall.log" "$venv" -m pip uninstall -y tirn
[ ! -e "$module" ] && [ ! -e "$(dirname "$module")/tirn.pyi" ] || fail "files left after uninstall"
# Debian's python3-tirn may be there beside (the venv sees the system's modules): only the
# venv's copy must be gone.
left="$("$venv" -I -c 'import importlib.util as u; s = u.find_spec("tirn"); print(s.origin if s else "")')"
case "$left" in "$work/venv/"*) fail "tirn still imports from the venv: $left" ;; esac

say "a wheel with python3 -m build"
run "$work/wheel.log" "$python" -m build --no-isolation --wheel --outdir "$work/dist" "$source"
"$python" -I - "$work/dist" "$version" <<'EOF'
import glob
import sys
import zipfile

dist, version = sys.argv[1:]
wheels = glob.glob(f"{dist}/tirn-{version}-cp3*-linux_*.whl")
assert len(wheels) == 1, glob.glob(f"{dist}/*")
names = zipfile.ZipFile(wheels[0]).namelist()
assert "tirn.pyi" in names and any(n.startswith("tirn.") and n.endswith(".so") for n in names), names
metadata = zipfile.ZipFile(wheels[0]).read(f"tirn-{version}.dist-info/METADATA").decode()
assert "Requires-Dist: numpy" in metadata, metadata
print("pip_test:", wheels[0].rsplit("/", 1)[1], "holds", ", ".join(sorted(names)))
EOF
