#!/usr/bin/env python3
"""Mutation testing of a room of the program: how many small faults its tests catch.

Each mutant is one small change to one line of a source file (a comparison turned round, an
operator swapped, a condition negated, a number doubled); the file is changed, the test
program rebuilt and the chosen tests run. A mutant is caught when a test fails (or times out),
survives when every test passes; one that does not build is left out of the figures. Every
file is restored after each mutant, and also when the script is interrupted.

    scripts/mutate.py                         the tracking room against its own unit tests
    scripts/mutate.py --sample 60 --seed 7    60 mutants drawn at random, the same each time
    scripts/mutate.py --list                  the mutants it would make, nothing run
    scripts/mutate.py --report docs/x.md      the figures and the survivors, in Markdown

The tests are the suites defined in the test files given (--test-files), run through ctest in
the build folder (--build, default build/, which must be built already). Run it apart from
the test command: it rebuilds the program's test binary once for each mutant.
"""

import argparse
import glob
import os
import random
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Binary operators as the repository's format writes them (a space on each side), so that
# templates' brackets, stream operators and pointers' arrows are never taken for them.
SWAPS = [
    (" < ", " <= "),
    (" <= ", " < "),
    (" > ", " >= "),
    (" >= ", " > "),
    (" == ", " != "),
    (" != ", " == "),
    (" && ", " || "),
    (" || ", " && "),
    (" + ", " - "),
    (" - ", " + "),
    (" * ", " / "),
    (" / ", " * "),
]
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\d*\.\d+|\d+)(?![\w.])")
NEGATED_CONDITION = re.compile(r"\b(if|while) \(!")
CONDITION = re.compile(r"\b(if|while) \((?!!)")


def code_of(line):
    """The line with its string and character literals blanked and its comment cut."""
    out, quote, i = [], None, 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            out.append(" " if c != quote else c)
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def mutants_of(path):
    """Every mutant of the file: (path, line number, column, old text, new text, kind)."""
    with open(path) as f:
        lines = f.read().split("\n")
    found = []
    in_comment = False
    for n, line in enumerate(lines):
        stripped = line.strip()
        if in_comment:
            in_comment = "*/" not in stripped
            continue
        if stripped.startswith("/*"):
            in_comment = "*/" not in stripped
            continue
        if not stripped or stripped.startswith("#"):
            continue
        code = code_of(line)
        for old, new in SWAPS:
            start = code.find(old)
            while start >= 0:
                found.append((path, n, start, old, new, "operator"))
                start = code.find(old, start + 1)
        for match in NUMBER.finditer(code):
            text = match.group(1)
            value = float(text)
            if value == 0:
                continue
            if "." in text:
                doubled = repr(value * 2)
            else:
                doubled = str(int(text) * 2)
            found.append((path, n, match.start(1), text, doubled, "number doubled"))
        for match in NEGATED_CONDITION.finditer(code):
            bang = match.end() - 1
            found.append((path, n, bang, "!", "", "condition negated"))
        for match in CONDITION.finditer(code):
            at = match.end()
            found.append((path, n, at, "", "!", "condition negated"))
    return found


def apply(mutant, original):
    path, n, column, old, new, _ = mutant
    lines = original.split("\n")
    line = lines[n]
    assert line[column : column + len(old)] == old
    if new == "!" and old == "":
        # Negate the whole condition: wrap what the parenthesis holds.
        lines[n] = line[:column] + "!(" + line[column:]
        close = lines[n].rfind(")")
        lines[n] = lines[n][:close] + ")" + lines[n][close:]
    else:
        lines[n] = line[:column] + new + line[column + len(old) :]
    return "\n".join(lines)


def suites_in(test_files):
    suites = set()
    for path in test_files:
        with open(path) as f:
            suites.update(re.findall(r"^TEST(?:_F|_P)?\((\w+),", f.read(), re.M))
    return sorted(suites)


