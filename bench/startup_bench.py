#!/usr/bin/env python3
"""Start-up of KIVEL to its first full screen, whole process, in a pty.

Times, over several runs, from starting the program until the last text of
its first full frame has been written to the terminal:
  main     a configured copy on an empty note directory, until the category
           line ("Intermingled") of the main screen arrives;
  floor    the same program unconfigured, until its Configuration Notice
           ("TERMINATE") arrives: the same binary, terminal set-up and first
           frame, without the note directory, categories and note windows;
  ncursesw a minimal C++ ncursesw program filling the screen ("FLOOR-READY").
Also the peak memory (VmHWM) of the main screen and of that program, read
as their frames have arrived. Prints the medians and their ratios.
"""
import fcntl
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time


def peak_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def first_frame_ms(argv, env, marker, timeout=10.0, peaks=None):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                            start_new_session=True, close_fds=True)
    os.close(slave)
    seen = b""
    elapsed = None
    deadline = start + timeout
    try:
        while time.perf_counter() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            if marker in seen:
                elapsed = (time.perf_counter() - start) * 1000.0
                if peaks is not None:
                    time.sleep(0.05)   # the frame drawn, the program waits for a key
                    peaks.append(peak_kb(proc.pid))
                break
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        os.close(master)
    if elapsed is None:
        raise SystemExit(f"no first frame from {argv[0]} (marker {marker!r} not seen)")
    return elapsed


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: startup_bench.py KIVEL SETOPT FLOOR")
    kivel, setopt, floor = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(os.environ.get("KIVEL_BENCH_RUNS", "30"))
    with tempfile.TemporaryDirectory() as tmp:
        drive_c = os.path.join(tmp, "c")
        os.makedirs(os.path.join(drive_c, "notes"))
        kv = os.path.join(tmp, "kv")
        subprocess.run([setopt, kivel, kv, "--note-dir", "C:\\NOTES\\"], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", KIVEL_DRIVE_C=drive_c)
        main_ms, floor_ms, curses_ms, main_kb, curses_kb = [], [], [], [], []
        for _ in range(runs):   # interleaved, so all see the same machine
            main_ms.append(first_frame_ms([kv], env, b"Intermingled", peaks=main_kb))
            floor_ms.append(first_frame_ms([kivel], env, b"TERMINATE"))
            curses_ms.append(first_frame_ms([floor], env, b"FLOOR-READY", peaks=curses_kb))
            # The configured copy made kivel.cat; each run starts from an empty directory.
            for name in os.listdir(os.path.join(drive_c, "notes")):
                os.remove(os.path.join(drive_c, "notes", name))
    m, f = statistics.median(main_ms), statistics.median(floor_ms)
    print(f"runs: {runs}")
    print(f"main screen, empty note directory: median {m:.2f} ms (min {min(main_ms):.2f})")
    print(f"floor, Configuration Notice:       median {f:.2f} ms (min {min(floor_ms):.2f})")
    c = statistics.median(curses_ms)
    mk, ck = statistics.median(main_kb), statistics.median(curses_kb)
    print(f"minimal ncursesw program:          median {c:.2f} ms (min {min(curses_ms):.2f})")
    print(f"ratio main/floor: {m / f:.2f}  (difference {m - f:.2f} ms)")
    print(f"ratio main/ncursesw: {m / c:.2f}  (difference {m - c:.2f} ms)")
    print(f"peak memory at the menu: {mk / 1024:.2f} MB, ncursesw program {ck / 1024:.2f} MB, "
          f"ratio {mk / ck:.2f}")


if __name__ == "__main__":
    main()
