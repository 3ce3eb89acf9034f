#!/usr/bin/env python3
"""The include check of the house: each case plants one include in a small
tree and expects the check to pass or to name the offending line."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), '..', '..', 'cmake', 'check_layers.py')

# (file that includes, what it includes, whether the house stays one-way)
CASES = [
    ('src/engine/run.cpp', 'format/layout.h', True),
    ('src/wizard/pages.cpp', 'engine/progress.h', True),
    ('src/app/winmain.cpp', 'os/win32/process.h', True),
    ('src/ui/win32/peer.cpp', 'base/win32/windows_api.h', True),
    ('src/os/sim/sim.cpp', 'os/os.h', True),
    ('tools/pkgtool/main.cpp', 'format/layout.h', True),
    ('src/engine/run.cpp', 'app/setup_state.h', False),
    ('src/format/layout.cpp', 'os/os.h', False),
    ('src/os/os.cpp', 'ui/backend.h', False),
    ('src/ui/form.cpp', 'engine/progress.h', False),
    ('src/engine/run.cpp', 'wizard/pages.h', False),
    ('src/wizard/pages.cpp', 'app/startup.h', False),
    ('src/engine/run.cpp', 'os/win32/process.h', False),
    ('src/wizard/pages.cpp', 'ui/win32/backend.h', False),
    ('src/engine/run.cpp', 'os/sim/sim.h', False),
    ('tools/pkgtool/main.cpp', 'engine/macros.h', False),
    ('tools/pkgtool/main.cpp', 'os/os.h', False),
    ('src/uninstall/removal_run.cpp', 'format/uninstall_log_reader.h', True),
    ('src/uninstall/removal_run.cpp', 'ui/form.h', True),
    ('src/app/uninstall_winmain.cpp', 'os/win32/process.h', True),
    ('src/app/uninstall_winmain.cpp', 'ui/win32/backend.h', True),
    ('src/app/uninstall_winmain.cpp', 'uninstall/uninstall_program.h', True),
    ('src/uninstall/removal_run.cpp', 'engine/macros.h', False),
    ('src/uninstall/removal_run.cpp', 'wizard/wizard.h', False),
    ('src/uninstall/removal_run.cpp', 'os/win32/process.h', False),
    ('src/uninstall/removal_run.cpp', 'os/sim/sim.h', False),
    ('src/engine/run.cpp', 'uninstall/removal_run.h', False),
    ('src/wizard/wizard.cpp', 'uninstall/uninstall_program.h', False),
    ('src/uninstall/removal_run.cpp', 'app/startup.h', False),
]


def run_case(includer, included):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, includer)
        os.makedirs(os.path.dirname(path))
        with open(path, 'w') as f:
            f.write('#include <vector>\n#include "%s"\n' % included)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    failures = 0
    for includer, included, one_way in CASES:
        code, out = run_case(includer, included)
        named = '%s:2:' % includer in out
        ok = (code == 0 and not out) if one_way else (code == 1 and named)
        if not ok:
            failures += 1
            print('FAILED: %s including "%s": exit %d, output %r' % (includer, included, code, out))
    real = subprocess.run([sys.executable, CHECK, os.path.join(os.path.dirname(__file__), '..', '..')],
                          capture_output=True, text=True)
    if real.returncode != 0:
        failures += 1
        print('FAILED: the project itself:\n' + real.stdout)
    print('%d cases, %d failed' % (len(CASES) + 1, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
