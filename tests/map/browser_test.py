"""brindle-map's page in a real browser: brindle on small trees, then
brindle-map, then headless Chromium opens each page from disk.

    /usr/bin/python3 browser_test.py BRINDLE BRINDLE_MAP

Exits 77 (skipped) when Chromium, its driver or python3-selenium is missing,
unless BRINDLE_REQUIRE_ALL=1 makes that a failure.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless  # noqa: E402

# The tree: each file holds lines of "x;", so a module's Total is its lines.
FILES = {
    "main.c": 3,
    "util.c": 2,
    "util.h": 4,
    "empty.c": 0,  # a module of no lines: not drawn
    "lib/a.c": 5,
    "lib/net/b.c": 7,
    "tools/gen/g.c": 4,  # tools holds gen alone: the two are drawn as one
}
NOTES = {"docs.h": "// a comment\n" * 2}  # 2 lines of comment, no code
FIRST_VIEW = {
    ("./docs", "module", "2"),
    ("./main", "module", "3"),
    ("./util", "module", "6"),
    ("./lib", "directory", "12"),
    ("./lib/a", "module", "5"),
    ("./lib/net", "directory", "7"),
    ("./lib/net/b", "module", "7"),
    ("./tools/gen", "directory", "4"),
    ("./tools/gen/g", "module", "4"),
}
LIB_VIEW = {
    ("./lib/a", "module", "5"),
    ("./lib/net", "directory", "7"),
    ("./lib/net/b", "module", "7"),
}

# Long names in small rectangles, open directories among them.
LABEL_FILES = dict(
    [("configuration_of_the_whole_thing/%s_%02d.c" % ("a_rather_long_module_name" if k % 2 else "mod", k), 3 + k * 4)
     for k in range(14)]
    + [("%s/m%d.c" % ("subsystem_with_a_long_name_" + "x" * k, j), 20 + 15 * k + j) for k in range(8) for j in range(3)]
    + [("a/b/c/d/%s.c" % name, 30) for name in ("first", "second")])

failures = []


def Check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def MakePage(work, name, files, root=None, texts=None, dirs=()):
    """A tree of `files` (name: lines of code), `texts` (name: text) and
    empty `dirs` in work/name, counted by brindle (from `root` below it, if given) and
    mapped by brindle-map: the page's path."""
    top = os.path.join(work, name)
    base = os.path.join(top, root) if root else top
    for path, lines in files.items():
        full = os.path.join(base, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("x;\n" * lines)
    for path, text in (texts or {}).items():
        with open(os.path.join(base, path), "w") as f:
            f.write(text)
    for path in dirs:
        os.makedirs(os.path.join(base, path))
    os.makedirs(base, exist_ok=True)
    command = [BRINDLE, "/S"] + (["root=" + root] if root else [])
    subprocess.run(command, cwd=top, check=True, stdout=subprocess.DEVNULL)
    subprocess.run([BRINDLE_MAP], cwd=top, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(top, "brindle.html")


def Open(driver, page, address=""):
    driver.get("file://" + page + address)
    if address:
        driver.refresh()
    Painted(driver)


def Painted(driver):
    """Waits for the table, drawn after the map, and the next frame."""
    driver.execute_async_script(
        "const done = arguments[0];"
        "setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(done)), 0);")


def Rectangles(driver):
    return [tuple(r) for r in driver.execute_script(
        "return [...document.querySelectorAll('#map [data-kind]')]"
        ".map(c => [c.dataset.path, c.dataset.kind, c.dataset.total])")]


def CheckView(driver, expected, what):
    found = Rectangles(driver)
    Check(len(found) == len(set(found)), "%s: a rectangle drawn twice: %s" % (what, sorted(found)))
    Check(set(found) == expected, "%s: rectangles %s, expected %s" % (what, sorted(found), sorted(expected)))


def Cell(driver, path):
    from selenium.webdriver.common.by import By
    return driver.find_element(By.CSS_SELECTOR, '#map [data-path="%s"]' % path)


def ClickTitle(driver, cell):
    """A real click on a directory's title strip, which no child covers."""
    from selenium.webdriver.common.action_chains import ActionChains
    size = cell.size
    ActionChains(driver).move_to_element_with_offset(
        cell, -size["width"] / 2 + 6, -size["height"] / 2 + 6).click().perform()


def Address(driver):
    return driver.execute_script("return decodeURIComponent(location.hash)")


def Breadcrumb(driver):
    from selenium.webdriver.common.by import By
    return driver.find_element(By.ID, "breadcrumb").text.replace("\n", "")


def Totals(driver):
    """The caption of the totals above the map, the first heading and the
    first number."""
    return tuple(driver.execute_script(
        "const t = document.getElementById('totals');"
        "return [t.caption.textContent, t.tHead.rows[0].cells[0].textContent, t.tBodies[0].rows[0].cells[0].textContent]"))


def TableRows(driver):
    """The table's rows, each as its cells' texts."""
    return driver.execute_script(
        "return [...document.querySelectorAll('#table tbody tr')].map(r => [...r.cells].map(c => c.textContent))")


def TestViews(browser, page):
    """The first view, a zoom by a click, the browser's Back and Forward, an
    address, the breadcrumb, the area's counter."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
    driver = browser.driver
    Open(driver, page)
    Check(browser.Errors() == [], "console errors on load: %s" % browser.Errors())
    loaded = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
    Check(loaded == [], "the page loads other files: %s" % loaded)
    CheckView(driver, FIRST_VIEW, "first view")
    summary = driver.find_element(By.ID, "summary").text
    Check(summary == "7 modules, 6 directories scanned (from brindle.log)", "totals: %r" % summary)
    # A run in its own directory: the page is named by that directory.
    title = driver.find_element(By.ID, "title").text
    Check(title == "Map of small" and driver.title == "Map of small", "titled %r, %r" % (title, driver.title))
    Check(Totals(driver) == ("7 modules in .", "Total", "27"), "the totals at the top: %s" % (Totals(driver),))
    # The legend says what its colour means; the page says once how to zoom.
    legend = driver.find_element(By.ID, "legend").text.replace("\n", " ")
    Check(legend == "Colour: Cmt/CL, comment lines per code line 0 0.5 and more no code", "legend: %r" % legend)
    said = driver.execute_script("return document.body.innerText")
    hint = driver.find_element(By.ID, "hint").text
    Check(hint == "A click on a rectangle zooms into it (on a touch screen, a second tap). Keys: the arrows move "
          "among the rectangles side by side, Enter goes in, Escape or Backspace goes back up.", "the hint: %r" % hint)
    Check(said.count("zooms into it") == 1 and said.count("goes back up") == 1,
          "how to zoom and go up is said %d and %d times" % (said.count("zooms into it"), said.count("goes back up")))

    ActionChains(driver).move_to_element(Cell(driver, "./main")).perform()
    tip = driver.find_element(By.ID, "tip")
    Check(tip.is_displayed() and tip.text.startswith("./main") and "Cmt/CL" in tip.text, "hover: %r" % tip.text)

    ClickTitle(driver, Cell(driver, "./lib"))
    CheckView(driver, LIB_VIEW, "after a click on ./lib")
    Check(Breadcrumb(driver) == "./lib", "breadcrumb: %r" % Breadcrumb(driver))
    Check(Address(driver) == "#./lib", "the address after the click ends in %r" % Address(driver))
    Check(Totals(driver) == ("2 modules in ./lib", "Total", "12"), "the totals in ./lib: %s" % (Totals(driver),))

    driver.back()
    CheckView(driver, FIRST_VIEW, "back up by the browser's Back")
    driver.forward()
    CheckView(driver, LIB_VIEW, "forward again")
    Open(driver, page, "#./lib/net")
    CheckView(driver, {("./lib/net/b", "module", "7")}, "opened at #./lib/net")
    driver.find_element(By.CSS_SELECTOR, "#breadcrumb button").click()
    CheckView(driver, FIRST_VIEW, "back up by the breadcrumb")

    # A chain of directories that hold one directory each: one strip named
    # by the chain; a click opens its last directory, Escape goes up past it.
    label = Cell(driver, "./tools/gen").find_element(By.TAG_NAME, "span").text
    Check(label == "tools/gen", "the chain's strip reads %r" % label)
    ClickTitle(driver, Cell(driver, "./tools/gen"))
    CheckView(driver, {("./tools/gen/g", "module", "4")}, "after a click on the chain tools/gen")
    ActionChains(driver).send_keys("\ue00c").perform()  # Escape
    CheckView(driver, FIRST_VIEW, "up from tools/gen by Escape")

    # By code lines, the module of comments alone covers no area; the
    # address keeps the choice, with the directory.
    Select(driver.find_element(By.ID, "area")).select_by_visible_text("Code")
    CheckView(driver, FIRST_VIEW - {("./docs", "module", "2")}, "area by Code")
    Check(Address(driver) == "#.?area=code_lines", "the address by Code: %r" % Address(driver))
    ClickTitle(driver, Cell(driver, "./lib"))
    Check(Address(driver) == "#./lib?area=code_lines", "the address of lib by Code: %r" % Address(driver))
    Open(driver, page, "#./lib/net?area=comment_lines")
    area = Select(driver.find_element(By.ID, "area")).first_selected_option.text
    Check(area == "Commt" and Breadcrumb(driver) == "./lib/net", "an address by Commt opens %s by %s"
          % (Breadcrumb(driver), area))
    Check(not driver.find_element(By.ID, "message").is_displayed(), "a message for a good address")
    driver.back()
    CheckView(driver, LIB_VIEW, "Back to lib by Code")
    area = Select(driver.find_element(By.ID, "area")).first_selected_option.text
    Check(area == "Code", "Back to lib by %s" % area)
    Check(browser.Errors() == [], "console errors: %s" % browser.Errors())


def TestHoverHidesNothing(browser, page):
    """Pointing at a directory's title strip leaves what is inside it where
    the pointer finds it."""
    from selenium.webdriver.common.action_chains import ActionChains
    driver = browser.driver
    Open(driver, page)
    for path in [p for p, kind, _ in Rectangles(driver) if kind == "directory"]:
        cell = Cell(driver, path)
        size = cell.size
        ActionChains(driver).move_to_element_with_offset(
            cell, -size["width"] / 2 + 6, -size["height"] / 2 + 6).perform()
        hidden = driver.execute_script("""
          const dir = arguments[0];
          const cells = [...document.querySelectorAll('#map .cell')];
          return cells.filter(c => c.dataset.path.startsWith(dir + '/')).filter(c => {
            const box = c.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            const found = hit && hit.closest('.cell');
            return !found || !(found === c || found.dataset.path.startsWith(c.dataset.path + '/'));
          }).map(c => c.dataset.path);""", path)
        Check(hidden == [], "pointing at %s's strip hides %s" % (path, hidden))


def TestAddresses(browser, page, root):
    """Addresses below the root, with or without "./", and the root's own
    path as earlier pages wrote it."""
    driver = browser.driver
    for address in ["#./lib/net", "#lib/net", "#%s/lib/net" % root, "#./lib/net/"]:
        Open(driver, page, address)
        crumb = Breadcrumb(driver)
        Check(crumb == root + "/lib/net", "%s opens %r" % (address, crumb))
    # An address the report lacks: as far as it goes, and a message that
    # says so (the address's text as text).
    for address, shown, said in [
            ("#./lib/nothing", root + "/lib", "This report has no directory ./lib/nothing, so the map shows %s/lib."
             % root),
            ("#./%3Cb%3Ex", root, "This report has no directory ./<b>x, so the map shows %s." % root),
            ("#./lib?area=blank_lines", root + "/lib", 'The area cannot be by "blank_lines", so it is by Total.')]:
        Open(driver, page, address)
        message = driver.find_element("id", "message")
        Check(Breadcrumb(driver) == shown and message.is_displayed() and message.text == said,
              "%s opens %r and says %r" % (address, Breadcrumb(driver), message.text))
    ClickTitle(driver, Cell(driver, root + "/lib/net"))
    Check(not driver.find_element("id", "message").is_displayed(), "the message stays after a zoom to %s: %r"
          % (Breadcrumb(driver), driver.find_element("id", "message").text))
    Open(driver, page)
    ClickTitle(driver, Cell(driver, root + "/lib"))
    Check(Address(driver) == "#./lib", "the address after a click is %r" % Address(driver))


def Active(driver):
    """What the keyboard is on: the rectangle's path, or the element's tag
    and text."""
    return driver.execute_script("""
      const a = document.activeElement;
      return a.dataset && a.dataset.path ? a.dataset.path : a.tagName + ':' + a.textContent.slice(0, 20);""")


def FocusRing(driver):
    """The focused element's outline: its style and width in pixels."""
    return driver.execute_script("""
      const s = getComputedStyle(document.activeElement);
      return [s.outlineStyle, parseFloat(s.outlineWidth), document.activeElement.matches(':focus-visible')];""")


def TestKeyboard(browser, page):
    """The map and the table without a mouse."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    driver = browser.driver
    Open(driver, page)

    def Press(*keys):
        ActionChains(driver).send_keys(*keys).perform()

    # Tab from the top: the area's choice, then the map's first rectangle.
    stops = []
    for _ in range(2):
        Press(Keys.TAB)
        stops.append(Active(driver))
    Check(stops[0].startswith("SELECT:") and stops[1] == "./lib", "Tab stops at %s" % stops)
    style, width, visible = FocusRing(driver)
    Check(style != "none" and width >= 2 and visible, "the focus ring: %s %s (visible: %s)" % (style, width, visible))
    Check(driver.find_element("id", "tip").is_displayed(), "the focused rectangle's figures are not shown")
    # Arrows move among the rectangles beside the focused one by their
    # place: one press from a top-level strip to the one beside it, and
    # never into or out of it.
    Press(Keys.ARROW_RIGHT)
    right = Active(driver)
    boxes = driver.execute_script("""
      const box = (p) => document.querySelector('#map [data-path="' + p + '"]').getBoundingClientRect();
      const [a, b] = [box(arguments[0]), box(arguments[1])];
      return [a.right, b.left, b.top < a.bottom && a.top < b.bottom];""", "./lib", right)
    Check(right in {p for p, _, _ in FIRST_VIEW if p.count("/") == 1 or p == "./tools/gen"} - {"./lib"}
          and abs(boxes[0] - boxes[1]) < 1 and boxes[2],
          "ArrowRight from ./lib goes to %s (edges %s)" % (right, boxes))
    Press(Keys.ARROW_LEFT)
    Check(Active(driver) == "./lib", "ArrowLeft goes back to %s" % Active(driver))
    Press(Keys.ARROW_LEFT)
    Check(Active(driver) == "./lib", "ArrowLeft at the left edge goes to %s" % Active(driver))
    Press(Keys.END)
    last = Active(driver)
    Check(last == "./docs", "End goes to %s, the smallest at the top" % last)
    # A new window size draws the map again, the keyboard where it was.
    size = driver.get_window_size()
    driver.set_window_size(size["width"] - 200, size["height"])
    Painted(driver)
    Check(Active(driver) == "./docs", "after a resize the keyboard is on %s" % Active(driver))
    driver.set_window_size(size["width"], size["height"])
    Painted(driver)
    Press(Keys.HOME)
    Check(Active(driver) == "./lib", "Home goes to %s" % Active(driver))

    # Enter goes in, the keyboard on the largest part inside; Escape and
    # Backspace go up, the keyboard back on the directory it left.
    Press(Keys.ENTER)
    CheckView(driver, LIB_VIEW, "Enter on ./lib")
    Check(Active(driver) == "./lib/net", "after Enter the keyboard is on %s" % Active(driver))
    Press(Keys.ARROW_RIGHT)
    Press(Keys.ARROW_LEFT)
    Check(Active(driver) == "./lib/net", "right and left inside lib: %s" % Active(driver))
    Press(Keys.ENTER)
    CheckView(driver, {("./lib/net/b", "module", "7")}, "Enter on ./lib/net")
    Check(Active(driver) == "./lib/net/b", "after Enter the keyboard is on %s" % Active(driver))
    Press(Keys.ESCAPE)
    CheckView(driver, LIB_VIEW, "Escape from ./lib/net")
    Check(Active(driver) == "./lib/net", "after Escape the keyboard is on %s" % Active(driver))
    Press(Keys.BACKSPACE)
    CheckView(driver, FIRST_VIEW, "Backspace from ./lib")
    Check(Active(driver) == "./lib", "after Backspace the keyboard is on %s" % Active(driver))

    # Tab leaves the map for the table's headings, which sort with Enter
    # and Space; a row zooms with Enter.
    Painted(driver)
    Press(Keys.TAB)
    Check(Active(driver) == "BUTTON:Kind", "after the map Tab goes to %s" % Active(driver))
    for _ in range(5):
        Press(Keys.TAB)
    Check(Active(driver) == "BUTTON:Commt", "five Tabs on: %s" % Active(driver))
    Press(Keys.ENTER)
    Check(TableRows(driver)[0][1] == "docs", "Enter on Commt: first %s" % TableRows(driver)[0])
    Check(Active(driver) == "BUTTON:Commt", "after sorting the keyboard is on %s" % Active(driver))
    Press(Keys.SPACE)
    sorted_up = driver.execute_script("return document.querySelector('#table th.sorted').getAttribute('aria-sort')")
    Check(sorted_up == "ascending", "Space on Commt again sorts %s" % sorted_up)
    Press(Keys.ENTER)  # largest first again
    rows = TableRows(driver)
    Press(Keys.TAB * (len(rows[0]) - 5))
    Check(Active(driver).startswith("TR:moduledocs"), "Tab reaches the first row: %s" % Active(driver))
    for _ in rows:
        if Active(driver).startswith("TR:directorylib"):
            break
        Press(Keys.TAB)
    Press(Keys.ENTER)
    CheckView(driver, LIB_VIEW, "Enter on the table's row of lib")


def TestTouch(browser, page):
    """On a touch screen a tap shows the figures; a second tap, or the
    panel's control, zooms."""
    from selenium.webdriver.common.by import By
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    try:
        Open(driver, page)

        def Tap(path):
            box = driver.execute_script(
                "const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [b.left + Math.min(b.width / 2, 8), b.top + Math.min(b.height / 2, 7)];",
                '#map [data-path="%s"]' % path)
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
                "type": "touchStart", "touchPoints": [{"x": box[0], "y": box[1]}]})
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            Painted(driver)

        tip = driver.find_element(By.ID, "tip")
        Tap("./lib/a")
        CheckView(driver, FIRST_VIEW, "after a tap on ./lib/a")
        Check(tip.is_displayed() and tip.text.startswith("./lib/a\n") and "\nTotal 5\n" in tip.text,
              "a tap on ./lib/a shows %r" % tip.text)
        Tap("./lib/a")
        CheckView(driver, LIB_VIEW, "after a second tap on ./lib/a")
        Check(not tip.is_displayed(), "the figures stay after the zoom")
        # Another rectangle: its figures; the panel's control zooms.
        Tap("./lib/net")
        Check(tip.text.startswith("./lib/net"), "a tap on ./lib/net shows %r" % tip.text)
        tip.find_element(By.CSS_SELECTOR, "button.zoom").click()
        Painted(driver)
        CheckView(driver, {("./lib/net/b", "module", "7")}, "the panel's control on ./lib/net")
        # A module of the directory shown: its figures, nowhere to open, and
        # a control that closes them.
        Tap("./lib/net/b")
        buttons = [b.text for b in tip.find_elements(By.TAG_NAME, "button")]
        Check(buttons == ["Close"], "the panel of ./lib/net/b offers %s" % buttons)
        tip.find_element(By.CSS_SELECTOR, "button.close").click()
        Check(not tip.is_displayed(), "Close leaves the figures shown")
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def LineBreaks(driver, element):
    """The text of an element (or of the one of that id), with "|" where its
    lines break."""
    return driver.execute_script("""
      const box = typeof arguments[0] === 'string' ? document.getElementById(arguments[0]) : arguments[0];
      const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
      let out = '', top = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let k = 0; k < node.length; k++) {
          const range = document.createRange();
          range.setStart(node, k);
          range.setEnd(node, k + 1);
          const rect = range.getClientRects()[0];
          if (!rect) { out += node.data[k]; continue; }
          if (top !== null && rect.top > top + 4) out += '|';
          top = rect.top;
          out += node.data[k];
        }
      }
      return out;""", element)


