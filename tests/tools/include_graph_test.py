#!/usr/bin/python3
"""scripts/check_include_graph on small made-up trees: which edges it lets through,
which it refuses, and that an exception lets exactly its own edge through."""
import io
import os
import sys
import tempfile
import unittest
from importlib.machinery import SourceFileLoader
from importlib.util import module_from_spec, spec_from_loader

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = SourceFileLoader("check_include_graph", os.path.join(HERE, "..", "..", "scripts", "check_include_graph"))
check_graph = module_from_spec(spec_from_loader(_loader.name, _loader))
_loader.exec_module(check_graph)

# A tiny tree: one type per folder, each header on its own.
BASE = {
    "platform/core/Log.h": "#pragma once\nclass Log {};\n",
    "platform/scene/Node.h": '#pragma once\n#include "platform/core/Log.h"\nclass Node {};\n',
    "platform/physics/Collider.h": '#pragma once\n#include "platform/scene/Node.h"\nclass Collider : public Node {};\n',
    "foundation/Base.h": '#pragma once\n#include "platform/scene/Node.h"\nclass Base {};\n',
    "merge/Grid.h": '#pragma once\n#include "foundation/Base.h"\nclass Grid : public Base {};\n',
    "forge/Slot.h": '#pragma once\n#include "merge/Grid.h"\nclass Slot {};\n',
    "flow/Game.h": '#pragma once\n#include "forge/Slot.h"\nclass Game {};\n',
    "battle/Map.h": '#pragma once\n#include "flow/Game.h"\nstruct Map final : Base {};\n',
}

# (what the case shows, extra files, exceptions, expected exit, text expected in the output)
CASES = [
    ("downward includes and forward declarations pass",
     {"battle/Shot.h": "#pragma once\nnamespace Q { class Grid; class Node; }\n"}, {}, 0, "layer order holds"),
    ("an include of a higher layer fails",
     {"merge/Bad.cpp": '#include "forge/Slot.h"\n'}, {}, 1, "merge/Bad.cpp:1: include of forge/Slot.h (forge)"),
    ("a forward declaration of a higher layer's type fails like its include",
     {"flow/Menu.h": "#pragma once\n\nnamespace Q {\nclass Map;\n}\n"}, {}, 1,
     "flow/Menu.h:4: forward declaration of Map (battle)"),
    ("a struct declared ahead counts too",
     {"foundation/Cache.h": "#pragma once\nstruct Map;\n"}, {}, 1, "forward declaration of Map (battle)"),
    ("a declaration in a comment or an enum class is no edge",
     {"merge/Note.h": "#pragma once\n// class Map;\n/* class Game; */\nenum class Game;\n"}, {}, 0, "layer order holds"),
    ("a name the folder defines itself is its own",
     {"merge/Map.h": "#pragma once\nclass Map;\nclass Map {};\n"}, {}, 0, "layer order holds"),
    ("a library's type is no edge",
     {"merge/Lib.h": "#pragma once\nclass btRigidBody;\n"}, {}, 0, "layer order holds"),
    ("the engine reaching the game fails",
     {"platform/scene/Hook.h": '#pragma once\n#include "flow/Game.h"\n'}, {}, 1, "the engine (platform/scene)"),
    ("a folder with no place in the order fails",
     {"extra/Thing.h": '#pragma once\n#include "merge/Grid.h"\n'}, {}, 1, "extra/ has no place"),
    ("an engine loop hidden behind a forward declaration fails",
     {"platform/scene/Component.h": "#pragma once\nclass Collider;\n"}, {}, 1,
     "include loop between: platform/physics, platform/scene"),
    ("an exception lets its own edge through",
     {"flow/Menu.h": "#pragma once\nclass Map;\n"}, {("flow/Menu.h", "Map"): "to remove: test"}, 0,
     "1 exceptions (1 seams still to remove)"),
    ("an exception for one file does not cover another file with the same edge",
     {"flow/Menu.h": "#pragma once\nclass Map;\n", "flow/Win.h": "#pragma once\nclass Map;\n"},
     {("flow/Menu.h", "Map"): "to remove: test"}, 1, "flow/Win.h:2: forward declaration of Map"),
    ("an exception also breaks an engine loop",
     {"platform/scene/Component.h": "#pragma once\nclass Collider;\n"},
     {("platform/scene/Component.h", "Collider"): "seam: test"}, 0, "layer order holds"),
    ("a header included twice in one file fails (what a merge leaves)",
     {"merge/Twice.cpp": '#include "foundation/Base.h"\n#include "merge/Grid.h"\n#include "foundation/Base.h"\n'},
     {}, 1, "merge/Twice.cpp:3: \"foundation/Base.h\" included again (first on line 1)"),
    ("a library header included twice fails too",
     {"merge/Std.cpp": "#include <vector>\n#include <map>\n#include <vector>\n"}, {}, 1,
     "merge/Std.cpp:3: <vector> included again"),
    ("an include repeated inside an #if after the same include outside it fails",
     {"merge/Inner.cpp": '#include <cstdio>\n#ifdef X\n#include <cstdio>\n#endif\n'}, {}, 1,
     "merge/Inner.cpp:3: <cstdio> included again"),
    ("one header in each branch of an #if/#else, or in two separate #if blocks, is no repeat",
     {"merge/Branches.cpp": '#ifdef X\n#include <cstdio>\n#else\n#include <cstdio>\n#endif\n'
                            '#if Y\n#include <map>\n#endif\n#if Z\n#include <map>\n#endif\n',
      "merge/Commented.cpp": '#include <map>\n// #include <map>\n'}, {}, 0, "layer order holds"),
    ("an exception nothing uses is reported, not failed",
     {}, {("flow/Gone.h", "Map"): "to remove: test"}, 0, "exception no longer needed"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class IncludeGraphTest(unittest.TestCase):
    def test_cases(self):
        for what, extra, exceptions, status, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**BASE, **extra})
                out = io.StringIO()
                got = check_graph.check(root, exceptions=exceptions, out=out)
                self.assertEqual(got, status, out.getvalue())
                self.assertIn(expected, out.getvalue())

    def test_the_real_tree_holds(self):
        out = io.StringIO()
        self.assertEqual(check_graph.check(os.path.join(HERE, "..", "..", "src"), out=out), 0, out.getvalue())


if __name__ == "__main__":
    unittest.main(verbosity=2)
