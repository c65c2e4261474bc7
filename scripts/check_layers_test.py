#!/usr/bin/env python3
"""The layer check's rules over a small made-up tree: what each rule lets through
and what it refuses."""
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

_path = str(pathlib.Path(__file__).with_name("check-layers"))
_spec = importlib.util.spec_from_loader("check_layers", importlib.machinery.SourceFileLoader("check_layers", _path))
layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layers)


class FolderOrder(unittest.TestCase):
    def setUp(self):
        self.saved = (layers.FOLDER_LEVELS, layers.FOLDER_RANK, layers.FOLDER_EXCEPTIONS)
        layers.FOLDER_LEVELS = {"ziroraraz": [["."], ["low"], ["left", "right"], ["mid/inner"], ["mid"], ["top"]]}
        layers.FOLDER_RANK = layers.rank_of(layers.FOLDER_LEVELS)
        layers.FOLDER_EXCEPTIONS = {}

    def tearDown(self):
        layers.FOLDER_LEVELS, layers.FOLDER_RANK, layers.FOLDER_EXCEPTIONS = self.saved

    def problems(self, path, include):
        return layers.find_problems([path], lambda _: f'#include "{include}"\n')

    def test_cases(self):
        # (file, what it includes, whether the check refuses it)
        cases = [
            ("ziroraraz/top/a.cpp", "ziroraraz/low/b.hpp", False),
            ("ziroraraz/low/a.cpp", "ziroraraz/low/deeper/b.hpp", False),
            ("ziroraraz/low/a.cpp", "ziroraraz/a.hpp", False),
            ("ziroraraz/a.cpp", "ziroraraz/low/b.hpp", True),
            ("ziroraraz/low/a.cpp", "ziroraraz/top/b.hpp", True),
            ("ziroraraz/left/a.cpp", "ziroraraz/right/b.hpp", True),
            ("ziroraraz/right/a.cpp", "ziroraraz/left/b.hpp", True),
            # A folder named with its parent ranks apart from the parent.
            ("ziroraraz/mid/a.cpp", "ziroraraz/mid/inner/b.hpp", False),
            ("ziroraraz/mid/inner/a.cpp", "ziroraraz/mid/b.hpp", True),
            ("ziroraraz/mid/other/a.cpp", "ziroraraz/mid/inner/b.hpp", False),
            # Modules keep their own order: a module below is always open.
            ("ziroraraz/low/a.cpp", "base/x.hpp", False),
            ("ziroraraz/low/a.cpp", "engine/x.hpp", True),
        ]
        for path, include, refused in cases:
            with self.subTest(path=path, include=include):
                self.assertEqual(bool(self.problems(path, include)), refused)

    def test_every_file_lives_in_a_listed_folder(self):
        found = self.problems("ziroraraz/elsewhere/a.cpp", "ziroraraz/low/b.hpp")
        self.assertEqual(len(found), 1)
        self.assertIn("live in one of the folders ., low, left, right", found[0])

    def test_a_module_without_its_own_folder_is_refused_there(self):
        layers.FOLDER_LEVELS = {"ziroraraz": [["low"], ["top"]]}
        layers.FOLDER_RANK = layers.rank_of(layers.FOLDER_LEVELS)
        self.assertTrue(self.problems("ziroraraz/a.cpp", "ziroraraz/low/b.hpp"))

    def test_an_exception_allows_its_one_pair(self):
        layers.FOLDER_EXCEPTIONS = {("ziroraraz", "low", "top"): "a reason"}
        self.assertFalse(self.problems("ziroraraz/low/a.cpp", "ziroraraz/top/b.hpp"))
        self.assertTrue(self.problems("ziroraraz/low/a.cpp", "ziroraraz/mid/b.hpp"))

    def test_the_finding_names_file_line_and_include(self):
        found = layers.find_problems(["ziroraraz/low/a.cpp"], lambda _: '// x\n#include "ziroraraz/top/b.hpp"\n')
        self.assertEqual(found, ["ziroraraz/low/a.cpp:2: includes ziroraraz/top/b.hpp, but ziroraraz/low comes "
                                 "before ziroraraz/top"])


class KeptHeaders(unittest.TestCase):
    def test_a_kept_header_is_refused_to_its_module_only(self):
        def problems(path, include):
            return layers.find_problems([path], lambda _: f'#include "{include}"\n')

        self.assertEqual(problems("server/routes/a.cpp", "engine/settings/state_lock.hpp"),
                         ["server/routes/a.cpp:1: includes engine/settings/state_lock.hpp, but the engine's state "
                          "lock is taken inside engine operations"])
        self.assertTrue(problems("server/a_test.cpp", "engine/jobs/run_blocking.hpp"))
        self.assertFalse(problems("server/routes/a.cpp", "engine/settings/settings_service.hpp"))
        self.assertFalse(problems("engine/goals/a.cpp", "engine/settings/state_lock.hpp"))
        self.assertFalse(problems("apps/desktop/a.cpp", "engine/jobs/run_blocking.hpp"))


if __name__ == "__main__":
    sys.exit(unittest.main())