def TestPhone(browser, page, root):
    """At a phone's width the page does not scroll sideways."""
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
    try:
        for address in ["", "#./lib/net"]:
            Open(driver, page, address)
            widths = driver.execute_script(
                "return [document.documentElement.scrollWidth, window.innerWidth,"
                " document.querySelector('#totals').parentElement.scrollWidth,"
                " document.querySelector('#totals').parentElement.clientWidth]")
            # On a phone the window widens to what the page needs: compare
            # with the screen's width, not the window's.
            Check(widths[0] <= 390 and widths[1] == 390, "at 390 px %s the page is %s px wide" % (address, widths[:2]))
            Check(widths[2] > widths[3], "the totals do not scroll in their box: %s" % widths)
            title = LineBreaks(driver, "title")
            Check("|" in title and all(re.search(r"[/ ]$", line) for line in title.split("|")[:-1]),
                  "the title breaks as %r" % title)
            crumb = LineBreaks(driver, "breadcrumb")
            Check(all(line.endswith("/") for line in crumb.split("|")[:-1]), "the breadcrumb breaks as %r" % crumb)
            top = driver.execute_script("return document.getElementById('map').getBoundingClientRect().top")
            Check(top < 0.37 * 844, "at 390 px %s the map starts %d px down" % (address, top))
            legend = driver.execute_script(
                "return [...document.querySelectorAll('#legend .caption, #legend .scale')]"
                ".map(e => e.getClientRects().length + ':' + Math.round(e.getBoundingClientRect().height))")
            Check(all(int(h.split(":")[1]) <= 20 for h in legend), "the legend's parts wrap: %s" % legend)
        Check(browser.Errors() == [], "console errors at a phone's width: %s" % browser.Errors())
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def TestPhoneTable(browser, page):
    """At a phone's width the table of long names scrolls in its box; its
    paths break after a separator, never inside a name."""
    from selenium.webdriver.common.by import By
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
    try:
        Open(driver, page)
        widths = driver.execute_script(
            "const box = document.querySelector('#table').parentElement;"
            "return [document.documentElement.scrollWidth, box.scrollWidth, box.clientWidth]")
        Check(widths[0] <= 390 and widths[1] > widths[2], "at 390 px the page and the table's box are %s px wide" % widths)
        # Each row's names stand on a line of their own above its numbers.
        broken = [text for text in (LineBreaks(driver, cell) for cell in
                                    driver.find_elements(By.CSS_SELECTOR, "#table tbody tr.names td"))
                  if not all(line.endswith("/") for line in text.split("|")[:-1])]
        Check(broken == [], "at 390 px table paths break inside a name: %s" % broken[:3])
        lefts = driver.execute_script(
            "return [...document.querySelectorAll('#table tbody tr:not(.names)')]"
            ".map(r => Math.round(r.cells[0].getBoundingClientRect().left))")
        Check(lefts and max(lefts) < 40, "at 390 px the table's numbers start at %s" % sorted(set(lefts)))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def TestLabels(browser, page):
    """Names fit their rectangles in the weight they are drawn in, are
    shortened with an ellipsis where the whole name does not fit, and a
    chain of directories reads as one."""
    driver = browser.driver
    Open(driver, page)
    found = driver.execute_script("""
      return [...document.querySelectorAll('#map .cell')].map(c => {
        const box = c.getBoundingClientRect();
        const span = c.querySelector('span');
        const text = span ? span.getBoundingClientRect() : null;
        return [c.dataset.path, c.dataset.name, Math.round(box.width), Math.round(box.height),
                span ? span.textContent : null, text ? text.right : 0, box.right,
                span ? getComputedStyle(span).fontWeight : ''];
      });""")
    bold = 0
    short = 0
    for path, name, width, height, label, right, edge, weight in found:
        if label is None:
            Check(width < 40 or height < 14, "%s (%d x %d) has no name" % (path, width, height))
            continue
        Check(right <= edge - 1, "the name %r runs %.1f px past %s" % (label, right - edge + 1, path))
        Check(label == name or (label.endswith("\u2026") and name.startswith(label[:-1])),
              "%s reads %r for %r" % (path, label, name))
        bold += weight == "600"
        short += label != name
    Check(bold >= 5 and short >= 5, "%d bold names and %d shortened ones: the fixture shows neither" % (bold, short))
    chain = [label for path, _, _, _, label, _, _, _ in found if path.endswith("/a/b/c/d")]
    Check(chain == ["a/b/c/d"], "the chain a/b/c/d reads %s" % chain)


