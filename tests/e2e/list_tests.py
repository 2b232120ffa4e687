"""Lists the unittest cases of one test module as CLASS.METHOD, one a line, for CMake.

The module is read, not imported (it reads the programs' paths from the environment when it is
imported): every class of the module that derives from a TestCase, directly or through another
class of the module, with its methods named test*, its bases' included, as unittest would run them.

Usage: list_tests.py MODULE.py
"""

import ast
import sys


def base_names(node):
    for base in node.bases:
        if isinstance(base, ast.Name):
            yield base.id
        elif isinstance(base, ast.Attribute):
            yield base.attr


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        tree = ast.parse(f.read(), sys.argv[1])
    methods = {}  # test classes of the module, in order, with their test methods
    for node in tree.body:
        if not isinstance(node, ast.ClassDef):
            continue
        bases = list(base_names(node))
        if not any(b.endswith("TestCase") or b in methods for b in bases):
            continue
        names = [m for b in bases for m in methods.get(b, [])]
        for item in node.body:
            if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) \
                    and item.name.startswith("test") and item.name not in names:
                names.append(item.name)
        methods[node.name] = names
    for cls, names in methods.items():
        for name in names:
            print(f"{cls}.{name}")


if __name__ == "__main__":
    main()