def run(command, cwd, timeout):
    try:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=timeout, start_new_session=True)
        return done.returncode
    except subprocess.TimeoutExpired:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="*", help="sources to mutate (default app/tracking/*.cpp)")
    parser.add_argument("--test-files", nargs="*",
                        help="test sources whose suites are run (default tests/app/tracking/*.cpp)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the built folder")
    parser.add_argument("--target", default="tirn-video-tests", help="the test program to rebuild")
    parser.add_argument("--sample", type=int, default=0, help="this many mutants at random (0: all)")
    parser.add_argument("--seed", type=int, default=1, help="the random draw's seed")
    parser.add_argument("--timeout", type=float, default=120, help="seconds a test run may take")
    parser.add_argument("--jobs", type=int, default=4, help="tests run at once, and build jobs")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--report", help="write the figures and the survivors here (Markdown)")
    args = parser.parse_args()

    files = args.files or sorted(glob.glob(os.path.join(ROOT, "app/tracking/*.cpp")))
    test_files = args.test_files or sorted(glob.glob(os.path.join(ROOT, "tests/app/tracking/*.cpp")))
    mutants = [m for path in files for m in mutants_of(path)]
    if args.sample and args.sample < len(mutants):
        mutants = sorted(random.Random(args.seed).sample(mutants, args.sample),
                         key=lambda m: (m[0], m[1], m[2]))
    if args.list:
        for path, n, _, old, new, kind in mutants:
            print(f"{os.path.relpath(path, ROOT)}:{n + 1}: {kind}: {old.strip() or '('} -> "
                  f"{new.strip() or '(nothing)'}")
        print(f"{len(mutants)} mutants")
        return 0

    suites = suites_in(test_files)
    pattern = "^(" + "|".join(suites) + ")\\."
    build = ["cmake", "--build", args.build, f"-j{args.jobs}", "--target", args.target]
    tests = ["ctest", "-R", pattern, f"-j{args.jobs}", "--timeout", str(int(args.timeout)),
             "--stop-on-failure"]
    if not os.environ.get("DISPLAY"):
        tests = ["xvfb-run", "-a", "-s", "-screen 0 1600x900x24 -noreset"] + tests
    if run(build, ROOT, None) != 0 or run(tests, args.build, args.timeout * 4) != 0:
        print("mutate: the unchanged code does not build or pass its tests", file=sys.stderr)
        return 1

    originals = {path: open(path).read() for path in files}

    def restore():
        for path, text in originals.items():
            with open(path, "w") as f:
                f.write(text)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    results = []
    started = time.monotonic()
    try:
        for i, mutant in enumerate(mutants):
            path, n, _, old, new, kind = mutant
            with open(path, "w") as f:
                f.write(apply(mutant, originals[path]))
            if run(build, ROOT, None) != 0:
                outcome = "does not build"
            else:
                status = run(tests, args.build, args.timeout * 4)
                outcome = "survived" if status == 0 else "caught"
            with open(path, "w") as f:
                f.write(originals[path])
            results.append((mutant, outcome))
            where = f"{os.path.relpath(path, ROOT)}:{n + 1}"
            print(f"[{i + 1}/{len(mutants)}] {where} {kind} "
                  f"{old.strip() or '('} -> {new.strip() or '(nothing)'}: {outcome}", flush=True)
    except (KeyboardInterrupt, SystemExit):
        print("mutate: interrupted; the sources are restored", file=sys.stderr)
    finally:
        restore()
        run(build, ROOT, None)

    lines = summary(results, time.monotonic() - started)
    print("\n".join(lines))
    if args.report:
        with open(args.report, "w") as f:
            f.write("\n".join(lines) + "\n")
    return 0


def summary(results, seconds):
    by_file = {}
    for (path, *_), outcome in results:
        counts = by_file.setdefault(os.path.relpath(path, ROOT), {"caught": 0, "survived": 0,
                                                                  "does not build": 0})
        counts[outcome] += 1
    lines = ["| file | caught | survived | share caught | did not build |", "|---|---|---|---|---|"]
    caught = survived = 0
    for name, counts in sorted(by_file.items()):
        tried = counts["caught"] + counts["survived"]
        share = f"{100 * counts['caught'] / tried:.0f}%" if tried else "-"
        lines.append(f"| `{name}` | {counts['caught']} | {counts['survived']} | {share} | "
                     f"{counts['does not build']} |")
        caught += counts["caught"]
        survived += counts["survived"]
    total = caught + survived
    if total:
        lines.append(f"| all | {caught} | {survived} | {100 * caught / total:.0f}% | |")
    lines += ["", f"{len(results)} mutants in {seconds / 60:.1f} minutes.", "", "Survivors:", ""]
    for (path, n, _, old, new, kind), outcome in results:
        if outcome == "survived":
            lines.append(f"- `{os.path.relpath(path, ROOT)}:{n + 1}` {kind}: "
                         f"`{old.strip() or '('}` to `{new.strip() or '(nothing)'}`")
    return lines


if __name__ == "__main__":
    sys.exit(main())