def TestTable(browser, page, root):
    """The table's paths are below the directory shown; sorting ranks every
    part of it; a row zooms and brings the map into view."""
    driver = browser.driver
    Open(driver, page)
    # Numbers are grouped alike everywhere on the page.
    summary = driver.find_element("id", "summary").text
    Check(summary == "117 modules, 1,058 directories scanned (from brindle.log)", "the summary: %r" % summary)
    rows = TableRows(driver)
    Check(len(rows) == 100, "%d rows, expected 50 directories and 50 modules" % len(rows))
    Check(rows[0][:2] == ["directory", "heavy"], "the first row by Total: %s" % rows[0][:2])
    Check(not any(r[1].startswith(root) for r in rows), "the paths repeat the root: %s" % rows[0])
    driver.execute_script("[...document.querySelectorAll('#table th button')].find(b => b.textContent === 'Cmt/CL').click()")
    rows = TableRows(driver)
    modules = [r[1] for r in rows if r[0] == "module"]
    # The most commented module of 100 code lines or more is small: among
    # the first by size it would not be; the module of a few lines with
    # more comments is kept out, as the page says.
    Check(modules[:1] == ["heavy/commented"], "the first module by Cmt/CL: %s" % modules[:3])
    Check("heavy/noisy" not in modules, "the module of 2 code lines is ranked: %s" % modules[:3])
    note = driver.find_element("id", "table-note").text
    Check("100 Code or more" in note, "the page says %r" % note)

    driver.execute_script("window.scrollTo(0, document.body.scrollHeight)")
    driver.execute_script("document.querySelector('#table tbody tr:nth-child(2)').click()")
    Painted(driver)
    top = driver.execute_script("return [document.getElementById('map').getBoundingClientRect().top, innerHeight]")
    Check(0 <= top[0] < top[1] / 2, "after a row's click the map is at %s" % top)
    Check(Breadcrumb(driver).startswith(root + "/heavy"), "a row's click opens %s" % Breadcrumb(driver))

    # A module's row opens its directory with the module marked: the
    # keyboard on it and an outline that stays.
    Open(driver, page)
    driver.execute_script("[...document.querySelectorAll('#table tbody tr')]"
                          ".find(r => r.cells[1].textContent === 'heavy/big59').click()")
    Painted(driver)
    marked = driver.execute_script("""
      return [...document.querySelectorAll('#map .marked')].map(c => {
        const s = getComputedStyle(c);
        return [c.dataset.path, c === document.activeElement, s.outlineStyle, parseFloat(s.outlineWidth)];
      });""")
    Check(Breadcrumb(driver) == root + "/heavy" and len(marked) == 1 and marked[0][:3] == [
        root + "/heavy/big59", True, "solid"] and marked[0][3] >= 2,
        "a module's row opens %s and marks %s" % (Breadcrumb(driver), marked))
    driver.execute_script("document.getElementById('area').focus()")
    still = driver.execute_script("return [...document.querySelectorAll('#map .marked')].map(c => c.dataset.path)")
    Check(still == [root + "/heavy/big59"], "the mark once the keyboard leaves: %s" % still)


