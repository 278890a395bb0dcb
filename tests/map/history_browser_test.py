"""brindle-history's page in a real browser: a repository of a few dozen
commits made with git in a temporary directory, its page written by
brindle-history (its page by default), then opened from disk in headless Chromium.

    /usr/bin/python3 history_browser_test.py BRINDLE BRINDLE_HISTORY

Exits 77 (skipped) when Chromium, its driver, python3-selenium or git is
missing, unless BRINDLE_REQUIRE_ALL=1 makes that a failure.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless  # noqa: E402

failures = []
DAY = 86400
START = 1600000000  # 2020-09-13
# Names and subjects from outside the page: shown as text, never as markup.
MARKUP_SUBJECT = 'fix <img src=x onerror="document.title=1"> & more'
MARKUP_NAME = "<i>odd</i>"


def Check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def MakeRepository(work):
    """30 commits, one a day: src grows, lib/net comes and goes, a side
    branch is merged, a file's name and a subject hold markup."""
    repo = os.path.join(work, "project")
    os.makedirs(repo)
    day = [0]

    def Git(*args, env=None):
        subprocess.run(["git", "-C", repo] + list(args), check=True, stdout=subprocess.DEVNULL,
                       env=env, stderr=subprocess.DEVNULL)

    def Write(path, lines, comments=0):
        full = os.path.join(repo, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("x;\n" * lines + "// c\n" * comments)

    def Commit(subject):
        day[0] += 1
        when = "@%d +0000" % (START + day[0] * DAY)
        env = dict(os.environ, GIT_AUTHOR_DATE=when, GIT_COMMITTER_DATE=when, GIT_AUTHOR_NAME="t",
                   GIT_AUTHOR_EMAIL="t@example.org", GIT_COMMITTER_NAME="t",
                   GIT_COMMITTER_EMAIL="t@example.org")
        Git("add", "-A", env=env)
        Git("commit", "-q", "--allow-empty", "-m", subject, env=env)

    Git("init", "-q", "-b", "main")
    Write("main.c", 5)
    Commit("start")
    for k in range(1, 12):
        Write("src/core%d.c" % (k % 4), 10 * k, k)
        Commit("core %d" % k)
    Write("lib/net/tcp.c", 40, 4)
    Write("lib/util.c", 20)
    Commit("add lib")
    Write("src/%s.c" % MARKUP_NAME, 7)
    Commit(MARKUP_SUBJECT)
    Git("checkout", "-q", "-b", "side")
    Write("lib/side.c", 9)
    Commit("side work")
    Git("checkout", "-q", "main")
    for k in range(6):
        Write("src/more%d.c" % k, 30 + k)
        Commit("more %d" % k)
    day[0] += 1
    when = "@%d +0000" % (START + day[0] * DAY)
    Git("merge", "-q", "--no-ff", "-m", "merge side", "side",
        env=dict(os.environ, GIT_AUTHOR_DATE=when, GIT_COMMITTER_DATE=when, GIT_AUTHOR_NAME="t",
                 GIT_AUTHOR_EMAIL="t@example.org", GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.org"))
    shutil.rmtree(os.path.join(repo, "lib", "net"))
    Commit("drop net")
    for k in range(8):
        Write("src/late%d.c" % k, 50 + k, 10)
        Commit("late %d" % k)
    return repo


def RootRow(repo, work):
    """The seven counters of the report's root row at HEAD, from brindle in
    the checkout."""
    cwd = os.path.join(work, "count")
    os.makedirs(cwd, exist_ok=True)
    out = subprocess.run([BRINDLE, "/S", "root=" + repo], cwd=cwd, check=True,
                         stdout=subprocess.PIPE).stdout.decode()
    rows = [line for line in out.split("\r\n") if line.startswith(":project (")]
    return rows[-1].split()[2:]


def Painted(driver):
    driver.execute_async_script(
        "const done = arguments[0];"
        "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(done)), 0);")


def Open(driver, page, address=""):
    driver.get("file://" + page + address)
    if address:
        driver.refresh()
    Painted(driver)


def Address(driver):
    return driver.execute_script("return location.hash")


def Text(driver, id):
    return driver.execute_script("return document.getElementById(arguments[0]).textContent", id)


def Totals(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#totals tbody tr:first-child td')).map(c => c.textContent)")


def Cells(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#map .cell')).map(c => [c.dataset.path, c.dataset.kind,"
        " c.dataset.status || ''])")


def TipRows(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#chart-tip tr')).map(r => Array.from(r.cells)"
        ".map(c => c.textContent))")


def ChartBox(driver):
    return driver.execute_script(
        "const r = document.getElementById('chart').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]")


def ClickChart(driver, fx, y_from_bottom, shift=False):
    """A click at fraction fx of the plot's width, y pixels above its
    bottom edge."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    left, top, width, height = ChartBox(driver)
    x = 58 + fx * (width - 58 - 10)
    y = height - 22 - y_from_bottom
    chart = driver.find_element("id", "chart")
    actions = ActionChains(driver).move_to_element_with_offset(chart, int(x - width / 2), int(y - height / 2))
    if shift:
        actions = actions.key_down(Keys.SHIFT).click().key_up(Keys.SHIFT)
    else:
        actions = actions.click()
    actions.perform()
    Painted(driver)


def Numbers(texts):
    return [t.replace(",", "") for t in texts]


def TestFirstView(browser, page, root_row):
    """The newest commit: the totals are the report's root row, and so is
    the chart's last value; nothing is fetched, the markup is text."""
    driver = browser.driver
    Open(driver, page)
    Check(Address(driver) == "", "first view's address: %r" % Address(driver))
    Check(Numbers(Totals(driver)[:7]) == root_row, "totals %s, report %s" % (Totals(driver), root_row))
    chart = driver.find_element("id", "chart")
    from selenium.webdriver.common.keys import Keys
    chart.send_keys(Keys.END)
    Painted(driver)
    rows = TipRows(driver)
    Check(rows and rows[-1] == ["Total of .", "{:,}".format(int(root_row[0]))], "chart's last value: %s" % rows)
    Check(Text(driver, "chosen").startswith("The map at ") and "late 7" in Text(driver, "chosen"),
          "the commit chosen: %r" % Text(driver, "chosen"))
    resources = driver.execute_script("return performance.getEntriesByType('resource').map(r => r.name)")
    Check(resources == [], "requests outside the page: %s" % resources)
    # The subject with markup, in the tip of its commit and on the chart's
    # status line.
    driver.execute_script("location.hash = arguments[0]", "#.?commit=" + SUBJECT_COMMIT[:12])
    Painted(driver)
    Check(MARKUP_SUBJECT in Text(driver, "chosen"), "markup subject as text: %r" % Text(driver, "chosen"))
    Check(driver.execute_script("return document.querySelectorAll('img, i').length") == 0, "markup became elements")
    Check(driver.execute_script("return document.title") != "1", "a subject's markup ran")
    names = [c[0] for c in Cells(driver)]
    Check("./src/" + MARKUP_NAME in names, "a name with markup on the map: %s" % names)


def TestBandGoesIn(browser, page):
    """A click on the chart's bottom band, the largest child (src), chooses
    that commit and goes into src; the map follows; Escape goes up."""
    driver = browser.driver
    Open(driver, page)
    ClickChart(driver, 0.995, 4)
    driver.execute_async_script("setTimeout(arguments[0], 400)")  # past a double click's time
    Painted(driver)
    Check(Address(driver).startswith("#./src"), "band click's address: %r" % Address(driver))
    keys = Text(driver, "chart-keys")
    Check("core1" in keys and "lib" not in keys, "the chart follows into src: %r" % keys)
    crumb = Text(driver, "breadcrumb")
    Check(crumb == "./src", "breadcrumb after the band's click: %r" % crumb)
    paths = {c[0] for c in Cells(driver)}
    Check(paths and all(p.startswith("./src/") for p in paths), "the map follows into src: %s" % sorted(paths))
    from selenium.webdriver.common.keys import Keys
    driver.find_element("id", "chart").send_keys(Keys.ESCAPE)
    Painted(driver)
    Check(Text(driver, "breadcrumb") == ".", "Escape goes up: %r" % Text(driver, "breadcrumb"))


def TestZoomAndRatio(browser, page, root_row):
    """A drag zooms the time, the wheel zooms, a double click shows it all,
    none of them changing the commit; the comment ratio's line ends at the
    report's root ratio."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
    driver = browser.driver
    Open(driver, page)
    everything = "From 2020-09-14 to 2020-10-14: %d of the %d commits" % (len(LINE), len(LINE))
    Check(Text(driver, "chart-range") == everything, "the whole range: %r" % Text(driver, "chart-range"))
    chart = driver.find_element("id", "chart")
    left, top, width, height = ChartBox(driver)
    x0, x1, y = int(58 + 0.2 * (width - 68) - width / 2), int(58 + 0.5 * (width - 68) - width / 2), 0
    ActionChains(driver).move_to_element_with_offset(chart, x0, y).click_and_hold() \
        .move_by_offset((x1 - x0) // 2, 0).move_by_offset((x1 - x0) - (x1 - x0) // 2, 0).release().perform()
    Painted(driver)
    zoomed = Text(driver, "chart-range")
    shown = int(re.search(r": (\d+) of", zoomed).group(1)) if re.search(r": (\d+) of", zoomed) else -1
    Check(0 < shown < len(LINE) and zoomed.endswith("(a double click shows them all)"), "a drag zooms: %r" % zoomed)
    Check(Address(driver) == "", "a drag chooses no commit: %r" % Address(driver))
    ActionChains(driver).double_click(chart).perform()
    Painted(driver)
    Check(Text(driver, "chart-range") == everything, "a double click shows it all: %r" % Text(driver, "chart-range"))
    driver.execute_script(
        "const c = document.getElementById('chart'); const r = c.getBoundingClientRect();"
        "c.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, clientX: r.left + r.width / 2,"
        " clientY: r.top + r.height / 2, bubbles: true, cancelable: true}))")
    Painted(driver)
    Check(Text(driver, "chart-range") != everything, "the wheel zooms: %r" % Text(driver, "chart-range"))
    Select(driver.find_element("id", "chart-kind")).select_by_value("ratio")
    Painted(driver)
    Check(Address(driver) == "#.?chart=ratio", "the ratio's address: %r" % Address(driver))
    chart.send_keys("0", Keys.END)
    Painted(driver)
    expected = "%.3f" % (int(root_row[2]) / int(root_row[1]))
    Check(TipRows(driver) == [["Cmt/CL", expected]], "the ratio's last value: %s, report %s" % (TipRows(driver), expected))


def TestPair(browser, page):
    """Two commits chosen: before lib/net and after it was dropped, the map
    coloured by their change and the table listing it, removed parts
    included; the address opens the same view again."""
    driver = browser.driver
    Open(driver, page)
    address = "#./lib?commit=%s&base=%s" % (HEAD[:12], NET_COMMIT[:12])
    driver.execute_script("location.hash = arguments[0]", address)
    Painted(driver)
    cells = Cells(driver)
    Check(["./lib/side", "module", "added"] in cells, "added module in the pair's map: %s" % cells)
    rows = driver.execute_script(
        "return Array.from(document.querySelectorAll('#table tbody tr')).map(r => Array.from(r.cells).slice(0, 3)"
        ".map(c => c.textContent))")
    Check(["directory", "net", "removed"] in rows and ["module", "net/tcp", "removed"] in rows,
          "removed parts in the table: %s" % rows)
    chosen = Text(driver, "chosen")
    Check("coloured by the change since " + NET_COMMIT[:12] in chosen, "pair named: %r" % chosen)
    # The same view from its address alone, in a fresh load.
    before = (Cells(driver), Text(driver, "breadcrumb"), chosen)
    Open(driver, page, address)
    Check((Cells(driver), Text(driver, "breadcrumb"), Text(driver, "chosen")) == before, "the address opens the view again")
    # A shift-click on the chart makes a pair with the commit chosen.
    Open(driver, page)
    ClickChart(driver, 0.3, 4, shift=True)
    Check("base=" in Address(driver) and "commit=" in Address(driver), "shift-click's pair: %r" % Address(driver))
    Check(any(c[2] != "same" for c in Cells(driver)), "the shift-click pair colours the map by its change")
    # A drag with Shift compares its two ends, and zooms nothing.
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    Open(driver, page)
    chart = driver.find_element("id", "chart")
    left, top, width, height = ChartBox(driver)
    x0, x1 = int(58 + 0.1 * (width - 68) - width / 2), int(58 + 0.6 * (width - 68) - width / 2)
    ActionChains(driver).key_down(Keys.SHIFT).move_to_element_with_offset(chart, x0, 0).click_and_hold() \
        .move_by_offset((x1 - x0) // 2, 0).move_by_offset(x1 - x0 - (x1 - x0) // 2, 0).release().key_up(Keys.SHIFT).perform()
    Painted(driver)
    found = re.match(r"^#\.\?commit=([0-9a-f]{12})&base=([0-9a-f]{12})$", Address(driver))
    ends = sorted(LINE.index(next(c for c in LINE if c.startswith(g))) for g in found.groups()) if found else []
    Check(len(ends) == 2 and 0 < ends[0] < ends[1] < len(LINE) - 1, "a shift-drag's pair: %r" % Address(driver))
    Check("double click" not in Text(driver, "chart-range"), "a shift-drag zooms: %r" % Text(driver, "chart-range"))


def TestKeyboard(browser, page):
    """Left and Right choose the commit before and after; the map's
    rectangles take the arrows and Enter as on brindle-map's page."""
    from selenium.webdriver.common.keys import Keys
    driver = browser.driver
    Open(driver, page)
    chart = driver.find_element("id", "chart")
    chart.send_keys(Keys.ARROW_LEFT)
    Painted(driver)
    Check(Address(driver) == "#.?commit=" + LINE[-2][:12], "Left: %r" % Address(driver))
    chart.send_keys(Keys.ARROW_RIGHT)
    Painted(driver)
    Check(Address(driver) == "", "Right back to the newest: %r" % Address(driver))
    chart.send_keys(Keys.SHIFT, Keys.ARROW_LEFT)
    Painted(driver)
    Check("base=" + LINE[-2][:12] in Address(driver), "Shift+Left makes a pair: %r" % Address(driver))
    # Zoomed in on the newest days, Left goes on past the range's edge and
    # the range follows the commit chosen.
    Open(driver, page)
    chart = driver.find_element("id", "chart")
    chart.send_keys("+", "+", "+", "+")
    for _ in range(6):
        chart.send_keys(Keys.ARROW_LEFT)
    Painted(driver)
    Check(Address(driver) == "#.?commit=" + LINE[-7][:12], "six times Left: %r" % Address(driver))
    shown = re.match(r"From (\S+) to (\S+):", Text(driver, "chart-range"))
    day = DATES[LINE[-7]]
    Check(shown is not None and shown.group(1) <= day <= shown.group(2),
          "the range follows to %s: %r" % (day, Text(driver, "chart-range")))
    Open(driver, page)
    driver.execute_script("document.querySelector('#map .cell[tabindex=\"0\"]').focus()")
    first = driver.execute_script("return document.activeElement.dataset.path")
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    Painted(driver)
    Check(Text(driver, "breadcrumb") == first, "Enter goes into %s: %r" % (first, Text(driver, "breadcrumb")))


def TestTouchAndPhone(browser, page):
    """A tap on the chart chooses a commit; at a phone's 390 px nothing is
    wider than the screen."""
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 2})
    try:
        Open(driver, page)
        wide = driver.execute_script(
            "return Array.from(document.querySelectorAll('body *')).filter(e => e.getBoundingClientRect().right > "
            "window.innerWidth + 0.5 && !e.closest('.scroll')).map(e => e.id || e.tagName)")
        Check(wide == [], "wider than a phone: %s" % wide)
        width = driver.execute_script("return document.documentElement.scrollWidth")
        Check(width <= 390, "page width at 390 px: %d" % width)
        left, top, w, h = ChartBox(driver)
        x, y = left + 58 + 0.2 * (w - 68), top + h - 30
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        driver.execute_async_script("setTimeout(arguments[0], 400)")  # past a double tap's time
        Painted(driver)
        Check("commit=" in Address(driver), "a tap chooses a commit: %r" % Address(driver))
        rows = TipRows(driver)
        Check(rows and rows[-1][0] == "Total of ./src", "a tap shows the figures: %s" % rows)
        # Two fingers moved apart zoom the time in.
        before = Text(driver, "chart-range")
        mid, y = left + 58 + 0.5 * (w - 68), top + h / 2
        for kind, spread in (("touchStart", 20), ("touchMove", 40), ("touchMove", 80), ("touchEnd", None)):
            points = [] if spread is None else [{"x": mid - spread, "y": y, "id": 1}, {"x": mid + spread, "y": y, "id": 2}]
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        Painted(driver)
        Check(Text(driver, "chart-range") != before and "double click" in Text(driver, "chart-range"),
              "a pinch zooms: %r" % Text(driver, "chart-range"))
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def SmallHistory(work, name, files):
    """A repository of one commit a file, each of `files` (name, text) in
    turn; its path."""
    repo = os.path.join(work, name)
    env = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.org", GIT_COMMITTER_NAME="t",
               GIT_COMMITTER_EMAIL="t@example.org")
    subprocess.run(["git", "init", "-q", repo], check=True, stdout=subprocess.DEVNULL)
    for file, text in files:
        with open(os.path.join(repo, file), "w") as f:
            f.write(text)
        subprocess.run(["git", "-C", repo, "add", file], check=True, env=env)
        subprocess.run(["git", "-C", repo, "commit", "-q", "-m", file], check=True, env=env)
    return repo


def PageOf(repo, *options):
    page = repo + ".html"
    subprocess.run([HISTORY, "-C", repo, "-o", page] + list(options), check=True,
                   stdout=subprocess.DEVNULL)
    return page


def TestMissingObjects(browser, work):
    """A commit counted without an object it names (--skip-missing) says so
    where the map names its commit."""
    repo = SmallHistory(work, "missing", [("a.c", "int a;\n"), ("b.c", "int b;\n")])
    blob = subprocess.run(["git", "-C", repo, "rev-parse", "HEAD:b.c"], check=True,
                          stdout=subprocess.PIPE).stdout.decode().strip()
    os.remove(os.path.join(repo, ".git", "objects", blob[:2], blob[2:]))
    Open(browser.driver, PageOf(repo, "--skip-missing"))
    chosen = Text(browser.driver, "chosen")
    Check(chosen.endswith(" \u201cb.c\u201d (counted without 1 missing object)"), "missing objects said: %r" % chosen)


def TestNoSources(browser, work):
    """A history without a source file in any commit: an empty chart and
    the map's word for a report without modules, no error."""
    Open(browser.driver, PageOf(SmallHistory(work, "nosources", [("README", "text\n")])))
    Check(Text(browser.driver, "nothing") == "The report holds no module.", "no sources: %r" % Text(browser.driver, "nothing"))
    Check(Text(browser.driver, "summary").endswith("the chart follows the newest commit's first parents (1 commit)"),
          "one commit's summary: %r" % Text(browser.driver, "summary"))


def main():
    global BRINDLE, HISTORY, HEAD, NET_COMMIT, SUBJECT_COMMIT, LINE, DATES
    BRINDLE, HISTORY = (os.path.abspath(p) for p in sys.argv[1:3])
    try:
        headless.Find()
        if shutil.which("git") is None:
            raise headless.Unavailable("git not found (Debian package git)")
    except headless.Unavailable as missing:
        if os.environ.get("BRINDLE_REQUIRE_ALL") == "1":
            print("FAILED: the history browser test cannot run here: %s" % missing)
            return 1
        print("SKIPPED: the history browser test: %s" % missing)
        return 77
    work = tempfile.mkdtemp(prefix="brindle-history-browser-")
    try:
        repo = MakeRepository(work)

        def Rev(*args):
            return subprocess.run(["git", "-C", repo] + list(args), check=True,
                                  stdout=subprocess.PIPE).stdout.decode().split()
        HEAD = Rev("rev-parse", "HEAD")[0]
        NET_COMMIT = Rev("log", "--format=%H", "-1", "--grep=^add lib$")[0]
        SUBJECT_COMMIT = Rev("log", "--format=%H", "-1", "--fixed-strings", "--grep=" + MARKUP_SUBJECT)[0]
        LINE = list(reversed(Rev("rev-list", "--first-parent", "HEAD")))
        DATES = dict(line.split(" ") for line in subprocess.run(
            ["git", "-C", repo, "log", "--format=%H %cd", "--date=format-local:%Y-%m-%d"], check=True,
            stdout=subprocess.PIPE, env=dict(os.environ, TZ="UTC")).stdout.decode().splitlines())
        # Without a format the page goes to brindle-history.html in the
        # working directory, and one line says so.
        said = subprocess.run([HISTORY, "-C", repo], cwd=work, check=True,
                              stdout=subprocess.PIPE).stdout.decode()
        commits = len(Rev("rev-list", "HEAD"))
        Check(said == "brindle-history: wrote brindle-history.html (%d commits)\n" % commits,
              "what brindle-history says: %r" % said)
        page = os.path.join(work, "brindle-history.html")
        root_row = RootRow(repo, work)
        Check(re.match(r"^\d+$", root_row[0]) is not None, "report's root row: %s" % root_row)
        with headless.Browser() as browser:
            headless.RunEach(browser, [
                lambda: TestFirstView(browser, page, root_row), lambda: TestBandGoesIn(browser, page),
                lambda: TestZoomAndRatio(browser, page, root_row), lambda: TestPair(browser, page),
                lambda: TestKeyboard(browser, page), lambda: TestTouchAndPhone(browser, page),
                lambda: TestMissingObjects(browser, work), lambda: TestNoSources(browser, work)], Check)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print("history browser test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
