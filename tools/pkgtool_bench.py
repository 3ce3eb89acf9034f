#!/usr/bin/env python3
"""Prints the time and peak memory of pkgtool build and verify for a large payload.

The payload is one file (150 MB unless --megabytes says otherwise) of random
256 KiB pieces, each written four times, so that LZMA has work of both kinds.
Builds it with LZMA in the single-block layout and stored in the per-file
layout over three disks, then verifies each installer. Peak memory is the
child's maximum resident set size as the kernel reports it.

usage: tools/pkgtool_bench.py PKGTOOL [--megabytes N] [--keep DIR]
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import time


def high_water_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(command):
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = 0
    while child.poll() is None:
        peak = max(peak, high_water_kib(child.pid))
        time.sleep(0.02)
    elapsed = time.monotonic() - start
    if child.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed: {child.stderr.read().decode()}")
    return elapsed, peak / 1024


def write_payload(path, megabytes):
    with open(path, "wb") as out:
        for _ in range(megabytes):
            piece = os.urandom(256 * 1024)
            out.write(piece * 4)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pkgtool")
    parser.add_argument("--megabytes", type=int, default=150)
    parser.add_argument("--keep", help="work in this folder and keep it")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="pkgtool-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        payload = os.path.join(work, "payload.bin")
        write_payload(payload, args.megabytes)
        with open(os.path.join(work, "stub.exe"), "wb") as stub:
            stub.write(b"\0" * 1024)
        third = args.megabytes * 1024 * 1024 // 3
        layouts = {
            "lzma, single block": {},
            "stored, per-file over 3 disks": {"compression": "stored", "layout": "per-file", "disks": [third, third]},
        }
        print(f"payload: {args.megabytes} MB ({args.megabytes * 1024 * 1024} bytes)")
        for name, extra in layouts.items():
            manifest = {"files": [{"source": "payload.bin", "target": "@$&%04\\payload.bin"}], **extra}
            manifest_path = os.path.join(work, "manifest.json")
            with open(manifest_path, "w") as out:
                json.dump(manifest, out)
            installer = os.path.join(work, "setup.exe")
            seconds, mib = run([args.pkgtool, "build", manifest_path, os.path.join(work, "stub.exe"), installer])
            print(f"build  ({name}): {seconds:7.2f} s, peak memory {mib:7.1f} MiB")
            seconds, mib = run([args.pkgtool, "verify", installer])
            print(f"verify ({name}): {seconds:7.2f} s, peak memory {mib:7.1f} MiB")
    finally:
        if not args.keep:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
