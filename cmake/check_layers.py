#!/usr/bin/env python3
"""Fails when an include of src/ or tools/ points up the house.

Each folder of src/ may include itself and the folders below it, as the
libraries in src/CMakeLists.txt link them. The Win32 and simulated
implementations are included only by themselves, app/ (which holds both
programs' entries) and the tests; the package tool reaches the base and the package format only.
Usage: check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

# What each folder may include besides itself: the folders its library links,
# directly or through another.
BELOW = {
    'base': set(),
    'format': {'base'},
    'os': {'base'},
    'engine': {'base', 'format', 'os'},
    'ui': {'base'},
    'wizard': {'base', 'format', 'os', 'engine', 'ui'},
    'app': {'base', 'format', 'os', 'engine', 'ui', 'wizard', 'uninstall'},
    'uninstall': {'base', 'format', 'os', 'ui'},
    'tools': {'base', 'format'},
}
# Implementations behind an interface folder: the folder they implement may
# be included by them, and only these may include them.
IMPLEMENTATIONS = {
    'os/win32': {'os/win32', 'app'},
    'os/sim': {'os/sim'},
    'ui/win32': {'ui/win32', 'app'},
    'ui/headless': {'ui/headless'},
    'base/win32': {'base/win32', 'os/win32', 'ui/win32', 'app'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The house folder an src/-rooted path names: 'engine', 'os/win32', ..."""
    parts = path.split('/')
    if len(parts) < 2 or parts[0] not in BELOW:
        return None
    sub = '/'.join(parts[:2])
    return sub if sub in IMPLEMENTATIONS else parts[0]


def allowed(here, target):
    if target == here:
        return True
    if target in IMPLEMENTATIONS:
        return here in IMPLEMENTATIONS[target]
    return target in BELOW[here.split('/')[0]] or target == here.split('/')[0]


def main(root):
    problems = []
    for top in ('src', 'tools'):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith(('.h', '.hpp', '.c', '.cc', '.cpp')):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, os.path.join(root, top))
                here = 'tools' if top == 'tools' else folder_of(rel)
                if here is None:
                    continue
                with open(path, errors='replace') as f:
                    text = f.read()
                for line_no, target_path in ((text.count('\n', 0, m.start()) + 1, m.group(1))
                                             for m in INCLUDE.finditer(text)):
                    target = folder_of(target_path)
                    if target and not allowed(here, target):
                        problems.append('%s/%s:%d: %s may not include "%s"' %
                                        (top, rel, line_no, here, target_path))
    for p in problems:
        print(p)
    if problems:
        print('the house points one way: move the code down, or hand it in from above')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
