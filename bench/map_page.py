"""brindle-map on a real tree: how long the page takes to write, beside
brindle's own run on the same tree, how big it is, and how long headless
Chromium takes to show it and to zoom.

    /usr/bin/python3 bench/map_page.py BRINDLE BRINDLE_MAP TREE [ROUNDS [MAP_SYNTHETIC]]

Runs brindle /S in TREE (which writes TREE/brindle.log), then ROUNDS rounds
of brindle /S and brindle-map one after the other, so that both meet the same
load; the page goes to a temporary file. Times are wall-clock medians. With
MAP_SYNTHETIC (bench/map_synthetic.cc), also brindle-map on the log of a tree
of 1,000,000 modules in 100,000 directories: its time, its peak memory and
the page's first view.

With BRINDLE_BENCH_AGAINST naming another brindle-map (an earlier build), the
pages both write of the same report are then drawn side by side: in each of
ROUNDS rounds (at least 5) each page in turn, the order alternating, is
loaded and zoomed into its largest directory and back, and the median of
the rounds' ratios (this build's time over the other's) is given for the
first view and each redraw. BRINDLE_BENCH_BASE, an older report of TREE,
adds the same comparison of the pages drawn with --base against it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "map"))
import headless  # noqa: E402

# Waits for the frame after the next one, so that what was drawn has been
# laid out and painted; returns the page's clock then.
PAINTED = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now())));
"""
# Clicks the title strip of the directory at this path and waits for the
# next painted frame; returns the milliseconds it took and what is drawn.
ZOOM = """
const [path, done] = arguments;
const cell = document.querySelector('#map [data-kind="directory"][data-path="' + CSS.escape(path) + '"]')
  || document.querySelector('#breadcrumb button');
const box = cell.getBoundingClientRect();
const start = performance.now();
cell.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: box.left + 5, clientY: box.top + 5}));
const script = performance.now() - start;
requestAnimationFrame(() => requestAnimationFrame(() =>
  done([performance.now() - start, document.querySelectorAll('#map [data-kind]').length, script])));
"""


SYNTHETIC = (1000000, 100000)


def Median(values):
    return statistics.median(values)


def Timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - start


def TimedMemory(command):
    """Wall-clock seconds and peak resident memory in MB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        raise subprocess.CalledProcessError(status, command)
    return seconds, usage.ru_maxrss / 1024


def FirstViews(browser, page, loads=3):
    """The first view's times of `loads` loads, the rectangles drawn, the
    marks on the page's timeline; fails on a request or a console error."""
    driver = browser.driver
    first, marks = [], {}
    for _ in range(loads):
        driver.get("file://" + page)
        first.append(driver.execute_async_script(PAINTED))
        drawn = driver.execute_script("return document.querySelectorAll('#map [data-kind]').length")
        for name, at in driver.execute_script(
                "return performance.getEntriesByType('mark').map(m => [m.name, m.startTime])"):
            marks.setdefault(name, []).append(at)
        loaded = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        if loaded:
            raise SystemExit("the page loads other files: %s" % loaded)
        errors = browser.Errors()
        if errors:
            raise SystemExit("console errors: %s" % errors)
    print("first view in headless Chromium: median %.0f ms of %d loads from disk, %d rectangles drawn"
          % (Median(first), loads, drawn))
    print("  of it, from the start of the load: %s" % ", ".join(
        "%s %.0f ms" % (name.split(":")[1], Median(at)) for name, at in marks.items()))


def Synthetic(generator, program, rounds):
    modules, dirs = SYNTHETIC
    work = tempfile.mkdtemp(prefix="brindle-map-synthetic-")
    try:
        log = os.path.join(work, "brindle.log")
        page = os.path.join(work, "brindle.html")
        with open(log, "wb") as f:
            subprocess.run([generator, str(modules), str(dirs)], check=True, stdout=f)
        print("a synthetic report of %d modules in %d directories: %.1f MB"
              % (modules, dirs, os.path.getsize(log) / 1e6))
        runs = [TimedMemory([program, "-o", page, log]) for _ in range(rounds)]
        print("brindle-map: median %.2f s, peak memory median %.0f MB (largest %.0f MB), %d rounds; the page: %.1f MB"
              % (Median([t for t, _ in runs]), Median([m for _, m in runs]), max(m for _, m in runs), rounds,
                 os.path.getsize(page) / 1e6))
        with headless.Browser(1400, 1000) as browser:
            browser.driver.set_script_timeout(120)
            FirstViews(browser, page)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# Loads the page, then zooms into its largest directory and goes back to the
