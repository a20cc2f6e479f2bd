#!/usr/bin/env python3
"""The exchange commands of KIVEL against programs doing the same work.

Each pair runs alternately, each run on a fresh copy of its data (made
before the clock starts); the medians and their ratio are printed:
  --import-ics of 10,000 events over 300 days  against  calcurse -i
  --import-vcf of 10,000 cards                 against  abook --convert
  --export-ics of 1,000 and of 100,000 notes   against  calcurse --export=ical
                                                        of as many appointments
"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("KIVEL_BENCH_RUNS", "11"))
DAYS = 300
FIRST = datetime.date(2027, 3, 1)


def need(program):
    if shutil.which(program) is None:
        sys.exit(f"{program} is not installed (scripts/install-deps.sh --tests installs it)")


def events(count, timed):
    """An iCalendar file of count events, spread over DAYS days."""
    out = ["BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KIVEL bench//EN\r\n"]
    for i in range(count):
        day = (FIRST + datetime.timedelta(days=i % DAYS)).strftime("%Y%m%d")
        when = (f"DTSTART:{day}T090000\r\nDTEND:{day}T091500\r\n" if timed
                else f"DTSTART;VALUE=DATE:{day}\r\n")
        out.append(f"BEGIN:VEVENT\r\nUID:event{i}@bench\r\nDTSTAMP:20270101T000000Z\r\n{when}"
                   f"SUMMARY:Event number {i} of the bench\r\nEND:VEVENT\r\n")
    out.append("END:VCALENDAR\r\n")
    return "".join(out)


def cards(count):
    out = []
    for i in range(count):
        name = "Person " + "".join(chr(ord("a") + i // 26 ** k % 26) for k in range(3))
        out.append(f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:{name}\r\nN:{name};;;;\r\n"
                   f"TEL;TYPE=WORK:555-{1000 + i}\r\nEND:VCARD\r\n")
    return "".join(out)


def note_files(directory, count):
    """count notes over DAYS days, one file a day, in category AA."""
    per_day = {}
    for i in range(count):
        per_day.setdefault(i % DAYS, []).append(f"Note number {i} of the bench\r\n...\r\n")
    for day, blocks in per_day.items():
        date = FIRST + datetime.timedelta(days=day)
        name = f"AA{date.month:02d}{date.day:02d}{date.year % 100:02d}.NT3"
        with open(os.path.join(directory, name), "w", newline="") as f:
            f.write("".join(blocks))


def timed(argv, env=None, setup=None):
    """Milliseconds of one run of argv, its output thrown away; setup first, untimed."""
    if setup:
        setup()
    start = time.perf_counter()
    done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    ms = (time.perf_counter() - start) * 1000
    if done.returncode != 0:
        sys.exit(f"{argv[0]} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return ms


def pair(label, ours, theirs, peer):
    kv, other = [], []
    for _ in range(RUNS):
        kv.append(ours())
        other.append(theirs())
    a, b = statistics.median(kv), statistics.median(other)
    print(f"  {label:34s} kv {a:8.1f} ms   {peer:22s} {b:8.1f} ms   ratio {a / b:5.2f}   (goal: at most 1.00)")
    return a / b


def main():
    build = sys.argv[1]
    need("calcurse")
    need("abook")
    work = tempfile.mkdtemp(prefix="kivel-exchange-")
    try:
        kv = os.path.join(work, "kv")
        subprocess.run([os.path.join(build, "setopt"), os.path.join(build, "kivel"), kv,
                        "--note-dir", "C:\\NOTES\\"], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(build, "kivel-ical.so"), work)
        drive = os.path.join(work, "c")
        notes = os.path.join(drive, "notes")
        env = dict(os.environ, KIVEL_DRIVE_C=drive)
        cal = os.path.join(work, "cal")

        def fresh(path):
            def make():
                shutil.rmtree(path, ignore_errors=True)
                os.makedirs(path)
            return make

        print(f"exchange commands, median of {RUNS} alternated runs each")
        ics = os.path.join(work, "events.ics")
        with open(ics, "w", newline="") as f:
            f.write(events(10000, timed=False))
        pair("--import-ics, 10,000 events",
             lambda: timed([kv, "--import-ics", ics], env, fresh(notes)),
             lambda: timed(["calcurse", "-D", cal, "-i", ics], setup=fresh(cal)), "calcurse -i")

        vcf = os.path.join(work, "cards.vcf")
        with open(vcf, "w", newline="") as f:
            f.write(cards(10000))
        book = os.path.join(work, "addressbook")

        def no_book():  # abook writes no file that is there already
            if os.path.exists(book):
                os.remove(book)
        pair("--import-vcf, 10,000 cards",
             lambda: timed([kv, "--import-vcf", vcf], env, fresh(notes)),
             lambda: timed(["abook", "--convert", "--informat", "vcard", "--infile", vcf,
                            "--outformat", "abook", "--outfile", book], setup=no_book), "abook --convert")

        for count in (1000, 100000):
            fresh(notes)()
            note_files(notes, count)
            fresh(cal)()
            apts = os.path.join(work, "apts.ics")
            with open(apts, "w", newline="") as f:
                f.write(events(count, timed=True))
            subprocess.run(["calcurse", "-D", cal, "-i", apts], check=True, stdout=subprocess.DEVNULL)
            pair(f"--export-ics, {count:,} notes",
                 lambda: timed([kv, "--export-ics"], env),
                 lambda: timed(["calcurse", "-D", cal, "--export=ical"]), "calcurse --export=ical")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