def ConsoleRow(label, values):
    """A row of brindle's console output: the label in 24 columns, then the
    counters right-aligned in theirs, one wider than its column after a
    space."""
    row = label.ljust(24)
    for value, width in zip(values, (7, 7, 7, 7, 7, 9, 9)):
        text = str(value)
        row += ("" if row.endswith(" ") else " ") + text if len(text) >= width else text.rjust(width)
    return row


def TestExactNumbers(browser, work):
    """Counts a double does not hold read as the report wrote them: brindle's
    console output of one module, its numbers made larger than 2^53."""
    from selenium.webdriver.common.action_chains import ActionChains
    driver = browser.driver
    top = os.path.join(work, "big")
    os.makedirs(top)
    with open(os.path.join(top, "big.c"), "w") as f:
        f.write("x;\n")
    console = subprocess.run([BRINDLE, "/S"], cwd=top, check=True, stdout=subprocess.PIPE).stdout.decode()
    values = [2 ** 53 + 1, 1, 2 ** 53, 0, 1, 2 ** 53 + 3, 1]
    lines = [ConsoleRow("big", values) if line.startswith("big ") else
             ConsoleRow(":. (1)", values) if line.startswith(":. (1)") else line
             for line in console.split("\r\n")]
    with open(os.path.join(top, "big.txt"), "w", newline="") as f:
        f.write("\r\n".join(lines))
    subprocess.run([BRINDLE_MAP, "big.txt"], cwd=top, check=True, stdout=subprocess.DEVNULL)
    Open(driver, os.path.join(top, "brindle.html"))
    want = ["9,007,199,254,740,993", "1", "9,007,199,254,740,992", "0", "1", "9,007,199,254,740,995", "1"]
    shown = driver.execute_script(
        "return [...document.querySelectorAll('#totals tbody td')].map(c => c.textContent)")
    Check(shown[:7] == want, "the totals read %s" % shown)
    ActionChains(driver).move_to_element(Cell(driver, "./big")).perform()
    tip = driver.find_element("id", "tip").text
    Check("TotChars 9,007,199,254,740,995" in tip and "Total 9,007,199,254,740,993" in tip, "the tip reads %r" % tip)


