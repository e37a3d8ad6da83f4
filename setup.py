# Builds the module tirn with the project's own CMake build, for the interpreter that runs
# this (a venv's too), and puts the module and its stub tirn.pyi into the wheel. The version
# is the project's (CMakeLists.txt); the rest of the metadata is in pyproject.toml.
#
# Environment: CMAKE_ARGS, more options for CMake's configure step (a compiler launcher,
# say); CMAKE_BUILD_PARALLEL_LEVEL, the jobs of the build; TIRN_PIP_BUILD_DIR, the folder
# for setuptools' and CMake's work (default: build-pip/ in the source tree, since build/ is
# the project's own build folder).
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
WORK = Path(os.environ.get("TIRN_PIP_BUILD_DIR", ROOT / "build-pip")).resolve()
WORK.mkdir(parents=True, exist_ok=True)


def project_version():
    found = re.search(r"project\(tirn VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if not found:
        sys.exit("setup.py: no version in CMakeLists.txt's project()")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = WORK / "cmake"
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             f"-DPython3_EXECUTABLE={sys.executable}", "-DTIRN_BUILD_PYTHON=ON",
             "-DTIRN_BUILD_PROGRAM=OFF", "-DTIRN_BUILD_TESTS=OFF", "-DTIRN_BUILD_EXAMPLES=OFF",
             "-DTIRN_BUILD_BENCHMARKS=OFF", "-DTIRN_INSTALL=OFF",
             *shlex.split(os.environ.get("CMAKE_ARGS", ""))],
            check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "tirn-python", "-j", jobs],
                       check=True)
        module = Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(build / "python" / module.name, module)
        shutil.copyfile(ROOT / "python" / "tirn.pyi", module.with_name("tirn.pyi"))


setup(
    version=project_version(),
    ext_modules=[Extension("tirn", sources=[])],
    packages=[],  # the module is the extension alone: no Python package to find
    py_modules=[],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(WORK / "setuptools")},
             "egg_info": {"egg_base": str(WORK)}},
    zip_safe=False,
)
