#!/usr/bin/env python3
"""The layer check against small source trees: each case lays out a tree,
runs cmake/check_layers.py over it and compares the outcome."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "cmake" / "check_layers.py"

BASE = {
    "platform/Shell.h": "",
    "core/Logger.h": '#include "Shell.h"\n',
    "serial/Bus.h": '#include "Logger.h"\n',
    "units/Units.h": '#include "Logger.h"\n',
    "connectors/xml/Connector.h": '#include "Logger.h"\n',
    "connectors/common/Http.h": "",
    "hub/Hub.h": '#include "Bus.h"\n#include "Connector.h"\n',
    "gui/mainwindow/Window.h": '#include "Hub.h"\n#include <QWidget>\n#include "ui_Window.h"\n',
}

CASES = [
    # name, extra files, exceptions, expected exit, expected text
    ("clean tree", {}, "", 0, ""),
    ("upward include", {"core/Settings.cpp": '#include "Hub.h"\n'}, "", 1, "includes Hub.h (hub) upwards"),
    ("sideways include", {"units/Records.cpp": '#include "Bus.h"\n'}, "", 1, "includes Bus.h (serial) sideways"),
    ("connector sees the bus", {"connectors/xml/Job.cpp": '#include "Bus.h"\n'}, "", 1,
     "into a folder it may not see"),
    ("connectors share their floor", {"connectors/xml/Job.cpp": '#include "Http.h"\n'}, "", 0, ""),
    ("listed exception", {"units/Records.cpp": '#include "Bus.h"\n'}, "units/Records.cpp -> Bus.h\n", 0, ""),
    ("exception no longer occurs", {}, "units/Records.cpp -> Bus.h\n", 1, "no longer occurs"),
    ("two headers, one base name", {"hub/Logger.h": ""}, "", 1, "share the base name Logger.h"),
    ("folder on no floor", {"misc/Thing.h": ""}, "", 1, "src/misc is on no floor"),
    ("web view sees the hub", {"web/WebServer.h": '#include "Hub.h"\n'}, "", 0, ""),
    ("window and web never see each other", {"web/WebServer.h": '#include "Window.h"\n'}, "", 1,
     "includes Window.h (gui) sideways"),
    ("hub includes the web", {"web/WebServer.h": "", "hub/Start.cpp": '#include "WebServer.h"\n'}, "", 1,
     "includes WebServer.h (web) upwards"),
]


class LayerCheck(unittest.TestCase):
    def run_case(self, extra, exceptions):
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            for name, text in {**BASE, **extra}.items():
                path = src / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            listed = pathlib.Path(tmp) / "exceptions.txt"
            listed.write_text(exceptions)
            stamp = pathlib.Path(tmp) / "stamp"
            done = subprocess.run([sys.executable, str(CHECK), str(src), str(listed), str(stamp)],
                                  capture_output=True, text=True, timeout=60)
            return done.returncode, done.stderr, stamp.exists()

    def test_cases(self):
        for name, extra, exceptions, code, text in CASES:
            with self.subTest(name):
                got, err, stamped = self.run_case(extra, exceptions)
                self.assertEqual(got, code, err)
                self.assertIn(text, err)
                # The build sees success only through the stamp.
                self.assertEqual(stamped, code == 0)


LINK_CASES = [
    # name, target_link_libraries lines, expected exit, expected text
    ("links run down", "target_link_libraries(tarvex_hub_lib PUBLIC tarvex_core_lib)", 0, ""),
    ("engine links upwards", "target_link_libraries(tarvex_core_lib PUBLIC tarvex_hub_lib)", 1, "which is not below it"),
    ("connector links the bus", "target_link_libraries(tarvex_conn_lib PUBLIC tarvex_serial_lib)", 1,
     "connectors never see the bus or the units"),
    ("engine links widgets", "target_link_libraries(tarvex_hub_lib PUBLIC Qt6::Widgets)", 1, "engines have no windows"),
    ("window links widgets", "target_link_libraries(tarvex_gui_lib PUBLIC Qt6::Widgets tarvex_hub_lib)", 0, ""),
    ("web links the hub", "target_link_libraries(tarvex_web_lib PUBLIC tarvex_hub_lib)", 0, ""),
    ("hub links the web", "target_link_libraries(tarvex_hub_lib PUBLIC tarvex_web_lib)", 1, "which is not below it"),
    ("web links the window", "target_link_libraries(tarvex_web_lib PUBLIC tarvex_gui_lib)", 1, "which is not below it"),
]


class LayerLinks(unittest.TestCase):
    """The link rule is checked when the build is configured; a tiny project
    with one library per floor shows which links it refuses."""

    def test_cases(self):
        layers = CHECK.parent / "TarvexLayers.cmake"
        for name, links, code, text in LINK_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                libs = {"core": "tarvex_core_lib", "serial": "tarvex_serial_lib", "connectors/xml": "tarvex_conn_lib",
                        "hub": "tarvex_hub_lib", "gui/mainwindow": "tarvex_gui_lib",
                        "web": "tarvex_web_lib"}
                subdirs = []
                for folder, lib in libs.items():
                    path = root / "src" / folder
                    path.mkdir(parents=True)
                    (path / "a.c").write_text("int a_%s(void) { return 0; }\n" % lib)
                    (path / "CMakeLists.txt").write_text(f"add_library({lib} STATIC a.c)\n")
                    subdirs.append(f"add_subdirectory(src/{folder})")
                (root / "CMakeLists.txt").write_text("\n".join([
                    "cmake_minimum_required(VERSION 3.25)", "project(layers LANGUAGES C)",
                    "add_library(Qt6::Widgets INTERFACE IMPORTED)",
                    *subdirs, links, "set(TARVEX_LAYER_LINKS_ONLY ON)", f"include({layers})",
                    "tarvex_check_layer_links()", ""]))
                done = subprocess.run(["cmake", "-S", str(root), "-B", str(root / "build")],
                                      capture_output=True, text=True, timeout=120)
                self.assertEqual(done.returncode != 0, code != 0, done.stderr)
                self.assertIn(text, done.stderr)


if __name__ == "__main__":
    unittest.main()
