"""The release, defined once, in the project's CMakeLists.txt: building the
distribution (setup.py) writes it into the installed copy of this file; in a
checkout it is read from there."""

import os
import re
from typing import Optional

_BUILT: Optional[str] = None


def cmake_release(cmakelists: str) -> str:
    """The VERSION of the project() call of a CMakeLists.txt."""
    with open(cmakelists, encoding="utf-8") as f:
        found = re.search(r"^project\(\s*kvlwk3db\s+VERSION\s+([0-9.]+)", f.read(), re.M)
    if found is None:
        raise RuntimeError(cmakelists + " has no project(kvlwk3db VERSION ...)")
    return found.group(1)


def _checkout() -> str:
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")


__version__: str = _BUILT or cmake_release(_checkout())