# Two versions of a tree for brindle-map --base: main grew, util shrank,
# lib/net/b was removed, fresh/f was added, big grew by one line of 100 and
# edited changed a line of code into a comment (its Total the same).
OLD_FILES = {"main.c": 3, "util.c": 8, "lib/a.c": 5, "lib/net/b.c": 7, "big.c": 100, "edited.c": 5}
NEW_FILES = {"main.c": 9, "util.c": 4, "lib/a.c": 5, "fresh/f.c": 6, "big.c": 101, "edited.c": 5}
EDITED = "x;\n" * 4 + "// no longer code\n"

# Colour-vision deficiencies as Machado, Oliveira and Fernandes (2009)
# simulate them at severity 1.0, on linear RGB.
VISIONS = {
    "normal vision": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
}
# CIE76 distances in Lab: what two colours of the legend keep at least
# (the former "added" green and "twice or more" red were 24.7 apart under
# deuteranopia, both an olive), and what the least change keeps from "the
# same".
LEGEND_APART = 30
STEP_APART = 15


def Lab(rgb, vision):
    """The CIE Lab (D65) of an sRGB colour (0-255 each) as `vision` sees it."""
    linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
    m = VISIONS[vision]
    r, g, b = (min(max(sum(m[i][j] * linear[j] for j in range(3)), 0), 1) for i in range(3))
    xyz = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b, 0.2126729 * r + 0.7151522 * g + 0.0721750 * b,
           0.0193339 * r + 0.1191920 * g + 0.9503041 * b)
    fx, fy, fz = (t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
                  for t in (xyz[0] / 0.95047, xyz[1], xyz[2] / 1.08883))
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def Apart(a, b, vision):
    return sum((x - y) ** 2 for x, y in zip(Lab(a, vision), Lab(b, vision))) ** 0.5


