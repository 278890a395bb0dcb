"""brindle-history's page on a real repository: how big it is, how long
headless Chromium takes to show it, to show the map of another commit and to
chart another directory.

    /usr/bin/python3 bench/history_page.py BRINDLE_HISTORY REPOSITORY [ROUNDS [PAGE]]

Writes the page of REPOSITORY's whole history (brindle-history -C REPOSITORY
-o FILE) to a temporary file, or takes PAGE when it is given (a page written
before, to time the browser alone), then in each of ROUNDS rounds (default
5) loads it in a fresh tab and takes: the first view (from the start of the
load to the first drawn frame), choosing a commit in the middle of the chart
(the address's commit changed, to the next painted frame), going into the
largest directory (to the next painted frame, the chart and the map drawn
again). Prints each round and the medians. Skips with a message when
REPOSITORY is not there or the browser is missing.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "map"))
import headless  # noqa: E402

# Sets the address's fragment and waits for the frame after the page has
# drawn it; returns the milliseconds from the change to the painted frame.
# The page's own listener runs first: it was added before this one.
REDRAW = """
const [hash, done] = arguments;
const start = performance.now();
window.addEventListener('hashchange', () => {
  requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - start)));
}, { once: true });
location.hash = hash;
"""
FIRST_VIEW = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => {
  const mark = performance.getEntriesByName('brindle-history:drawn')[0];
  done([mark ? mark.startTime : -1, performance.now()]);
}));
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip())
        return 2
    history, repo = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    page = sys.argv[4] if len(sys.argv) > 4 else None
    if not page and not os.path.isdir(repo):
        print("SKIPPED: no repository at %s" % repo)
        return 0
    try:
        headless.Find()
    except headless.Unavailable as missing:
        print("SKIPPED: %s" % missing)
        return 0
    work = tempfile.mkdtemp(prefix="brindle-history-page-")
    try:
        if not page:
            page = os.path.join(work, "history.html")
            start = time.monotonic()
            subprocess.run([history, "-C", repo, "-o", page], check=True,
                           stdout=subprocess.DEVNULL)
            print("written in %.1f s" % (time.monotonic() - start))
        print("page: %.1f MB" % (os.path.getsize(page) / 1e6))
        firsts, commits, dirs = [], [], []
        with headless.Browser(1400, 1000) as browser:
            driver = browser.driver
            driver.set_script_timeout(120)
            for r in range(rounds):
                driver.get("about:blank")
                driver.get("file://" + page)
                drawn, painted = driver.execute_async_script(FIRST_VIEW)
                # A commit in the middle of the chart, and the largest
                # directory at the newest commit.
                largest = driver.execute_script("""
                  const cells = Array.from(document.querySelectorAll('#map .cell.dir'));
                  cells.sort((a, b) => b.dataset.total - a.dataset.total);
                  return cells.length ? cells[0].dataset.path : '.';""")
                ids = driver.execute_script(
                    "return JSON.parse(document.getElementById('brindle-history').textContent).commits.id")
                middle = ids[len(ids) // 2][:12]
                commit_ms = driver.execute_async_script(REDRAW, "#.?commit=" + middle)
                dir_ms = driver.execute_async_script(REDRAW, "#" + largest + "?commit=" + middle)
                errors = browser.Errors()
                if errors:
                    print("console errors: %s" % errors)
                    return 1
                firsts.append(painted)
                commits.append(commit_ms)
                dirs.append(dir_ms)
                print("round %d: first view %.0f ms (script done at %.0f ms), another commit %.0f ms, "
                      "into %s %.0f ms" % (r + 1, painted, drawn, commit_ms, largest, dir_ms))
        print("median of %d: first view %.0f ms, another commit %.0f ms, another directory %.0f ms"
              % (rounds, statistics.median(firsts), statistics.median(commits), statistics.median(dirs)))
    finally:
        subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