# root by the breadcrumb: the milliseconds of the first view and of each
# redraw, each to the second painted frame after it.
def Round(driver, page):
    driver.get("file://" + page)
    first = driver.execute_async_script(PAINTED)
    largest = driver.execute_script("""
      const cells = [...document.querySelectorAll('#map [data-kind="directory"]')];
      return cells.sort((a, b) => b.dataset.total - a.dataset.total)[0].dataset.path;""")
    zoom = driver.execute_async_script(ZOOM, largest)[0]
    back = driver.execute_async_script(ZOOM, "")[0]
    return first, zoom, back


def Compare(browser, pages, rounds):
    """`pages`: (name, this build's page, the other's page); the median of
    the per-round ratios of this build's times over the other's."""
    driver = browser.driver
    for what, ours, theirs in pages:
        for page in (ours, theirs):  # a load of each before the rounds count
            Round(driver, page)
        ratios, times = [], []
        for k in range(max(rounds, 5)):
            pair = [None, None]
            for j in ((0, 1) if k % 2 == 0 else (1, 0)):
                pair[j] = Round(driver, (ours, theirs)[j])
            times.append(pair)
            ratios.append([a / b for a, b in zip(*pair)])
        errors = browser.Errors()
        if errors:
            raise SystemExit("console errors: %s" % errors)
        print("%s, this build against the other, median of %d rounds' ratios:" % (what, len(ratios)))
        for m, name in enumerate(("first view", "zoom into the largest directory", "back to the root")):
            print("  %-32s %.3f (this build median %.0f ms, the other %.0f ms)" % (
                name, Median([r[m] for r in ratios]), Median([t[0][m] for t in times]),
                Median([t[1][m] for t in times])))


def CompareBuilds(program, other, report, base, rounds):
    work = tempfile.mkdtemp(prefix="brindle-map-compare-")
    try:
        pages = []
        for what, extra in [("the page", [])] + ([("the page with --base", ["--base", base])] if base else []):
            ours, theirs = (os.path.join(work, "%s-%d.html" % (who, len(pages))) for who in ("ours", "theirs"))
            for build, page in ((program, ours), (other, theirs)):
                subprocess.run([build, "-o", page] + extra + [report], check=True, stdout=subprocess.DEVNULL)
            pages.append((what, ours, theirs))
        with headless.Browser(1400, 1000) as browser:
            browser.driver.set_script_timeout(60)
            Compare(browser, pages, rounds)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    brindle, program, tree = (os.path.abspath(p) for p in sys.argv[1:4])
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    report = os.path.join(tree, "brindle.log")
    out = tempfile.NamedTemporaryFile(suffix=".html", delete=False).name
    quiet = {"cwd": tree, "stdout": subprocess.DEVNULL}
    subprocess.run([brindle, "/S"], check=True, **quiet)
    with open(report, "rb") as f:
        text = f.read()
    print("the report: %.2f MB, %d lines" % (len(text) / 1e6, text.count(b"\n")))
    counts, maps = [], []
    for _ in range(rounds):
        counts.append(Timed([brindle, "/S"], **quiet))
        maps.append(Timed([program, "-o", out, report], stdout=subprocess.DEVNULL))
    size = os.path.getsize(out)
    print("brindle /S: median %.3f s; brindle-map: median %.3f s (%.1f%% of brindle's run), %d rounds"
          % (Median(counts), Median(maps), 100 * Median(maps) / Median(counts), rounds))
    print("the page: %.2f MB" % (size / 1e6))

    with headless.Browser(1400, 1000) as browser:
        driver = browser.driver
        driver.set_script_timeout(60)
        FirstViews(browser, out)
        # Down the largest directories, then back to the root.
        largest = driver.execute_script("""
          const cells = [...document.querySelectorAll('#map [data-kind="directory"]')];
          return cells.sort((a, b) => b.dataset.total - a.dataset.total)[0].dataset.path;""")
        path = largest
        for step in range(3):
            ms, count, script = driver.execute_async_script(ZOOM, path)
            print("zoom into %s: %.0f ms (%.0f ms of it in the script), %d rectangles drawn"
                  % (path, ms, script, count))
            path = driver.execute_script("""
              const cells = [...document.querySelectorAll('#map [data-kind="directory"]')];
              return cells.length ? cells.sort((a, b) => b.dataset.total - a.dataset.total)[0].dataset.path : '';""")
            if not path:
                break
        ms, count, script = driver.execute_async_script(ZOOM, "")
        print("back to the root by the breadcrumb: %.0f ms (%.0f ms in the script), %d rectangles drawn"
              % (ms, script, count))
        errors = browser.Errors()
        if errors:
            print("console errors: %s" % errors)
            return 1
    os.unlink(out)
    against = os.environ.get("BRINDLE_BENCH_AGAINST")
    if against:
        CompareBuilds(program, os.path.abspath(against), report, os.environ.get("BRINDLE_BENCH_BASE"), rounds)
    if len(sys.argv) > 5:
        Synthetic(os.path.abspath(sys.argv[5]), program, rounds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