def Rgb(css):
    """The [r, g, b] of every rgb() colour in a CSS value, in order."""
    return [tuple(int(v) for v in m) for m in re.findall(r"rgb\((\d+),\s*(\d+),\s*(\d+)\)", css)]


def MakeBasePage(work):
    """The two versions counted, and the new one mapped against the old."""
    top = os.path.join(work, "base")
    for version, files in (("v1", OLD_FILES), ("v2", NEW_FILES)):
        for path, lines in files.items():
            full = os.path.join(top, version, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(EDITED if version == "v2" and path == "edited.c" else "x;\n" * lines)
        subprocess.run([BRINDLE, "/S", "root=" + version], cwd=top, check=True, stdout=subprocess.DEVNULL)
        os.rename(os.path.join(top, "brindle.log"), os.path.join(top, version + ".log"))
    subprocess.run([BRINDLE_MAP, "--base", "v1.log", "v2.log"], cwd=top, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(top, "brindle.html")


def TestBase(browser, page):
    """The page of v2 coloured by its change since v1: the legend, a hovered
    module's figures before and after, a removed part in the table."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
    driver = browser.driver
    Open(driver, page)
    bottom = driver.execute_script("return [document.getElementById('map').getBoundingClientRect().bottom, innerHeight]")
    Check(bottom[0] <= bottom[1], "the map of a change ends at %s, below the window's %s" % tuple(bottom))
    legend = driver.find_element(By.ID, "legend").text.replace("\n", " ")
    Check(legend == "Colour: change of Total since v1.log half or less twice or more the same changed, not in size "
          "added removed", "legend: %r" % legend)
    statuses = dict(driver.execute_script(
        "return [...document.querySelectorAll('#map [data-status]')].map(c => [c.dataset.path, c.dataset.status])"))
    Check(statuses.get("v2/main") == "changed" and statuses.get("v2/fresh/f") == "added"
          and statuses.get("v2/lib/a") == "same", "statuses: %s" % statuses)
    colours = dict(driver.execute_script(
        "return [...document.querySelectorAll('#map [data-status]')].map(c => [c.dataset.path, c.style.background])"))
    Check(len({colours.get(p) for p in ("v2/main", "v2/util", "v2/lib/a", "v2/fresh/f")}) == 4,
          "grew, shrank, the same and added share a colour: %s" % colours)

    # The change shows at a glance: a removed directory is a hole where it
    # was, hatched, with its name, as large as it was, what it held inside
    # it; the smallest change and one that leaves the area's counter alone
    # are coloured; a directory's strip has its own change's colour.
    cells = {c[0]: c[1:] for c in driver.execute_script("""
      return [...document.querySelectorAll('#map .cell')].map(c => {
        const s = getComputedStyle(c), box = c.getBoundingClientRect(), span = c.querySelector('span');
        return [c.dataset.path, c.dataset.status, c.dataset.kind, s.backgroundColor, s.backgroundImage,
                box.width * box.height, span ? span.textContent : '', s.borderTopStyle];
      });""")}
    hole = cells.get("v2/lib/net")
    Check(hole is not None and hole[0] == "removed" and hole[1] == "directory" and "repeating-linear-gradient" in hole[3]
          and hole[5] == "net" and hole[6] == "dashed" and hole[4] > cells["v2/lib/a"][4],
          "the removed lib/net: %s (lib/a %s)" % (hole, cells.get("v2/lib/a")))
    Check(cells.get("v2/lib/net/b", [None])[0] == "removed", "what net held: %s" % cells.get("v2/lib/net/b"))
    same = Rgb(cells["v2/lib/a"][2])[0]
    for path, status in [("v2/big", "changed"), ("v2/edited", "changed"), ("v2/lib", "changed")]:
        colour = Rgb(cells[path][2])[0]
        near = min(Apart(colour, same, v) for v in VISIONS)
        Check(cells[path][0] == status and near >= STEP_APART,
              "%s (%s) is %.1f from the same's colour" % (path, cells[path][0], near))
    # Every two colours of the legend stay apart, also as the common
    # colour-vision deficiencies see them; "removed" is a pattern.
    keys = driver.execute_script("""
      return [...document.querySelectorAll('#legend .swatch, #legend .bar')].map(e => {
        const s = getComputedStyle(e);
        return [e.parentElement.textContent.trim(), s.backgroundColor, s.backgroundImage];
      });""")
    colours = []
    for text, colour, image in keys:
        if text.startswith("half or less"):
            ends = Rgb(image)
            colours += [("half or less", ends[0]), ("twice or more", ends[-1])]
        elif text == "removed":
            Check("repeating-linear-gradient" in image, "the removed key: %s" % image)
        else:
            colours.append((text, Rgb(colour)[0]))
    Check(len(colours) == 5, "the legend's colours: %s" % colours)
    for vision in VISIONS:
        for k, (a, x) in enumerate(colours):
            for b, y in colours[k + 1:]:
                Check(Apart(x, y, vision) >= LEGEND_APART, "under %s %r and %r are %.1f apart"
                      % (vision, a, b, Apart(x, y, vision)))

    ActionChains(driver).move_to_element(Cell(driver, "v2/main")).perform()
    tip = driver.find_element(By.ID, "tip").text
    Check(tip.startswith("v2/main\n") and "Before After Change" in tip and "Status changed" in tip
          and "\nTotal 3 9 +6\n" in tip, "hover on v2/main: %r" % tip)
    ActionChains(driver).move_to_element(Cell(driver, "v2/fresh/f")).perform()
    tip = driver.find_element(By.ID, "tip").text
    Check("Status added" in tip and "\nTotal 6 +6\n" in tip, "hover on v2/fresh/f: %r" % tip)

    # A click on it opens the directory it was in, where it still shows;
    # the totals are that directory's, before and after.
    ClickTitle(driver, Cell(driver, "v2/lib/net"))
    totals = driver.execute_script(
        "const t = document.getElementById('totals');"
        "return [t.caption.textContent, ...[...t.tBodies[0].rows].map(r => r.cells[1].textContent)]")
    Check(totals == ["1 module in v2/lib", "5", "12", "-7"], "the totals of v2/lib: %s" % totals)
    ActionChains(driver).move_to_element(Cell(driver, "v2/lib/net/b")).perform()
    tip = driver.find_element(By.ID, "tip").text
    Check(tip.startswith("v2/lib/net/b\n") and "Status removed" in tip and "\nTotal 7 -7\n" in tip
          and Breadcrumb(driver) == "v2/lib", "a click on the removed v2/lib/net: %r, %s" % (tip, Breadcrumb(driver)))
    driver.find_element(By.CSS_SELECTOR, "#breadcrumb button").click()
    Painted(driver)

    rows = TableRows(driver)
    Check(rows[:2] == [["directory", "lib", "changed", "12", "5", "-7", "-7", "0", "0", "-7", "-14", "-7"],
                       ["directory", "lib/net", "removed", "7", "", "-7", "-7", "0", "0", "-7", "-14", "-7"]]
          and ["module", "lib/net/b", "removed", "7", "", "-7", "-7", "0", "0", "-7", "-14", "-7"] in rows
          and ["module", "main", "changed", "3", "9", "+6", "+6", "0", "0", "+6", "+12", "+6"] in rows,
          "table: %s" % rows)
    # A removed module's row marks it where it was.
    driver.execute_script("[...document.querySelectorAll('#table tbody tr')]"
                          ".find(r => r.cells[1].textContent === 'lib/net/b').click()")
    Painted(driver)
    marked = driver.execute_script("return [...document.querySelectorAll('#map .marked')].map(c => c.dataset.path)")
    Check(marked == ["v2/lib/net/b"] and Breadcrumb(driver) == "v2/lib", "the row of lib/net/b marks %s in %s"
          % (marked, Breadcrumb(driver)))
    Select(driver.find_element(By.ID, "area")).select_by_visible_text("Code")
    legend = driver.find_element(By.ID, "legend").text
    Check(legend.startswith("Colour: change of Code since v1.log"), "legend by Code: %r" % legend)

    # At a phone's width the longer legend of a change moves its swatches to
    # the next line, each whole and on the screen.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
    try:
        Open(driver, page)
        keys = driver.execute_script(
            "return [...document.querySelectorAll('#legend .key')].map(e => {"
            " const r = e.getBoundingClientRect();"
            " return [e.textContent.trim(), Math.round(r.right), e.getClientRects().length]; })")
        Check(len(keys) == 5 and all(right <= 390 and lines == 1 for _, right, lines in keys),
              "at 390 px the legend's keys are %s" % keys)
        width = driver.execute_script("return document.documentElement.scrollWidth")
        Check(width <= 390, "at 390 px the page of a change is %s px wide" % width)
        top = driver.execute_script("return document.getElementById('map').getBoundingClientRect().top")
        Check(top < 0.37 * 844, "at 390 px the map of a change starts %d px down" % top)
        # The change table's numbers start under each row's names, the
        # change of the area's counter on the screen.
        rows = driver.execute_script("""
          return [...document.querySelectorAll('#table tbody tr')].map(r => [r.className,
            r.cells[0].textContent, Math.round(r.cells[r.cells.length > 2 ? 2 : 0].getBoundingClientRect().right)]);""")
        names = [r for r in rows if r[0] == "names"]
        numbers = [r for r in rows if r[0] != "names"]
        Check(len(names) == len(numbers) > 0 and all(right <= 390 for _, _, right in numbers)
              and any(text.startswith("directory lib/net removed") for _, text, _ in names),
              "at 390 px the change table reads %s" % rows[:4])
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def TestEmpty(browser, work):
    """A report without a module: a page that says so."""
    driver = browser.driver
    page = MakePage(work, "none", {})
    Open(driver, page)
    CheckView(driver, set(), "a report without a module")
    said = driver.find_element("id", "nothing").text
    Check(said == "The report holds no module.", "without a module the page says %r" % said)


def TableFiles():
    """60 modules and 55 directories below heavy: the largest by far has few
    comments; commented, of 100 lines, has the most of those that size."""
    files = {"heavy/big%02d.c" % k: 500 + k for k in range(60)}
    files.update({"heavy/d%02d/x.c" % k: 200 + k for k in range(55)})
    texts = {"heavy/commented.c": "x;\n" * 100 + "// c\n" * 90,
             "heavy/noisy.c": "x;\n" * 2 + "// c\n" * 20}
    return files, texts


def main():
    global BRINDLE, BRINDLE_MAP
    BRINDLE, BRINDLE_MAP = (os.path.abspath(p) for p in sys.argv[1:3])
    try:
        headless.Find()
    except headless.Unavailable as missing:
        if os.environ.get("BRINDLE_REQUIRE_ALL") == "1":
            print("FAILED: the browser test cannot run here: %s" % missing)
            return 1
        print("SKIPPED: the browser test: %s" % missing)
        return 77

    work = tempfile.mkdtemp(prefix="brindle-map-browser-")
    try:
        # docs: a directory without sources, not shown.
        page = MakePage(work, "small", FILES, texts=NOTES, dirs=["docs"])
        root = "a-root-of-some-length/with-a-second-part-to-it"
        rooted = MakePage(work, "rooted", FILES, root=root, texts=NOTES, dirs=["docs"])
        labels = MakePage(work, "labels", LABEL_FILES)
        files, texts = TableFiles()
        table = MakePage(work, "table", files, root="project", texts=texts,
                         dirs=["empty/%04d" % k for k in range(1000)])
        base = MakeBasePage(work)
        with headless.Browser() as browser:
            for test in [lambda: TestViews(browser, page), lambda: TestHoverHidesNothing(browser, page),
                         lambda: TestAddresses(browser, rooted, root), lambda: TestKeyboard(browser, page),
                         lambda: TestTouch(browser, page), lambda: TestPhone(browser, rooted, root),
                         lambda: TestPhoneTable(browser, labels), lambda: TestLabels(browser, labels), lambda: TestTable(browser, table, "project"),
                         lambda: TestExactNumbers(browser, work), lambda: TestEmpty(browser, work),
                         lambda: TestBase(browser, base)]:
                try:
                    test()
                except Exception as error:  # one test's fault does not hide the others'
                    Check(False, "%s: %s" % (type(error).__name__, str(error).splitlines()[0] if str(error) else ""))
                errors = browser.Errors()
                Check(errors == [], "console errors: %s" % errors)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print("browser test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
