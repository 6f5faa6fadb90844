"""The distribution's version from the project's CMakeLists.txt, which
defines it once, written into the built module."""

import importlib.util
import os

from setuptools import setup
from setuptools.command.build_py import build_py

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "kvlwk3db_version", os.path.join(HERE, "kvlwk3db", "_version.py"))
_version = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_version)
VERSION = _version.__version__


class BuildWithVersion(build_py):
    def run(self):
        super().run()
        built = os.path.join(self.build_lib, "kvlwk3db", "_version.py")
        with open(built, encoding="utf-8") as f:
            text = f.read()
        marked = "_BUILT: Optional[str] = None"
        if marked not in text:
            raise RuntimeError(built + " has no " + marked)
        with open(built, "w", encoding="utf-8") as f:
            f.write(text.replace(marked, "_BUILT: Optional[str] = %r" % VERSION))


setup(version=VERSION, cmdclass={"build_py": BuildWithVersion})
